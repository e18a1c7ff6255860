/*
 * Loads a Zorv build as VST3, VST or AAX and puts the three behind the LoadedPlugin interface, so
 * that tests drive them alike. VST3 and VST go through JUCE's hosting, AAX through entry points
 * looked up in the library itself. prepare has to succeed before process, because it sets the
 * channel count that process checks and, on the JUCE route, the size of the work buffer. An opened
 * editor comes back as an object that owns its window and has to be destroyed before its plug-in.
 * Parameters travel as values from 0 to 1, and setPlainValue converts from plain units.
 */
#include "tests/host/PluginHost.h"
#include "platform/aax/ZorvAax.h"
#include "tests/host/ScreenGrab.h"
#include "tests/host/X11HostWindow.h"

#include <dlfcn.h>

namespace vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace vst2

#include <algorithm>
#include <utility>

namespace zorv::host
{
juce::String toString (Format format)
{
    switch (format)
    {
        case Format::vst3: return "VST3";
        case Format::vst:  return "VST";
        case Format::aax:  return "AAX";
    }
    return {};
}

juce::File deliverableInBuild (const juce::File& buildDir, Format format)
{
    const auto artefacts = buildDir.getChildFile ("Zorv_artefacts");
    // JUCE puts the plug-ins in a folder named after the build type.
    auto config = artefacts;
    // The loop does not stop at a match, so the last existing folder in this list wins: with both
    // Release and Debug present, Debug is used. With none of them, config stays at the artefacts
    // folder itself.
    for (const auto* buildType : { "Release", "Debug", "RelWithDebInfo", "MinSizeRel" })
        if (artefacts.getChildFile (buildType).isDirectory())
            config = artefacts.getChildFile (buildType);

    switch (format)
    {
        case Format::vst3: return config.getChildFile ("VST3").getChildFile ("Zorv.vst3");
        case Format::vst:  return config.getChildFile ("VST").getChildFile ("Zorv.so");
        // The AAX bundle is looked for directly under the artefacts folder, whatever build type
        // was found. None of these paths is checked for existence here.
        case Format::aax:  return artefacts.getChildFile ("AAX").getChildFile ("Zorv.aaxplugin");
    }
    return {};
}

namespace
{
//==============================================================================
/** The hosted editor in a window with the native title bar. The window takes the editor's
    size whenever the editor changes it and, as a host keeps its window to the plug-in's size,
    takes it back when the window system shrinks the window (a window manager may still apply
    the size the window had when it first showed): the editor's size is the editor's own. */
class EditorInWindow final : public OpenEditor,
                             private juce::ComponentListener
{
public:
    EditorInWindow (const juce::String& title, std::unique_ptr<juce::AudioProcessorEditor> e)
        : editor (std::move (e)), window (title, juce::Colours::black, 0)
    {
        holder.addAndMakeVisible (*editor);
        holder.setSize (editor->getWidth(), editor->getHeight());
        // Listening starts after the holder has taken the editor's size, so this first sizing does
        // not reach componentMovedOrResized.
        holder.addComponentListener (this);
        editor->addComponentListener (this);

        window.setUsingNativeTitleBar (true);
        // The holder is a member, so the window must not own and delete it. The true makes the
        // window fit itself to the holder, which is how later changes of the holder's size reach
        // the window.
        window.setContentNonOwned (&holder, true);
        window.setTopLeftPosition (60, 60);
        window.setVisible (true);
        window.toFront (true);
    }

    ~EditorInWindow() override
    {
        // The listeners go first, so that taking the window apart causes no more size corrections.
        // The holder is then detached from the window and the editor from the holder before the
        // members are destroyed.
        editor->removeComponentListener (this);
        holder.removeComponentListener (this);
        window.clearContentComponent();
        holder.removeChildComponent (editor.get());
    }

    juce::Point<int> toScreen (juce::Point<int> inEditor) const override
    {
        // Goes in two steps: from the editor to the window's content by JUCE's layout, then to the
        // screen through the native peer. Without a peer, JUCE's own conversion has to do.
        if (auto* peer = window.getPeer())
            return peer->localToGlobal (window.getLocalPoint (editor.get(), inEditor));
        return editor->localPointToGlobal (inEditor);
    }

    juce::Image takePicture() const override
    {
        // Where the window system has the window: the toolkit may not have heard yet where
        // the window manager put it.
        if (auto* peer = window.getPeer())
            return grabWindowArea (peer->getNativeHandle(), window.getLocalArea (editor.get(), editor->getLocalBounds()));
        // Without a peer there is no native window to read. The null image makes the loop in
        // takeEditorPicture try again until its deadline.
        return {};
    }

private:
    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        // Size changes run in both directions. When the editor changes, the holder follows, and
        // the holder's own callback then finds equal sizes and stops. When the window changes the
        // holder, say from 800 x 600 to 800 x 500 with the editor still at 800 x 600, the holder
        // is set back to 800 x 600 later on the message loop, outside the resize being reported
        // now.
        if (! wasResized)
            return;

        if (&component == editor.get())
            holder.setSize (editor->getWidth(), editor->getHeight());
        else if (holder.getWidth() != editor->getWidth() || holder.getHeight() != editor->getHeight())
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (editor.get()), this]
            {
                // The editor is a member of this object, so a null pointer here also means that
                // this object is gone and holder must not be touched. The size is read when the
                // call runs, so it takes in changes made since it was queued.
                if (safe != nullptr)
                    holder.setSize (safe->getWidth(), safe->getHeight());
            });
    }

    // Declared first and therefore destroyed last, after the window and the holder that refer to
    // it.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component holder;
    juce::DocumentWindow window;
};

