// The standalone host's first start on a disk that fills up while it writes the test loop.
#include "StandaloneTestSupport.h"
#include "support/FullDisk.h"

namespace
{
using namespace zorv::test;
using tarsik::StandalonePluginHolder;

TEST (StandaloneFullDisk, TheTestLoopIsWrittenWholeOrNotAtAll)
{
    const auto folder = StandalonePluginHolder::getTestAudioFolder();
    folder.deleteRecursively();
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (getTestHome().getChildFile ("full-disk.settings"), options);

    {
        const ScopedFileSizeLimit full (100000); // the loop is about 900 kB
        ASSERT_TRUE (full.isApplied());
        StandalonePluginHolder firstStart (&settings);
        EXPECT_FALSE (firstStart.isTestAudioReady());
    }

    EXPECT_EQ (namesIn (folder), "") << "a cut-off loop stayed";

    // The next start, with room on the disk, writes the loop and plays it.
    StandalonePluginHolder nextStart (&settings);
    EXPECT_TRUE (StandalonePluginHolder::getDefaultTestAudioFile().existsAsFile());
    EXPECT_TRUE (nextStart.isTestAudioReady());
    EXPECT_EQ (nextStart.getTestAudioLength(), 227613);
}
} // namespace
