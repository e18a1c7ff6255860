/*
 * Locates the installed manual and the log file, and hands them to the system to open or show. A
 * manual that cannot be opened leads to the product's web page, while a missing log is passed over
 * silently.
 */
#include "framework/editor/ManualOpener.h"
#include "framework/processor/ProductInfo.h"
#include "framework/processor/SystemOpener.h"
#include "kit/controls/ToastManager.h"

#ifndef TARSIK_WEBSITE_ADDRESS
 #define TARSIK_WEBSITE_ADDRESS "https://tarsik.example"
#endif

namespace tarsik
{
juce::File getUserManualFile()
{
    const auto folder = ProductInfo::getSharedFolder();
    if (folder == juce::File())
        return {};

    return folder.getChildFile (juce::String (ProductInfo::name) + " Manual " + ProductInfo::version + ".pdf");
}

juce::String getMakerWebsite()
{
    // Trailing slashes go because the callers' paths begin with one.
    return juce::String (TARSIK_WEBSITE_ADDRESS).trimCharactersAtEnd ("/");
}

juce::URL getManualDownloadPage (const juce::String& productName)
{
    // A product called "My Synth" gives "/plugins/my-synth#plugindownloads" after the site
    // address.
    return juce::URL (getMakerWebsite() + "/plugins/" + productName.toLowerCase().replace (" ", "-")
                      + "#plugindownloads");
}

void openUserManual (tovi::ToastManager& toasts)
{
    const auto manual = getUserManualFile();

    // A failed openFile also falls through to the web page, not just a missing file.
    if (manual != juce::File() && manual.existsAsFile() && SystemOpener::openFile (manual))
        return;

    toasts.showError ("Sorry, we can't find the manual installed. Taking you to the Tarsik website.");
    SystemOpener::openUrl (getManualDownloadPage (ProductInfo::name));
}

juce::File getLogFile()
{
    const auto folder = ProductInfo::getUserFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("log.log");
}

void revealLogFile()
{
    const auto log = getLogFile();

    if (log != juce::File() && log.existsAsFile())
        SystemOpener::revealFile (log);
}
} // namespace tarsik
