#pragma once

#include "framework/editor/QueuedWindowEvents.h"
#include "framework/standalone/StandaloneWindow.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarsik
{
/** The standalone host's application: names it, keeps its property file, opens the
    main window and handles quitting. The plug-in deliverables contain it but never start it. */
class TarsikStandaloneApp : public juce::JUCEApplication
{
public:
    TarsikStandaloneApp();
    ~TarsikStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    virtual StandaloneWindow* createMainWindow();

    juce::ApplicationProperties& getProperties() noexcept { return appProperties; }
    StandaloneWindow* getMainWindow() const noexcept { return mainWindow.get(); }

protected:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<QueuedWindowEvents> queuedWindowEvents; // the application runs the message loop
    std::unique_ptr<StandaloneWindow> mainWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarsikStandaloneApp)
};

/** Creates the standalone application; only the standalone executable calls it. */
juce::JUCEApplicationBase* createStandaloneApplication();
} // namespace tarsik