//==============================================================================
/** A plain X11 host window, its events handled on the message loop as they come. */
class X11WindowOnLoop
{
public:
    static std::unique_ptr<X11WindowOnLoop> open (const juce::String& title, int width, int height)
    {
        auto window = X11HostWindow::create (title.toStdString(), width, height);
        // The constructor is private, which std::make_unique cannot reach, hence the plain new.
        // Null means that no X11 window could be created.
        return window != nullptr ? std::unique_ptr<X11WindowOnLoop> (new X11WindowOnLoop (std::move (window))) : nullptr;
    }

    // Runs before the window member is destroyed, so the message loop drops the callback, which
    // holds a pointer to this object, while the connection is still open.
    ~X11WindowOnLoop() { juce::LinuxEventLoop::unregisterFdCallback (window->getConnectionNumber()); }

    X11HostWindow& get() { return *window; }
    void* getHandle() const { return (void*) (juce::pointer_sized_uint) window->getWindow(); }

    juce::Point<int> toScreen (juce::Point<int> inWindow) const
    {
        // x and y go in as window coordinates and come out as screen coordinates. If the
        // conversion fails, the point is returned unchanged.
        auto x = inWindow.x, y = inWindow.y;
        return window->toScreen (x, y) ? juce::Point<int> (x, y) : inWindow;
    }

    juce::Image takePicture (juce::Rectangle<int> area) const { return grabWindowArea (getHandle(), area); }

private:
    explicit X11WindowOnLoop (std::unique_ptr<X11HostWindow> w) : window (std::move (w))
    {
        // Events may already have been read into the client's queue while the window was being
        // created. They would not make the descriptor readable again, so they are handled once
        // before the callback takes over.
        window->handleEvents();
        juce::LinuxEventLoop::registerFdCallback (window->getConnectionNumber(), [this] (int) { window->handleEvents(); });
    }

    std::unique_ptr<X11HostWindow> window;
};

/** JUCE's hosted editor (VST3) inside a plain X11 host window. */
class EditorInX11Window final : public OpenEditor
{
public:
    EditorInX11Window (std::unique_ptr<X11WindowOnLoop> w, std::unique_ptr<juce::AudioProcessorEditor> e)
        : window (std::move (w)), editor (std::move (e))
    {
        // The editor sits at the window's origin, so a point in the editor is also a point in the
        // window. toScreen and takePicture rely on this and convert nothing.
        editor->setTopLeftPosition (0, 0);
        // Passing a native handle makes the editor's own window a child of the host window instead
        // of a top-level one.
        editor->addToDesktop (0, window->getHandle());
        editor->setVisible (true);
    }

    // The editor's native window lives inside the host window, so it has to go before the host
    // window does.
    ~EditorInX11Window() override { editor.reset(); }

