#pragma once

#include <juce_core/juce_core.h>

namespace tovi
{
class ToastManager;
}

namespace tarsik
{
/** The installed user manual: "<product> Manual <version>.pdf" in the all-users folder of
    the maker and product. An empty File when the system reports no such folder. */
juce::File getUserManualFile();

/** The maker's download page of a product, shown when its manual is not installed: the
    web site, "/plugins/", the product name in lower case with spaces as "-", and the
    fragment "#plugindownloads". */
juce::URL getManualDownloadPage (const juce::String& productName);

/** The maker's web site (a build setting). */
juce::String getMakerWebsite();

/** Opens the installed manual with its associated program. When it is missing or does
    not open, shows an error toast and opens the product's download page instead. */
void openUserManual (tovi::ToastManager& toasts);

/** The product log in the per-user folder (empty File without a user folder). */
juce::File getLogFile();

/** Shows the product log in the system's file browser; nothing when it does not exist. */
void revealLogFile();
} // namespace tarsik
