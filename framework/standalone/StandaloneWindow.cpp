/*
 * Builds the standalone application's window around a plug-in processor: a toolbar with transport
 * readouts, the processor's editor beneath it, and the sizing that keeps window and editor in
 * step. The window owns the holder, which owns the processor; the content component reaches both
 * through the window and owns the editor. Size flows both ways: an editor that resizes itself
 * grows the content, while a resized window resizes the editor under the editor's own constrainer.
 * Teardown has a fixed order, used for closing and for resetting: disconnect the processor, detach
 * the constrainer, delete the content, then delete the processor.
 */
#include "framework/standalone/StandaloneWindow.h"

#include "framework/processor/TarsikProcessor.h"
#include "kit/controls/ColourIds.h"

namespace tarsik
{
// Hands out a reference to one shared function, so a caller can assign its own way of quitting.
// Assigning an empty function is allowed: quitOnceModalComponentsAreClosed then does not quit at
// all.
std::function<void()>& standaloneQuitAction()
{
    static std::function<void()> action = [] { juce::JUCEApplicationBase::quit(); };
    return action;
}

void quitOnceModalComponentsAreClosed (std::function<void()> askAgain)
{
    // Cancelled modal components close asynchronously, so quitting waits. After 100 ms askAgain is
    // expected to start the whole attempt again, which repeats until a pass finds nothing modal to
    // cancel.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, std::move (askAgain));
        return;
    }

    if (auto& quit = standaloneQuitAction())
        quit();
}

//==============================================================================
namespace
{
// Returns a new editor for the caller to own, or null when there is no processor. A processor that
// has no editor, or fails to create one, gets JUCE's generic parameter editor instead.
juce::AudioProcessorEditor* makeEditor (StandaloneWindow& window)
{
    auto* processor = window.getAudioProcessor();

    if (processor == nullptr)
        return nullptr;

    if (processor->hasEditor())
        if (auto* editor = processor->createEditorIfNeeded())
            return editor;

    return new juce::GenericAudioProcessorEditor (*processor);
}

// Shows the part after the decimal point as three digits: 3.0625 gives 62.5, cut to 62 and padded
// to "062". Using floor keeps the fraction positive below zero, so -0.25 gives "750".
juce::String paddedThousandths (double quarterNotes)
{
    const auto fraction = quarterNotes - std::floor (quarterNotes);
    return juce::String (juce::jlimit (0, 999, (int) (fraction * 1000.0))).paddedLeft ('0', 3);
}
} // namespace

StandaloneContentComponent::StandaloneContentComponent (StandaloneWindow& owner)
    : window (owner),
      editor (makeEditor (owner))
{
    timeSignatureLabel.setText ("x/x", juce::dontSendNotification);
    tempoLabel.setText ("x BPM", juce::dontSendNotification);
    beatLabel.setText ("x.", juce::dontSendNotification);
    barLabel.setText ("x.", juce::dontSendNotification);
    fractionLabel.setText ("x.", juce::dontSendNotification);

    if (editor != nullptr)
    {
        // The editor usually has its size before this listener is attached, so the handler is
        // called by hand once to give the content its first size.
        editor->addComponentListener (this);
        componentMovedOrResized (*editor, false, true);
        addAndMakeVisible (editor.get());
    }

    for (auto* button : { &optionsButton, &playButton, &stopButton, &centreButton, &sizeButton })
    {
        button->setTriggeredOnMouseDown (true);
        button->addListener (this);
    }

    for (auto* label : { &beatLabel, &barLabel, &fractionLabel })
        label->setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (optionsButton);
    addAndMakeVisible (timeSignatureLabel);
    addAndMakeVisible (tempoLabel);
    addAndMakeVisible (beatLabel);
    addAndMakeVisible (barLabel);
    addAndMakeVisible (fractionLabel);
    addAndMakeVisible (playButton);
    addAndMakeVisible (stopButton);
    addAndMakeVisible (centreButton);
    addAndMakeVisible (sizeButton);
    addAndMakeVisible (audioFileButton);

    audioFileButton.onClick = [this] { showTestAudioMenu(); };

    // Refreshes the transport labels about 30 times a second.
    startTimer (33);
}