    juce::Point<int> toScreen (juce::Point<int> inEditor) const override { return window->toScreen (inEditor); }
    juce::Image takePicture() const override { return window->takePicture (editor->getLocalBounds()); }

private:
    std::unique_ptr<X11WindowOnLoop> window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** A VST editor opened through the plug-in's dispatcher inside a plain X11 host window, its
    idle called every 40 ms. */
class VstEditorInX11Window final : public OpenEditor,
                                   private juce::Timer
{
public:
    static std::unique_ptr<OpenEditor> open (vst2::AEffect& effect, const juce::String& title, juce::String& error)
    {
        vst2::ERect* rect = nullptr;
        // The plug-in writes the address of its own rectangle into rect. It stays the plug-in's
        // memory, so it is only read here and not freed.
        effect.dispatcher (&effect, vst2::effEditGetRect, 0, 0, &rect, 0.0f);
        if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        {
            error = "The plug-in gave no editor size";
            return {};
        }

        // Only the differences count: left 10 and right 650 give a width of 640. The rectangle
        // starts at 0, 0 and so also describes the area that takePicture reads.
        const juce::Rectangle<int> bounds (rect->right - rect->left, rect->bottom - rect->top);
        auto window = X11WindowOnLoop::open (title, bounds.getWidth(), bounds.getHeight());
        if (window == nullptr)
        {
            error = "There is no display to open the editor on";
            return {};
        }

        // The window has to exist first because its handle is the parent for the editor. On
        // failure no VstEditorInX11Window is made, so effEditClose is sent only for an editor that
        // did open; the window goes when this function returns.
        if (effect.dispatcher (&effect, vst2::effEditOpen, 0, 0, window->getHandle(), 0.0f) == 0)
        {
            error = "The plug-in opened no editor";
            return {};
        }

        return std::unique_ptr<OpenEditor> (new VstEditorInX11Window (effect, std::move (window), bounds));
    }

    ~VstEditorInX11Window() override
    {
        // No idle call may follow the close, so the timer stops first. The host window is a member
        // and outlives this body, so the plug-in can still take its editor out of it.
        stopTimer();
        effect.dispatcher (&effect, vst2::effEditClose, 0, 0, nullptr, 0.0f);
    }

    juce::Point<int> toScreen (juce::Point<int> inEditor) const override { return window->toScreen (inEditor); }
    juce::Image takePicture() const override { return window->takePicture (bounds); }

private:
    static constexpr int idlePeriodMs = 40;

    VstEditorInX11Window (vst2::AEffect& e, std::unique_ptr<X11WindowOnLoop> w, juce::Rectangle<int> b)
        : effect (e), window (std::move (w)), bounds (b)
    {
        startTimer (idlePeriodMs);
    }

    void timerCallback() override { effect.dispatcher (&effect, vst2::effEditIdle, 0, 0, nullptr, 0.0f); }

    // A reference to the effect inside the loaded plug-in, which therefore has to outlive this
    // editor.
    vst2::AEffect& effect;
    std::unique_ptr<X11WindowOnLoop> window;
    juce::Rectangle<int> bounds;
};

//==============================================================================
/** VST3 and VST plug-ins through JUCE's own hosting. */
class JucePlugin final : public LoadedPlugin,
                         private juce::AudioProcessorListener
{
public:
    explicit JucePlugin (std::unique_ptr<juce::AudioPluginInstance> p, Format f)
        : instance (std::move (p)), format (f)
    {
        instance->addListener (this);
    }

    ~JucePlugin() override
    {
        // Unregistered before the resources are released, so changes reported during the shutdown
        // no longer reach this object.
        instance->removeListener (this);
        instance->releaseResources();
    }

    juce::AudioPluginInstance& getInstance() { return *instance; }

    juce::String getName() const override { return instance->getName(); }
    juce::String getManufacturer() const override { return instance->getPluginDescription().manufacturerName; }
    juce::String getVersion() const override { return instance->getPluginDescription().version; }

    juce::StringPairArray getIdentity() const override
    {
        const auto d = instance->getPluginDescription();
        juce::StringPairArray identity;
        identity.set ("format", d.pluginFormatName);
        identity.set ("category", d.category);
        identity.set ("uid", juce::String::toHexString (d.uniqueId));
        return identity;
    }

    juce::Array<BusInfo> getBuses() const override
    {
        juce::Array<BusInfo> result;
        // Inputs come first, then outputs, each group in the plug-in's own order.
        for (const auto isInput : { true, false })
            for (int i = 0; i < instance->getBusCount (isInput); ++i)
            {
                const auto* bus = instance->getBus (isInput, i);
                result.add ({ bus->getName(), isInput, bus->getDefaultLayout().size() });
            }
        return result;
    }

    juce::Array<ParameterInfo> getParameters() const override
    {
        juce::Array<ParameterInfo> result;
        for (auto* parameter : instance->getParameters())
        {
            ParameterInfo info;
            // A parameter that is not of this JUCE type has no identifier to offer, and the field
            // stays empty.
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                info.identifier = hosted->getParameterID();
            info.name = parameter->getName (256);
            info.defaultNormalised = parameter->getDefaultValue();

            // Some formats only show the text of the current value: visit each value.
            const auto current = parameter->getValue();
            // This moves the real parameter, so the list should not be read while audio is
            // running. setValue does not itself tell the listeners, unlike setValueNotifyingHost,
            // so the visits are not recorded by this class as reported changes.
            auto textAt = [parameter] (float v) { parameter->setValue (v); return parameter->getCurrentValueAsText(); };
            info.minimumText = textAt (0.0f);
            info.maximumText = textAt (1.0f);
            info.defaultText = textAt (info.defaultNormalised);
            parameter->setValue (current);

            // VST 2 carries no defaults: a fresh instance's values are its defaults.
            if (format == Format::vst)
            {
                // This holds only while the parameters are untouched. Once setParameterNormalised
                // has moved one to 0.8, a later call gives 0.8 as its default, so read the list
                // before changing anything.
                info.defaultNormalised = current;
                info.defaultText = textAt (current);
                parameter->setValue (current);
            }
            result.add (info);
        }
        return result;
    }

    int findParameter (const juce::String& name) const override
    {
        const auto& parameters = instance->getParameters();
        // The comparison is exact, including case, and the first of several equal names wins.
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getName (256) == name)
                return i;
        return -1;
    }

