// A host thread loading presets while the message thread saves.
#include "PresetTestSupport.h"

#include <atomic>
#include <thread>

using namespace zorv::test;
using tarsik::PresetInfo;
using tarsik::PresetManager;

namespace
{
// Counts callbacks and, separately, those that arrive off the message thread. Both counters are
// atomic, since a callback on the wrong thread would run while the test body reads them.
struct ThreadCheckingListener : PresetManager::Listener
{
    void presetLoaded (PresetInfo) override { note(); }
    void presetSaved (PresetInfo) override { note(); }

    void note()
    {
        ++calls;
        // False also when there is no message manager at all, so such a call counts as off the
        // message thread too.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
    }

    std::atomic<int> calls { 0 }, offMessageThread { 0 };
};

/** The three values of a state, read from preset XML or a state blob. */
std::array<float, 3> valuesOf (const juce::XmlElement& xml)
{
    std::array<float, 3> values {};
    int i = 0;
    for (const auto* id : { "level", "width", "mode" })
    {
        const auto* param = xml.getChildByAttribute ("id", id);
        values[(size_t) i++] = param != nullptr ? (float) param->getDoubleAttribute ("value") : -1000.0f;
    }
    return values;
}
} // namespace

TEST (PresetThreads, HostThreadLoadsWhileMessageThreadSaves)
{
    PresetFolders folders;
    // An empty factory root is enough for the manager to offer "Initial Patch" at index 0, ahead
    // of Alpha and Beta.
    folders.factoryRoot().createDirectory();

    // Two presets whose values belong together; a torn state would mix them.
    const std::array<float, 3> alpha { 6.0f, 20.0f, 1.0f }, beta { -6.0f, 80.0f, 2.0f }, initial { 0.0f, 50.0f, 0.0f };
    writeFile (folders.userRoot().getChildFile ("Alpha.tpre"), testPreset (alpha[0], alpha[1], alpha[2]));
    writeFile (folders.userRoot().getChildFile ("Beta.tpre"), testPreset (beta[0], beta[1], beta[2]));

    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);
    ThreadCheckingListener listener;
    manager.addListener (&listener);
    // From the second round on Snapshot.tpre already exists, so the overwrite question needs an
    // answer without a user.
    manager.confirmOverwrite = [] (auto&&...) { return true; };

    // Exact comparison works here: the values are small whole numbers, which survive the way
    // through XML text and float unchanged.
    const auto known = [&] (const std::array<float, 3>& v) { return v == alpha || v == beta || v == initial; };

    std::atomic<bool> stop { false };
    std::atomic<int> hostLoads { 0 };

    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Program changes, names and the list as a host reads them.
            const int count = processor.getNumPrograms();
            // Leaves out index 0. With three programs this alternates 1, 2; once Snapshot is
            // listed it runs 1, 2, 3. jmax keeps the divisor at 1 or more when the list is empty
            // or has a single entry.
            const int program = 1 + (i % juce::jmax (1, count - 1));
            const auto name = processor.getProgramName (program);
            if (processor.getPresetManager().loadPreset (program) && name.isNotEmpty())
                ++hostLoads;
            juce::ignoreUnused (processor.getCurrentProgram());
        }
    });

    const auto snapshot = folders.userRoot().getChildFile ("Snapshot.tpre");
    int torn = 0;

    for (int round = 0; round < 60; ++round)
    {
        manager.savePreset ({ "Snapshot", "Host", {}, {} });

        if (auto xml = juce::parseXML (snapshot))
            torn += known (valuesOf (*xml)) ? 0 : 1;
        else
            ++torn;

        // The host state pairs the values with the path of the preset they came from.
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        if (auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        {
            const auto path = state->getStringAttribute ("preset_path");
            const auto values = valuesOf (*state);
            // A path to Snapshot.tpre, or none, is not checked: its values change from round to
            // round, so no fixed set belongs to it.
            if (path.endsWith ("Alpha.tpre"))
                torn += values == alpha ? 0 : 1;
            else if (path.endsWith ("Beta.tpre"))
                torn += values == beta ? 0 : 1;
        }

        pumpMessages (2);
    }

    // The thread uses locals of this test by reference and must be joined before the first ASSERT,
    // which would return from the test; destroying a joinable std::thread ends the process.
    stop = true;
    host.join();
    ASSERT_TRUE (zorv::test::runPostedMessages());

    EXPECT_EQ (0, torn);
    EXPECT_GT (hostLoads.load(), 0);
    EXPECT_GT (listener.calls.load(), 0);
    EXPECT_EQ (0, listener.offMessageThread.load());
    EXPECT_TRUE (toasts.onMessageThread);
    // Initial Patch, Alpha, Beta and the Snapshot saved by the loop.
    EXPECT_EQ (manager.getNumPresets(), 4);

    // The listener is declared after the processor and so is destroyed before it; it has to be
    // unregistered first.
    manager.removeListener (&listener);
}

TEST (PresetThreads, ToastsAndListenersFromAHostThreadArriveOnTheMessageThread)
{
    PresetFolders folders;
    writeFile (folders.userRoot().getChildFile ("One.tpre"), testPreset (3.0f));

    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);
    ThreadCheckingListener listener;
    manager.addListener (&listener);

    std::thread host ([&]
    {
        // No factory root exists here, so there is no "Initial Patch" and One.tpre has index 0.
        // Index 5 on the next line is out of range on purpose, to raise a toast from this thread.
        EXPECT_TRUE (manager.loadPreset (0));
        juce::ignoreUnused (manager.getPresetByIndex (5));
    });
    host.join();

    // Read before any message has run: the load sets the parameters on the calling thread, and
    // only the notifications are posted.
    EXPECT_FLOAT_EQ (3.0f, processor.value ("level"));
    EXPECT_EQ (0, listener.calls.load()); // posted, not yet delivered
    ASSERT_TRUE (zorv::test::runPostedMessages());

    EXPECT_EQ (1, listener.calls.load());
    EXPECT_EQ (0, listener.offMessageThread.load());
    EXPECT_EQ (juce::StringArray { "error: Invalid preset index: 5" }, toasts.entries);
    EXPECT_TRUE (toasts.onMessageThread);
    manager.removeListener (&listener);
}

TEST (PresetThreads, PostedCallsAfterTheManagerIsGoneAreDropped)
{
    PresetFolders folders;
    writeFile (folders.userRoot().getChildFile ("One.tpre"), testPreset (3.0f));

    // Declared outside the inner block so that it outlives the processor; a late call would still
    // reach a live object and be counted.
    ThreadCheckingListener listener;
    {
        PresetTestProcessor processor;
        processor.getPresetManager().addListener (&listener);
        std::thread host ([&] { processor.getPresetManager().loadPreset (0); });
        // Joined inside the block, so the load has finished when the processor is destroyed while
        // its notification still waits in the queue.
        host.join();
    }

    ASSERT_TRUE (zorv::test::runPostedMessages());
    EXPECT_EQ (0, listener.calls.load());
}
