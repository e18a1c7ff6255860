// Test entry point: every test executable runs with a temporary HOME and private
// application-data folders, and with JUCE's message manager set up.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("zorv-test-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("TARSIK_APPDATA", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("TARSIK_COMMON_APPDATA", home.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
#ifdef ZORV_TEST_SOURCE_DIR
    setenv ("ZORV_SOURCE_DIR", ZORV_TEST_SOURCE_DIR, 0);
#endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