    bool setParameterNormalised (int index, float value) override
    {
        // JUCE's array gives null for an index out of range, so the -1 of a failed findParameter
        // ends as false here.
        auto* parameter = instance->getParameters()[index];
        if (parameter == nullptr)
            return false;
        // JUCE passes this on to the processor's listeners as well, so takeReportedChanges returns
        // changes made here along with the plug-in's own.
        parameter->setValueNotifyingHost (value);
        return true;
    }

    float getParameterNormalised (int index) const override
    {
        auto* parameter = instance->getParameters()[index];
        // -1 lies outside the range from 0 to 1 and so marks a missing parameter.
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    bool prepare (double sampleRate, int blockSize, int mainChannels) override
    {
        if (format == Format::vst)
        {
            // VST 2 has one fixed set of pins: the main pair, then the sidechain.
            if (mainChannels != 2)
                return false;
        }
        else
        {
            const auto set = mainChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            auto layout = instance->getBusesLayout();
            // Only the main buses are changed. A sidechain keeps the layout it has, and its
            // channels are counted when the work buffer is sized below.
            layout.getChannelSet (true, 0) = set;
            layout.getChannelSet (false, 0) = set;
            // A layout that is already active is not set again. A refusal returns before channels
            // and work change, so both still describe the previous setup.
            if (layout != instance->getBusesLayout() && ! instance->setBusesLayout (layout))
                return false;
        }

        channels = mainChannels;

        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        // One buffer holds the channels of every input bus, the main ones first: a stereo main bus
        // with a mono sidechain needs 3. Sizing it here spares process from allocating it for each
        // block.
        work.setSize (instance->getTotalNumInputChannels(), blockSize);
        return true;
    }

    bool process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain) override
    {
        const auto numSamples = main.getNumSamples();
        const auto mainChannels = channels;
        // A block may be shorter than the prepared size but not longer, since work does not grow
        // here. Before the first prepare, work is empty and a block with samples in it is refused.
        if (numSamples > work.getNumSamples() || main.getNumChannels() != mainChannels)
            return false;

        // Channels after the main ones all take the sidechain's first channel: with 2 main
        // channels and 4 in total, channels 2 and 3 get the same signal. Without a sidechain they
        // must be cleared, because work still holds what the previous block left there.
        for (int ch = 0; ch < work.getNumChannels(); ++ch)
        {
            if (ch < mainChannels)
                work.copyFrom (ch, 0, main, ch, 0, numSamples);
            else if (sidechain != nullptr && sidechain->getNumChannels() > 0)
                work.copyFrom (ch, 0, *sidechain, 0, 0, numSamples);
            else
                work.clear (ch, 0, numSamples);
        }

        // Refers to the memory of work without copying it, but with this block's length. After a
        // prepare for 512, a block of 100 samples reaches the plug-in as 100.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), numSamples);
        juce::MidiBuffer midi;
        instance->processBlock (block, midi);

        // The plug-in worked in place, so its output stands in the first channels of work. The
        // caller's main buffer is overwritten with it.
        for (int ch = 0; ch < mainChannels; ++ch)
            main.copyFrom (ch, 0, block, ch, 0, numSamples);
        return true;
    }