// Needs the processor to be alive still if there was one, since the editor refers to it. The
// window therefore deletes its content before the holder or the processor.
StandaloneContentComponent::~StandaloneContentComponent()
{
    stopTimer();

    if (editor != nullptr)
    {
        // Stops listening first, so that the editor's teardown cannot call back into a
        // half-destroyed component. The processor must then be told before the editor goes, or it
        // would keep a pointer to a deleted active editor.
        editor->removeComponentListener (this);

        if (auto* processor = window.getAudioProcessor())
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }
}

void StandaloneContentComponent::paint (juce::Graphics& g)
{
    // The kit's background colour is used only if the look and feel or this component defines it;
    // otherwise the lookup falls back to the standard window background.
    const auto background = getLookAndFeel().isColourSpecified (tovi::ColourIds::backgroundColourId) || isColourSpecified (tovi::ColourIds::backgroundColourId)
                              ? findColour (tovi::ColourIds::backgroundColourId)
                              : findColour (juce::ResizableWindow::backgroundColourId);
    g.fillAll (background);

    auto* processor = window.getAudioProcessor();
    g.setColour (juce::Colours::white);
    g.drawFittedText (processor != nullptr && processor->isMidiEffect() ? "Midi Effect" : "Audio Plugin",
                      0, 40, getWidth(), 50, juce::Justification::centred, 1);
}

void StandaloneContentComponent::resized()
{
    optionsButton.setBounds (0, 0, 60, 20);
    timeSignatureLabel.setBounds (70, 0, 30, 20);
    tempoLabel.setBounds (100, 0, 60, 20); // wide enough for "93 BPM" in the kit font; ends where the bar label starts
    beatLabel.setBounds (175, 0, 30, 20);
    barLabel.setBounds (160, 0, 30, 20);
    fractionLabel.setBounds (200, 0, 30, 20);
    playButton.setBounds (250, 0, 50, 20);
    stopButton.setBounds (300, 0, 50, 20);
    centreButton.setBounds (350, 0, 50, 20);
    sizeButton.setBounds (400, 0, 50, 20);
    audioFileButton.setBounds (500, 0, 80, 20);

    if (editor == nullptr)
        return;

    // The editor's bounds are set in units from before its own scaling, so the margin is divided
    // by the scale to come out right on screen: a margin of 4 at scale 2 becomes 2. A scale of
    // zero counts as 1.
    const auto scale = (double) juce::Component::getApproximateScaleFactorForComponent (editor.get());
    const auto margin = juce::roundToInt (editorMargin / (scale > 0.0 ? scale : 1.0));

    // An editor that is not resizable keeps its size wherever the window is sized.
    if (preventResizingEditor || ! editor->isResizable())
    {
        editor->setTopLeftPosition (margin, margin);
        return;
    }

    // Converts the space inside the margins into the editor's own units, then lets the editor's
    // constrainer have the last word on the size.
    const auto area = getLocalBounds().reduced (editorMargin);
    editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat()).withPosition ({ (float) margin, (float) margin })
                                      .toNearestInt());
}

// Makes the content follow the editor's size. Setting the content's size calls resized(), and the
// flag makes that call merely position the editor; without it the editor would be resized again in
// answer to its own resize. The setter restores the flag on return.
void StandaloneContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    const juce::ScopedValueSetter<bool> scope (preventResizingEditor, true);

    if (editor != nullptr)
    {
        const auto area = getEditorBoundsInContent();
        setSize (area.getWidth() + 2 * editorMargin, area.getHeight() + 2 * editorMargin);
    }
}

// Measures the editor after its transform, so an 800 x 600 editor scaled by 1.5 counts as 1200 x
// 900. Empty when there is no editor.
juce::Rectangle<int> StandaloneContentComponent::getEditorBoundsInContent() const
{
    return editor != nullptr ? getLocalArea (editor.get(), editor->getLocalBounds()) : juce::Rectangle<int>();
}

juce::ComponentBoundsConstrainer* StandaloneContentComponent::getEditorConstrainer() const
{
    return editor != nullptr ? editor->getConstrainer() : nullptr;
}

// Adds up what lies between the window's outer edge and the editor: the native frame, the window's
// own content border and the editor margin. With no peer, or a frame size not yet known, the
// native part counts as zero.
juce::BorderSize<int> StandaloneContentComponent::computeBorder() const
{
    juce::BorderSize<int> nativeFrame;

    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            nativeFrame = *frame;

    return nativeFrame.addedTo (window.getContentComponentBorder())
                      .addedTo (juce::BorderSize<int> (editorMargin));
}

