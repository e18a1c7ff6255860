// Test entry point: every test executable runs with a temporary HOME and private
// application-data folders, and with JUCE's message manager set up.
#include "tests/support/TestSupport.h"
#include "tests/support/XErrorHandling.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>

// gcc announces AddressSanitizer with a macro, clang through __has_feature.
#if defined (__SANITIZE_ADDRESS__)
 #define ZORV_TEST_WITH_ADDRESS_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define ZORV_TEST_WITH_ADDRESS_SANITIZER 1
 #endif
#endif

int main (int argc, char** argv)
{
#if ZORV_TEST_WITH_ADDRESS_SANITIZER
    // JUCE loads the X11 libraries itself and unloads them when it shuts down; kept
    // loaded, what they hold at exit stays reachable for the leak checker instead of
    // being reported against an unknown module.
    for (const auto* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXrandr.so.2", "libXinerama.so.1" })
        dlopen (library, RTLD_LAZY | RTLD_NODELETE);
#endif

    const auto home = juce::File::createTempFile ("zorv-test-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("TARSIK_APPDATA", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("TARSIK_COMMON_APPDATA", home.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
    // The machine's programs less the platform's file dialogs: JUCE's FileChooser then shows
    // its own dialog, which the tests drive, whether or not zenity or kdialog is installed.
    // A test that wants a platform dialog puts one on the PATH of the program it starts.
    setenv ("PATH", zorv::test::pathWithout (juce::SystemStats::getEnvironmentVariable ("PATH", {}), { "zenity", "kdialog" },
                                             home.getChildFile ("programs")).toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        zorv::test::tolerateVanishedWindows();
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