    juce::MemoryBlock getState() override
    {
        juce::MemoryBlock block;
        instance->getStateInformation (block);
        return block;
    }

    void setState (const juce::MemoryBlock& state) override
    {
        instance->setStateInformation (state.getData(), (int) state.getSize());
    }

    std::map<int, float> takeReportedChanges() override
    {
        const juce::ScopedLock sl (reportLock);
        // Hands over what was collected and leaves an empty map in one step under the lock, so a
        // change arriving at the same time is neither lost nor returned twice.
        return std::exchange (reported, {});
    }

    juce::StringArray getProgramNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            names.add (instance->getProgramName (i));
        return names;
    }

    bool setProgram (int index) override
    {
        if (! juce::isPositiveAndBelow (index, instance->getNumPrograms()))
            return false;
        instance->setCurrentProgram (index);
        return true;
    }

    bool hasEditor() const override { return instance->hasEditor(); }

    std::unique_ptr<OpenEditor> openEditor (juce::String& error, HostWindow hostWindow) override
    {
        // Checked before an editor is created, for both kinds of host window, so a machine without
        // a display gets an error text instead of a failure inside the toolkit.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            error = "There is no display to open the editor on";
            return {};
        }

        if (hostWindow == HostWindow::x11 && format == Format::vst)
        {
            // JUCE shows the effect behind a VST instance only through a visitor. The plug-in's
            // own dispatcher is needed here because this path opens the editor without JUCE's
            // editor component.
            struct : juce::ExtensionsVisitor
            {
                void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
                ::AEffect* effect = nullptr;
            } visitor;
            instance->getExtensions (visitor);
            // JUCE uses the global name AEffect, while the header above was included inside
            // namespace vst2. The compiler sees two unrelated types for the same C structure,
            // hence the cast.
            return VstEditorInX11Window::open (*reinterpret_cast<vst2::AEffect*> (visitor.effect), getName(), error);
        }

        // The caller owns the result. JUCE returns the editor that is already open when there is
        // one, so an earlier OpenEditor must be destroyed before another is asked for.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
        {
            error = "The plug-in created no editor";
            return {};
        }

        if (hostWindow == HostWindow::x11)
        {
            auto window = X11WindowOnLoop::open (getName(), editor->getWidth(), editor->getHeight());
            if (window == nullptr)
            {
                error = "There is no display to open the editor on";
                return {};
            }
            return std::make_unique<EditorInX11Window> (std::move (window), std::move (editor));
        }

        return std::make_unique<EditorInWindow> (getName(), std::move (editor));
    }

    juce::Image takeEditorPicture (const std::function<bool (const juce::Image&)>& isShown, int timeoutMs,
                                   juce::String& error) override
    {
        auto editor = openEditor (error, HostWindow::juce);
        if (editor == nullptr)
            return {};

        // The editor paints on the plug-in's own message loop, which runs on this one.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        juce::Image picture;

        // Lets the message loop run for 20 ms, then takes a picture, at least once even with a
        // timeout of 0. isShown sees only valid pictures. With a timeout of 30000 this makes at
        // most about 1500 rounds.
        do
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            picture = editor->takePicture();
        }
        while (! (picture.isValid() && isShown (picture)) && juce::Time::getMillisecondCounter() < deadline);

        // The editor is closed before the result is judged. After a timeout the last picture is
        // returned even if isShown never accepted it; error is set only when there is no valid
        // picture at all.
        editor.reset();
        if (! picture.isValid())
            error = "Could not read the editor's pixels from the display";
        return picture;
    }

private:
    // The plug-in tells the host of its changes on any thread.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock sl (reportLock);
        // A map keeps the latest value for an index: reports of 0.2 and then 0.5 for one parameter
        // leave a single entry of 0.5.
        reported[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::unique_ptr<juce::AudioPluginInstance> instance;
    Format format;
    juce::AudioBuffer<float> work;
    int channels = 2;
    juce::CriticalSection reportLock;
    std::map<int, float> reported;
};

std::unique_ptr<LoadedPlugin> loadWithJuce (juce::AudioPluginFormat& pluginFormat, Format format,
                                            const juce::File& file, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat.findAllTypesForFile (types, file.getFullPathName());

    if (types.isEmpty())
    {
        error = "No plug-in found in " + file.getFullPathName();
        return {};
    }

    // When the file holds several plug-ins, the first is used. The rate and block size are only
    // starting values, which prepare replaces.
    auto instance = pluginFormat.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    if (instance == nullptr)
        return {};

    return std::make_unique<JucePlugin> (std::move (instance), format);
}

