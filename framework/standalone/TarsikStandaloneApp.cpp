/*
 * Runs the standalone program from settings to exit. The constructor fixes where the settings
 * live, initialise builds the window on them, and shutdown destroys that window before saving. A
 * quit request stores the plug-in state, then repeats itself until no modal component is left.
 */
#include "framework/standalone/TarsikStandaloneApp.h"

#include "framework/processor/FileReplacement.h"
#include "framework/processor/ProductInfo.h"

namespace tarsik
{
TarsikStandaloneApp::TarsikStandaloneApp()
{
    // Set before initialise creates the window, so code that asks JUCE for the wrapper type while
    // it is built already sees standalone.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    juce::PropertiesFile::Options options;
    options.applicationName = ProductInfo::name;
    options.filenameSuffix = ".settings";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    appProperties.setStorageParameters (options);
}

TarsikStandaloneApp::~TarsikStandaloneApp()
{
    mainWindow = nullptr;
}

const juce::String TarsikStandaloneApp::getApplicationName()
{
    return ProductInfo::name;
}

const juce::String TarsikStandaloneApp::getApplicationVersion()
{
    return ProductInfo::version;
}

StandaloneWindow* TarsikStandaloneApp::createMainWindow()
{
    auto* settings = appProperties.getUserSettings();
    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    return new StandaloneWindow (getApplicationName(), background, settings, {}, {});
}

void TarsikStandaloneApp::initialise (const juce::String&)
{
    queuedWindowEvents = std::make_unique<QueuedWindowEvents>();
    mainWindow.reset (createMainWindow());
    mainWindow->setVisible (true);
}

void TarsikStandaloneApp::shutdown()
{
    // Reverse order of initialise; the window also holds settings owned by appProperties, so
    // changes made while it closes still reach the save below.
    mainWindow = nullptr;
    queuedWindowEvents = nullptr;

    // A save that a full disk cuts short keeps the settings there were; the changes it could
    // not write are given up rather than written by JUCE's own save at destruction.
    if (auto* settings = appProperties.getUserSettings(); settings != nullptr && ! savePropertiesKeepingTheOldFile (*settings))
        settings->setNeedsToBeSaved (false);

    appProperties.saveIfNeeded(); // the common settings, which nothing here changes
}

void TarsikStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getHolder())
            holder->storePluginState();

    // With one dialog open, the first pass dismisses it and the second, 100 ms later, stores the
    // state again and quits.
    quitOnceModalComponentsAreClosed ([]
    {
        // Looked up afresh instead of capturing this, because the application may be gone when the
        // delayed call runs.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}

juce::JUCEApplicationBase* createStandaloneApplication()
{
    return new TarsikStandaloneApp();
}
} // namespace tarsik