void StandaloneContentComponent::buttonClicked (juce::Button* button)
{
    auto* holder = window.getHolder();

    if (button == &optionsButton)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Audio/MIDI Settings...");
        menu.addSeparator();
        menu.addItem (2, "Save current state...");
        menu.addItem (3, "Load a saved state...");
        menu.addSeparator();
        menu.addItem (4, "Reset to default state");

        // The menu returns at once and answers later, by which time this component may have been
        // deleted, hence the safe pointer.
        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [safeThis = juce::Component::SafePointer<StandaloneContentComponent> (this)] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->handleOptionsMenuResult (result);
                            });
    }
    else if (button == &playButton && holder != nullptr)
    {
        // Rewinds before starting, so Play begins from the top even after a Stop, which leaves the
        // position where it is.
        holder->getPlayhead().rewind();
        holder->getPlayhead().setPlaying (true);
    }
    else if (button == &stopButton && holder != nullptr)
    {
        holder->getPlayhead().setPlaying (false);
    }
    else if (button == &centreButton)
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            window.setCentrePosition (display->totalArea.getWidth() / 2, display->totalArea.getHeight() / 2);
    }
    else if (button == &sizeButton)
    {
        window.setSize (1098, 830);
    }
}

// Takes the item ids given in buttonClicked; the two must be changed together. Dismissing the menu
// gives 0, which does nothing.
void StandaloneContentComponent::handleOptionsMenuResult (int result)
{
    auto* holder = window.getHolder();

    if (holder == nullptr)
        return;

    switch (result)
    {
        case 1: holder->showAudioSettings(); break;
        case 2: holder->promptSaveState ({}); break;
        case 3: holder->promptLoadState ({}); break;
        case 4:
        {
            // The reset destroys this component: it runs after the menu's callback has returned.
            juce::Component::SafePointer<StandaloneWindow> safeWindow (&window);
            // Captures the window rather than this component, because the content is gone by the
            // time the reset has finished.
            juce::MessageManager::callAsync ([safeWindow]
            {
                if (safeWindow != nullptr)
                    safeWindow->resetToDefaults();
            });
            break;
        }
        default: break;
    }
}

// Copies the playhead's position into the labels on the message thread. If there is no processor,
// playhead or position, the labels keep their last text, as the time signature does when the
// position carries none.
void StandaloneContentComponent::timerCallback()
{
    auto* processor = window.getAudioProcessor();
    auto* playHead = processor != nullptr ? processor->getPlayHead() : nullptr;

    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return;

    if (const auto signature = position->getTimeSignature())
        timeSignatureLabel.setText (juce::String (signature->numerator) + "/" + juce::String (signature->denominator),
                                    juce::dontSendNotification);

    tempoLabel.setText (juce::String (position->getBpm().orFallback (1200.0)) + " BPM", juce::dontSendNotification);

    // Bars and beats count from 1. At position 5.25 the whole part is 5, so the beat is 5 % 4 + 1
    // = 2, the bar is 5 / 4 + 1 = 2 and the fraction label reads "250".
    const auto quarterNotes = (juce::int64) std::floor (position->getPpqPosition().orFallback (1300.0));
    beatLabel.setText (juce::String (quarterNotes % 4 + 1) + ".", juce::dontSendNotification);
    barLabel.setText (juce::String (quarterNotes / 4 + 1) + ".", juce::dontSendNotification);
    fractionLabel.setText (paddedThousandths (position->getPpqPosition().orFallback (4300.0)), juce::dontSendNotification);
}

// Lists the files directly inside the folder, whatever their type, without entering subfolders. A
// missing folder gives an empty list.
juce::Array<juce::File> StandaloneContentComponent::getTestAudioFiles() const
{
    juce::Array<juce::File> files;
    const auto folder = StandalonePluginHolder::getTestAudioFolder();

    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            files.add (entry.getFile());

    return files;
}