//==============================================================================
/** The AAX stand-in through its ACF entry points. */
class AaxLibrary
{
public:
    explicit AaxLibrary (const juce::File& binary)
    {
        // RTLD_NOW resolves the symbols during loading, so a missing one fails here and not in the
        // middle of a later call. RTLD_LOCAL keeps the library's symbols from being used by
        // libraries loaded after it.
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            // A constructor cannot return a failure, so it is kept in error. The caller has to
            // check that error is empty before using any of the function pointers.
            error = dlerror();
            return;
        }

        registerPlugin = (decltype (registerPlugin)) dlsym (handle, "ACFRegisterPlugin");
        registerComponent = (decltype (registerComponent)) dlsym (handle, "ACFRegisterComponent");
        getClassFactory = (decltype (getClassFactory)) dlsym (handle, "ACFGetClassFactory");
        canUnloadNow = (decltype (canUnloadNow)) dlsym (handle, "ACFCanUnloadNow");
        startup = (decltype (startup)) dlsym (handle, "ACFStartup");
        shutdown = (decltype (shutdown)) dlsym (handle, "ACFShutdown");
        getSdkVersion = (decltype (getSdkVersion)) dlsym (handle, "ACFGetSDKVersion");

        // dlsym gives null for a name it cannot find. A single missing entry point makes the whole
        // library unusable, so later code calls them without further checks.
        if (! registerPlugin || ! registerComponent || ! getClassFactory || ! canUnloadNow
            || ! startup || ! shutdown || ! getSdkVersion)
            error = "The library lacks an ACF entry point";
    }

    ~AaxLibrary()
    {
        // After this the function pointers lead nowhere, which is why AaxPlugin keeps this object
        // for as long as it lives.
        if (handle != nullptr)
            dlclose (handle);
    }

    void* handle = nullptr;
    juce::String error;
    // The types come from the header's declarations, so a changed signature there carries over.
    // decltype does not evaluate its operand, so the functions need not be linked into the host.
    decltype (&ACFRegisterPlugin) registerPlugin = nullptr;
    decltype (&ACFRegisterComponent) registerComponent = nullptr;
    decltype (&ACFGetClassFactory) getClassFactory = nullptr;
    decltype (&ACFCanUnloadNow) canUnloadNow = nullptr;
    decltype (&ACFStartup) startup = nullptr;
    decltype (&ACFShutdown) shutdown = nullptr;
    decltype (&ACFGetSDKVersion) getSdkVersion = nullptr;
};

class AaxPlugin final : public LoadedPlugin
{
public:
    AaxPlugin (std::unique_ptr<AaxLibrary> lib, const ZorvAaxPluginDescription& d,
               const ZorvAaxProcessorFunctions& f, ZorvAaxInstance* i)
        : library (std::move (lib)), description (d), functions (f), instance (i) {}

    ~AaxPlugin() override
    {
        // The order matters: the instance is destroyed while the library is still started, then
        // the library is shut down. The library member is released after this body, so its code is
        // still loaded for both calls.
        functions.destroy (instance);
        library->shutdown (nullptr);
    }

    juce::String getName() const override { return description.name; }
    juce::String getManufacturer() const override { return description.manufacturer; }
    juce::String getVersion() const override { return description.version; }

    juce::StringPairArray getIdentity() const override
    {
        juce::StringPairArray identity;
        identity.set ("format", "AAX");
        identity.set ("effect", description.effectIdentifier);
        identity.set ("manufacturerCode", fourCC (description.manufacturerCode));
        identity.set ("productCode", fourCC (description.productCode));
        return identity;
    }

    juce::Array<BusInfo> getBuses() const override
    {
        juce::Array<BusInfo> result;
        for (int i = 0; i < description.numBuses; ++i)
            result.add ({ description.buses[i].name, description.buses[i].isInput != 0, description.buses[i].defaultChannels });
        return result;
    }

