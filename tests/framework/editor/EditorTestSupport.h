/*
 * Gives editor tests a private environment: temporary settings and preset folders with a processor
 * on them, a minimal editor, a window that acts as the host, and a recorder for commands meant for
 * the system. The fixture redirects the folders before it builds the processor, and its editors
 * refer to that processor, so they must be gone before the fixture ends. The folder overrides and
 * the launcher are global; each is set in a constructor and cleared in the matching destructor.
 * Component changes and posted messages need the message thread, which pump keeps running for a
 * while.
 */
#pragma once

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"
#include "framework/editor/TarsikEditor.h"
#include "framework/processor/SystemOpener.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zorv::test
{
/** The smallest concrete editor on the shell: one content component and the editor size. */
class ShellTestEditor : public tarsik::TarsikEditor
{
public:
    explicit ShellTestEditor (tarsik::TarsikProcessor& p) : tarsik::TarsikEditor (p)
    {
        // The content is added before the size is set, so a layout caused by setSize already finds
        // it in place.
        addAndMakeVisible (content);
        setSize (600, 630);
    }

    void resizeContent() override
    {
        content.setBounds (getContentBounds());
        // The count lets a test see whether an action led to a new layout. It includes any layout
        // made during construction, so compare it with an earlier reading rather than with 0.
        ++contentLayouts;
    }

    struct Content : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // The colour is looked up at each paint, so a changed look-and-feel shows at the next
            // repaint. The 10-pixel margin stays unpainted.
            g.setColour (findColour (tovi::ColourIds::panelColourId));
            g.fillRect (getLocalBounds().reduced (10));
        }
    };

    Content content;
    int contentLayouts = 0;
};

/** Lets posted messages and timers run for a while. */
inline void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Records what the system opener is asked to start, instead of starting it. */
struct LauncherLog
{
    LauncherLog()
    {
        // The launcher keeps a pointer to this log, so the log must stay at its address while
        // installed. As the destructor removes the launcher altogether, use one log at a time.
        tarsik::SystemOpener::setLauncher ([this] (const juce::StringArray& command)
        {
            commands.push_back (command);
            // The flag is read at each call, so a test can make later launches fail by setting it
            // to false.
            return succeed;
        });
    }

    ~LauncherLog() { tarsik::SystemOpener::setLauncher ({}); }

    std::vector<juce::StringArray> commands;
    bool succeed = true;
};

/** Private application-data folders with the shipped factory presets installed, and the
    plug-in's processor on them. */
struct ShellFixture : ::testing::Test
{
    ShellFixture()
    {
        // The order matters: the preset folder depends on the overrides, and the processor must
        // find both ready when it is built.
        tarsik::SystemFolders::setOverrides (userData(), commonData());
        installFactoryPresets();
        processor = std::make_unique<DynamicEqAudioProcessor>();
    }

    ~ShellFixture() override
    {
        // The processor goes first, then messages it may have left are delivered while the private
        // folders still apply. Lifting the overrides last keeps such late work away from the
        // user's real folders.
        processor.reset();
        pump (5);
        tarsik::SystemFolders::setOverrides ({}, {});
    }

    juce::File userData() const { return temp.get().getChildFile ("user data"); }
    juce::File commonData() const { return temp.get().getChildFile ("common"); }
    juce::File productFolder() const { return userData().getChildFile ("Tarsik/Zorv"); }
    juce::File settingsOnDisk() const { return productFolder().getChildFile ("settings.settings"); }

    void installFactoryPresets()
    {
        const auto shipped = getSourceDir().getChildFile ("assets/presets");
        // A fatal assertion needs a function that returns void, which a constructor is not, so the
        // copying has its own method. A failure leaves this method but does not stop the
        // constructor.
        ASSERT_TRUE (shipped.isDirectory()) << "source folder not found";
        ASSERT_TRUE (shipped.copyDirectoryTo (commonData().getChildFile ("Tarsik/Zorv/Presets")));
    }

    /** Writes the settings file as another instance or a person would. */
    void writeSettings (const juce::String& scaleText)
    {
        // The folder may not exist yet, and the file cannot be written without it.
        productFolder().createDirectory();
        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "scale");
        value->setAttribute ("val", scaleText);
        ASSERT_TRUE (root.writeTo (settingsOnDisk()));
    }

    juce::String settingOnDisk (const juce::String& key) const
    {
        // A new PropertiesFile is opened for every read, so the result is what lies on disk and
        // not a value held in the processor's memory. A missing key gives an empty string.
        juce::PropertiesFile file (settingsOnDisk(), tarsik::SettingsFile::makeOptions());
        return file.getValue (key);
    }

    juce::String scaleOnDisk() const { return settingOnDisk ("scale"); }

    std::unique_ptr<ShellTestEditor> openEditor() { return std::make_unique<ShellTestEditor> (*processor); }

    // Declared before the processor, so the temporary folder is created earlier and destroyed
    // later than the processor that uses it.
    ScopedTempFolder temp { "shell" };
    std::unique_ptr<DynamicEqAudioProcessor> processor;
};

/** The editor's scale transform (uniform). */
inline float transformScale (const juce::Component& c)
{
    return c.getTransform().mat00;
}

//==============================================================================
/** A host's window around an editor: a plain desktop window that takes the editor's
    scaled size, as plug-in hosts do. */
class HostWindow : public juce::Component,
                   private juce::ComponentListener
{
public:
    explicit HostWindow (juce::Component& editorToShow, juce::Point<int> topLeft = { 40, 40 }) : editor (editorToShow)
    {
        addAndMakeVisible (editor);
        // Listening starts before the first fit, so later changes of the editor's size or scale
        // reach the window.
        editor.addComponentListener (this);
        fitEditor();
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setTopLeftPosition (topLeft);
        setVisible (true);
        setWantsKeyboardFocus (true);
        toFront (true);
    }

    ~HostWindow() override
    {
        // The window does not own the editor. It must be destroyed while the editor still exists,
        // because it detaches itself from it here.
        editor.removeComponentListener (this);
        removeChildComponent (&editor);
        removeFromDesktop();
    }

    void fitEditor()
    {
        editor.setTopLeftPosition (0, 0);
        // The bounds in the parent include the editor's transform, whereas its own width does not:
        // a 600 x 630 editor at scale 1.5 needs a 900 x 945 window.
        setSize (editor.getBoundsInParent().getWidth(), editor.getBoundsInParent().getHeight());
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        // Keys arrive here when no focused child has consumed them, so the list shows what an
        // editor would pass on to its host.
        keysSeen.add (key);
        return true;
    }

    /** Saves a picture of the window's content under <build>/artefacts. */
    juce::File savePicture (const juce::String& name)
    {
        const auto folder = getBuildDir().getChildFile ("artefacts");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();

        const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, out));
        return file;
    }

    juce::Array<juce::KeyPress> keysSeen;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        // Fitting can move the editor and so call this again; comparing sizes first ends that
        // cycle. A mere move of the editor is left as it is.
        if (getBounds().getWidth() != editor.getBoundsInParent().getWidth()
            || getBounds().getHeight() != editor.getBoundsInParent().getHeight())
            fitEditor();
    }
    void componentBeingDeleted (juce::Component&) override {}

    juce::Component& editor;
};

inline bool hasDisplay()
{
    // Without a screen there is no primary display, so tests that open windows can ask here first.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace zorv::test