void StandaloneContentComponent::showTestAudioMenu()
{
    // The list is kept as a member so that the answer, which arrives later, is looked up in the
    // files that were shown, even if the folder has changed meanwhile.
    shownTestAudioFiles = getTestAudioFiles();

    juce::PopupMenu menu;

    // Ids start at 1 because a dismissed menu reports 0; choosing id 3 therefore loads the file at
    // index 2.
    for (int i = 0; i < shownTestAudioFiles.size(); ++i)
        menu.addItem (i + 1, shownTestAudioFiles.getReference (i).getFileNameWithoutExtension());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&audioFileButton).withParentComponent (this),
                        [safeThis = juce::Component::SafePointer<StandaloneContentComponent> (this)] (int result)
                        {
                            if (safeThis == nullptr || result < 1 || result > safeThis->shownTestAudioFiles.size())
                                return;

                            if (auto* holder = safeThis->window.getHolder())
                                holder->loadTestAudioFile (safeThis->shownTestAudioFiles[result - 1]);
                        });
}

//==============================================================================
void StandaloneConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                         const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                         bool isStretchingBottom, bool isStretchingRight)
{
    // Without content, or without a constrainer on the editor, the window's own size limits apply.
    auto* editorConstrainer = content != nullptr ? content->getEditorConstrainer() : nullptr;

    if (editorConstrainer == nullptr)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop,
                                                       isStretchingLeft, isStretchingBottom, isStretchingRight);
        return;
    }

    // The editor's limits describe the editor, not the window, so the border is taken off before
    // the check and put back after. With 10 pixels on each side, a 500 wide window asks for a 480
    // wide editor; if the editor's minimum is 600, the window becomes 620 wide.
    const auto border = content->computeBorder();
    const auto requestedBounds = bounds;

    border.subtractFrom (bounds);
    editorConstrainer->checkBounds (bounds, border.subtractedFrom (previousBounds), limits, isStretchingTop,
                                    isStretchingLeft, isStretchingBottom, isStretchingRight);
    border.addTo (bounds);
    // Only the checked size is kept. The position goes back to the requested one, and the steps
    // below then pin the edge opposite the one being dragged. If a window spanning 100 to 600 is
    // dragged by its left edge and held to a width of 320, its right edge stays at 600 and its
    // left stops at 280; otherwise the window would slide along with the mouse.
    bounds = bounds.withPosition (requestedBounds.getPosition());

    if (isStretchingTop && ! isStretchingBottom)
        bounds = bounds.withBottomY (previousBounds.getBottom());

    if (! isStretchingTop && isStretchingBottom)
        bounds = bounds.withY (previousBounds.getY());

    if (isStretchingLeft && ! isStretchingRight)
        bounds = bounds.withRightX (previousBounds.getRight());

    if (! isStretchingLeft && isStretchingRight)
        bounds = bounds.withX (previousBounds.getX());
}

//==============================================================================
namespace
{
// A frame reported as all zeros counts as unknown, the same as no frame at all.
bool hasKnownFrame (const juce::ComponentPeer& peer)
{
    const auto frame = peer.getFrameSizeIfPresent();
    return frame && frame->getTopAndBottom() + frame->getLeftAndRight() > 0;
}
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                                    const juce::String& preferredDefaultDeviceName,
                                    const juce::Array<StandalonePluginHolder::PluginInOuts>& channelConfiguration)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                            false)
{
    setConstrainer (&constrainer);
    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    // The holder must exist before updateContent(), because the content asks it for the processor
    // when making the editor.
    holder = std::make_unique<StandalonePluginHolder> (settings, preferredDefaultDeviceName, nullptr, channelConfiguration);

    // Also sizes the window to fit the content, and getInitialBounds() below relies on that width
    // and height.
    updateContent();

    if (getConstrainer() != nullptr)
        setBoundsConstrained (getInitialBounds());
    else
        setBounds (getInitialBounds());

    if (auto* processor = getAudioProcessor())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);

    // Added to the desktop once complete: on X, JUCE shows a window that is on the desktop each
    // time it makes its native window anew (native title bar, resizability), so it appeared at
    // 128 x 128 in the screen's corner, and a slow window manager could leave it there.
    addToDesktop();

    if (auto* peer = getPeer())
    {
        // No native window existed when setConstrainer() ran above, so the peer is given the
        // constrainer here.
        peer->setConstrainer (&constrainer);

        // Remembers the intended bounds until the frame is known; moved() then has
        // placeWithinFrame() apply them.
        if (! hasKnownFrame (*peer))
            unframedPlacement = getBounds();
    }
}