    juce::Array<ParameterInfo> getParameters() const override
    {
        juce::Array<ParameterInfo> result;
        for (int i = 0; i < description.numParameters; ++i)
        {
            const auto& p = description.parameters[i];
            // The text function takes the value to be shown, so the parameter need not be moved as
            // in JucePlugin. Minimum, maximum and default in plain units are filled in as well,
            // which the JUCE route leaves unset.
            result.add ({ p.identifier, p.name, p.defaultNormalised, text (p.identifier, p.defaultNormalised),
                          text (p.identifier, 0.0f), text (p.identifier, 1.0f), p.minimum, p.maximum, p.defaultValue });
        }
        return result;
    }

    int findParameter (const juce::String& name) const override
    {
        for (int i = 0; i < description.numParameters; ++i)
            if (name == description.parameters[i].name)
                return i;
        return -1;
    }

    bool setParameterNormalised (int index, float value) override
    {
        // The index is tested first, so a -1 from findParameter never reaches the parameter array.
        return juce::isPositiveAndBelow (index, description.numParameters)
            && functions.setParameter (instance, description.parameters[index].identifier, value) == ZORV_ACF_OK;
    }

    float getParameterNormalised (int index) const override
    {
        float value = -1.0f;
        if (juce::isPositiveAndBelow (index, description.numParameters))
            functions.getParameter (instance, description.parameters[index].identifier, &value);
        return value;
    }

    bool prepare (double sampleRate, int blockSize, int mainChannels) override
    {
        channels = mainChannels;
        return functions.prepare (instance, sampleRate, blockSize, mainChannels) == ZORV_ACF_OK;
    }

    bool process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain) override
    {
        // The processor gets bare channel pointers, so a buffer with a channel count other than
        // the prepared one is turned away here.
        if (main.getNumChannels() != channels)
            return false;
        // Only the sidechain's first channel is passed on. Null tells the processor that there is
        // none, and a sidechain buffer without channels counts as none too.
        const float* side = sidechain != nullptr && sidechain->getNumChannels() > 0 ? sidechain->getReadPointer (0) : nullptr;
        return functions.process (instance, main.getArrayOfWritePointers(), main.getNumChannels(), side,
                                  main.getNumSamples()) == ZORV_ACF_OK;
    }

    juce::MemoryBlock getState() override
    {
        // Two calls: the first, without a buffer, asks for the size, and the second fills a block
        // of that size.
        const auto size = functions.getState (instance, nullptr, 0);
        // A negative size becomes an empty block. Cast directly to size_t, -1 would ask for an
        // enormous one.
        juce::MemoryBlock block ((size_t) juce::jmax (0, size));
        if (size > 0)
            functions.getState (instance, block.getData(), size);
        return block;
    }

    void setState (const juce::MemoryBlock& state) override
    {
        functions.setState (instance, state.getData(), (int32_t) state.getSize());
    }

    std::map<int, float> takeReportedChanges() override { return {}; }
    juce::StringArray getProgramNames() override { return {}; }
    bool setProgram (int) override { return false; }

    // The stand-in's ACF function table has no editor entry: a host of it cannot reach
    // the processor's editor.
    bool hasEditor() const override { return false; }

    std::unique_ptr<OpenEditor> openEditor (juce::String& error, HostWindow) override
    {
        error = "The AAX stand-in offers no editor through its entry points";
        return {};
    }

    juce::Image takeEditorPicture (const std::function<bool (const juce::Image&)>&, int, juce::String& error) override
    {
        // Called for its error text only; the editor it returns is null.
        openEditor (error, HostWindow::juce);
        return {};
    }

private:
    static juce::String fourCC (uint32_t code)
    {
        juce::String s;
        // Takes the highest byte first, with shifts of 24, 16, 8 and 0, so 0x41424344 becomes
        // "ABCD".
        for (int shift = 24; shift >= 0; shift -= 8)
            s << (char) ((code >> shift) & 0xff);
        return s;
    }

    juce::String text (const char* id, float normalised) const
    {
        // Filled with zeros, so the text is empty if the function writes nothing.
        char buffer[256] = {};
        functions.getParameterText (instance, id, normalised, buffer, (int32_t) sizeof (buffer));
        return juce::String::fromUTF8 (buffer);
    }

    // Declared first and destroyed last, because the function pointers copied into functions lead
    // into this library's code.
    std::unique_ptr<AaxLibrary> library;
    ZorvAaxPluginDescription description;
    ZorvAaxProcessorFunctions functions;
    ZorvAaxInstance* instance;
    int channels = 2;
};

