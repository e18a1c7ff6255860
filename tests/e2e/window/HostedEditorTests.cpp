// Each deliverable's editor, opened in a window of the test host as a host would open it.
#include "support/TestSupport.h"
#include "tests/host/PluginHost.h"
#include "tests/host/ScreenGrab.h"

#include <gtest/gtest.h>

namespace
{
using namespace zorv::host;

/** The product's factory presets where an installed plug-in finds them, so that the
    editor opens without the missing-presets toast over it. */
void installFactoryPresets()
{
    const auto common = juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_COMMON_APPDATA", {}));
    const auto target = common.getChildFile ("Tarsik").getChildFile ("Zorv").getChildFile ("Presets");
    if (target.isDirectory())
        return;

    const auto source = zorv::test::getSourceDir().getChildFile ("assets").getChildFile ("presets");
    target.getParentDirectory().createDirectory();
    source.copyDirectoryTo (target);
}

class HostedEditor : public ::testing::TestWithParam<Format> {};

TEST_P (HostedEditor, OpensInAWindowAndShowsTheGraphAndPanels)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    // Windows move the display's one pointer and focus: one test process at a time.
    juce::InterProcessLock displayLock (zorv::test::getDisplayLockName());
    ASSERT_TRUE (displayLock.enter (120000));

    installFactoryPresets();
    juce::String error;
    auto plugin = load (GetParam(), deliverableInBuild (zorv::test::getBuildDir(), GetParam()), error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());

    ASSERT_TRUE (plugin->prepare (48000.0, 512, 2));
    juce::AudioBuffer<float> block (2, 512);
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.3f * (float) std::sin (0.13 * (b * 512 + i)));
        ASSERT_TRUE (plugin->process (block, nullptr));
    }

    // Not an empty window: the graph's labels and curves and the panels give many colours;
    // and the filter graph lies under the top bar (38 px) with its plotting area inside
    // margins of 30, 10, 30 and 30 px: (30, 48) to (570, 200). Its outline runs along the
    // area's top row, and the flat curve of the default filter (a peak of 0 dB) along the
    // 0 dB row, 76 px lower: each (but for a few pixels where the ends of a line are
    // smoothed) one colour across the area that differs from the rows beside it.
    auto isLineAcrossTheArea = [] (const juce::Image& picture, int row, int rowBeside)
    {
        if (picture.getWidth() < 570 || picture.getHeight() <= juce::jmax (row, rowBeside))
            return ::testing::AssertionFailure() << "the picture is " << picture.getWidth() << " x " << picture.getHeight();

        const auto colour = picture.getPixelAt (300, row);
        auto same = 0, standsOut = 0;
        for (int x = 31; x < 569; ++x)
        {
            same += picture.getPixelAt (x, row) == colour ? 1 : 0;
            standsOut += picture.getPixelAt (x, rowBeside) != colour ? 1 : 0;
        }
        return ::testing::AssertionResult (same >= 530 && standsOut >= 530)
            << "row " << row << ": " << same << " of 538 pixels in one colour, " << standsOut
            << " differ from row " << rowBeside;
    };

    // The picture is taken once the window shows all that, or after 30 s.
    const auto picture = plugin->takeEditorPicture ([&] (const juce::Image& shown)
    {
        return countColours (shown) > 100 && isLineAcrossTheArea (shown, 48, 47) && isLineAcrossTheArea (shown, 124, 120);
    }, 30000, error);
    ASSERT_TRUE (picture.isValid()) << error;
    EXPECT_EQ (picture.getWidth(), 600);
    EXPECT_EQ (picture.getHeight(), 630);

    const auto folder = zorv::test::getBuildDir().getChildFile ("artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile ("hosted-editor-" + toString (GetParam()).toLowerCase() + ".png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    EXPECT_GT (countColours (picture), 100u);
    EXPECT_TRUE (isLineAcrossTheArea (picture, 48, 47));
    EXPECT_TRUE (isLineAcrossTheArea (picture, 124, 120));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::vst),
                          [] (const auto& testInfo) { return toString (testInfo.param).toStdString(); });

TEST (HostedEditor, AaxStandInOffersNoEditorThroughItsEntryPoints)
{
    juce::String error;
    auto plugin = load (Format::aax, deliverableInBuild (zorv::test::getBuildDir(), Format::aax), error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_FALSE (plugin->hasEditor());
    EXPECT_FALSE (plugin->takeEditorPicture ([] (const juce::Image&) { return true; }, 10, error).isValid());
    EXPECT_TRUE (error.isNotEmpty());
}
} // namespace
