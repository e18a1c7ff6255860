// The timers of the open editor as they run on the message loop: which components refresh, how often.
#include "tests/Plugins/Zorv/EditorTestSupport.h"

#include "Plugins/Zorv/ZorvGraph.h"
#include "tests/support/RunningTimers.h"

namespace
{
using namespace zorv::test;

juce::String nameOf (const std::type_info& type) { return type.name(); }
} // namespace

TEST_F (EditorFixture, EveryTimerOfTheOpenEditorRunsAtItsRate)
{
    editor->setVisible (true);
    processor->getToastManager().showError ("a toast stays until it is dismissed");

    // Every timer a user sees; anything else that polls is an unlisted one. The graph's own
    // 16 ms is checked with the graph.
    const std::map<juce::String, int> expected {
        { nameOf (typeid (tovi::TooltipPanel)), 33 },
        { nameOf (typeid (tovi::SpectrumAnalyser)), 0 }, // drawn by the graph's timer
        { nameOf (typeid (ZorvGraph)), -1 },
    };

    auto& watcher = editor->getSettingsModal().getFileListener();
    const auto check = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        const auto timers = runningTimers<tovi::TooltipPanel> (*editor);

        for (const auto& [name, intervals] : timers)
        {
            if (name.startsWith ("N4juce")) // JUCE's own, such as a text editor's caret
                continue;

            const auto rate = expected.find (name);
            ASSERT_NE (rate, expected.end()) << "a timer that no one expects: " << name;
            if (rate->second >= 0)
                EXPECT_EQ (intervals, std::vector<int> { rate->second }) << name;
        }
        for (const auto& [name, rate] : expected)
            EXPECT_EQ (timers.count (name), 1u) << "missing: " << name;
        EXPECT_EQ (watcher.isTimerRunning() ? watcher.getTimerInterval() : 0, 1000) << "the settings file watcher";
    };

    check ("at opening");

    runMessageLoopFor (1200); // long enough for the settings file watcher's first poll

    check ("after the timers ran");
    EXPECT_EQ (processor->getToastManager().getNumChildComponents(), 1) << "a toast went away by itself";
}