std::unique_ptr<LoadedPlugin> loadAax (const juce::File& bundle, juce::String& error)
{
    // A directory is taken as a bundle with the binary at a fixed place inside; any other path is
    // taken as the binary itself.
    const auto binary = bundle.isDirectory()
                          ? bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Zorv.so")
                          : bundle;

    auto library = std::make_unique<AaxLibrary> (binary);
    if (library->error.isNotEmpty())
    {
        error = library->error;
        return {};
    }

    const ZorvAaxPluginDescription* description = nullptr;
    const ZorvAaxComponent* component = nullptr;
    const ZorvAaxProcessorFunctions* functions = nullptr;

    // The order is needed: startup comes before the other calls, and the class factory is asked
    // for with the identifier of component 0, which registerComponent delivers. The || stops at
    // the first refusal, so component is not read unless its call succeeded.
    if (library->startup (nullptr) != ZORV_ACF_OK
        || library->registerPlugin (nullptr, &description) != ZORV_ACF_OK
        || library->registerComponent (nullptr, 0, &component) != ZORV_ACF_OK
        || library->getClassFactory (nullptr, component->classIdentifier, &functions) != ZORV_ACF_OK)
    {
        error = "The ACF entry points refused to describe the plug-in";
        return {};
    }

    auto* instance = functions->create();
    if (instance == nullptr)
    {
        error = "The class factory created no instance";
        return {};
    }

    // The description and the function table are copied into the plug-in object, which also takes
    // over the library and the instance.
    return std::make_unique<AaxPlugin> (std::move (library), *description, *functions, instance);
}
} // namespace

bool setPlainValue (LoadedPlugin& plugin, const juce::String& name, float value)
{
    // Zorv's ranges: minimum, maximum, skew (choices run from 0 to their last index).
    struct Range { const char* name; float minimum, maximum, skew; };
    static const Range ranges[] = {
        { "Frequency", 20.0f, 20000.0f, 0.25f },      { "Q", 0.1f, 15.0f, 0.45f },
        { "Gain", -18.0f, 18.0f, 1.0f },              { "Type", 0.0f, 6.0f, 1.0f },
        { "Attack", 0.0f, 100.0f, 1.0f },             { "Release", 20.0f, 2000.0f, 0.5f },
        { "Mod Makup Gain", -12.0f, 12.0f, 1.0f },    { "Sidechain", 0.0f, 1.0f, 1.0f },
        { "Mod EQ", 0.0f, 1.0f, 1.0f },               { "Mod Filter Freq", 20.0f, 20000.0f, 0.25f },
        { "Mod Filter Q", 0.1f, 15.0f, 0.45f },       { "Mod Filter Gain", -18.0f, 18.0f, 1.0f },
        { "Mod Filter Type", 0.0f, 6.0f, 1.0f },      { "Mid/Side Mode", 0.0f, 4.0f, 1.0f },
        { "Mod Destination", 0.0f, 2.0f, 1.0f },      { "Mod Minimum", 0.0f, 100.0f, 0.5f },
        { "Inverse", 0.0f, 1.0f, 1.0f },              { "Output", -18.0f, 18.0f, 1.0f },
        { "Mod Preview", 0.0f, 1.0f, 1.0f },          { "Enable", 0.0f, 1.0f, 1.0f },
    };

    const auto* range = std::find_if (std::begin (ranges), std::end (ranges),
                                      [&name] (const Range& r) { return name == r.name; });
    // A name missing from the table gives false, as does one that the plug-in itself does not
    // know.
    if (range == std::end (ranges))
        return false;

    const auto index = plugin.findParameter (name);
    // The position within the range is raised to the power of the skew. Frequency 1000 gives 980 /
    // 19980 = 0.049, and to the power of 0.25 about 0.47. Gain -12 has skew 1 and gives 6 / 36 =
    // 0.167, and Mod Destination 2 gives 1.
    return index >= 0
        && plugin.setParameterNormalised (
               index, juce::NormalisableRange<float> (range->minimum, range->maximum, 0.0f, range->skew).convertTo0to1 (value));
}

// Null means failure, with the reason in error. The caller owns the result, and destroying it also
// releases the plug-in's resources.
std::unique_ptr<LoadedPlugin> load (Format format, const juce::File& file, juce::String& error)
{
    switch (format)
    {
        case Format::vst3:
        {
            juce::VST3PluginFormat vst3;
            return loadWithJuce (vst3, format, file, error);
        }
        case Format::vst:
        {
            juce::VSTPluginFormat vst;
            return loadWithJuce (vst, format, file, error);
        }
        case Format::aax:
            return loadAax (file, error);
    }
    return {};
}
} // namespace zorv::host