StandaloneWindow::~StandaloneWindow()
{
    // Saves the position under the keys getInitialBounds() reads. The size is not stored, since it
    // comes from the editor at the next start.
    if (auto* settings = holder->settings)
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }

    // The constrainer holds a plain pointer to the content, so it is cleared before the content is
    // deleted. The holder goes last because the content's destructor still needs the processor.
    holder->disconnectProcessor();
    constrainer.setContentComponent (nullptr);
    clearContentComponent();
    holder = nullptr;
}

TarsikProcessor* StandaloneWindow::getAudioProcessor() const noexcept
{
    return holder != nullptr ? holder->getProcessor() : nullptr;
}

// Null when the window has no content or content of another type.
StandaloneContentComponent* StandaloneWindow::getContent() const noexcept
{
    return dynamic_cast<StandaloneContentComponent*> (getContentComponent());
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
}

void StandaloneWindow::moved()
{
    juce::DocumentWindow::moved();
    placeWithinFrame();
}

// A window manager places a new window's frame where the window asked to be; once the frame's
// size is known, the window goes where it was meant to be, inside its frame.
void StandaloneWindow::placeWithinFrame()
{
    auto* peer = getPeer();

    if (! unframedPlacement || peer == nullptr || ! hasKnownFrame (*peer))
        return;

    // Cleared before setBounds(), which can lead back here through moved(); the empty value ends
    // that second call and makes the correction happen once.
    const auto wanted = *std::exchange (unframedPlacement, std::nullopt);

    if (getPosition() != wanted.getPosition())
        setBounds (wanted);
}

// May run several times for one click: each retry while modal components are closing enters here
// again and stores the plug-in state anew.
void StandaloneWindow::closeButtonPressed()
{
    holder->storePluginState();

    // A dialog left open would outlive the holder whose device manager it uses.
    quitOnceModalComponentsAreClosed ([safe = juce::Component::SafePointer<StandaloneWindow> (this)]
    {
        if (safe != nullptr)
            safe->closeButtonPressed();
    });
}

// Replaces the processor and its editor with new ones. The old content has to go before the old
// processor, and the new processor must exist before updateContent() makes an editor for it. Must
// not be called from within the content's own callbacks, as it deletes the content.
void StandaloneWindow::resetToDefaults()
{
    holder->disconnectProcessor();
    constrainer.setContentComponent (nullptr);
    clearContentComponent();
    holder->deleteProcessor();

    // Removed before the new processor is created, so that nothing reading this key from then on
    // finds the old state.
    if (auto* settings = holder->settings)
        settings->removeValue ("filterState");

    holder->createProcessor();
    updateContent();
    holder->connectProcessor();
}

// The window takes ownership of the content, while the constrainer only points to it. Whoever
// clears the content must reset the constrainer first.
void StandaloneWindow::updateContent()
{
    auto* content = new StandaloneContentComponent (*this);
    constrainer.setContentComponent (content);
    setContentOwned (content, true);
}

juce::Rectangle<int> StandaloneWindow::getInitialBounds() const
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* settings = holder->settings)
    {
        // Marks a missing setting, so a saved position counts only if neither coordinate has this
        // value.
        constexpr int unset = -100;
        const auto x = settings->getIntValue ("windowX", unset);
        const auto y = settings->getIntValue ("windowY", unset);

        if (x != unset && y != unset)
            if (const auto* display = displays.getDisplayForRect ({ x, y, width, height }))
            {
                // Keeps the whole window inside the display's usable area: with an area from 0 to
                // 1920 and a width of 800, a saved x of 1500 becomes 1120. For a window wider than
                // the area, the inner maximum keeps the upper limit from falling below the lower
                // one, and the window starts at the left edge.
                const auto area = display->userArea;
                return { juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), x),
                         juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), y),
                         width, height };
            }
    }

    // With no usable saved position, the window is centred on the primary display; with no display
    // known, it goes to the origin.
    if (const auto* display = displays.getPrimaryDisplay())
    {
        const auto area = display->userArea;
        return { area.getCentreX() - width / 2, area.getCentreY() - height / 2, width, height };
    }

    return { 0, 0, width, height };
}
} // namespace tarsik
