// The pause of host program changes after a state restore, on the clock the product runs on.
#include "PresetTestSupport.h"

using namespace zorv::test;

TEST (ProgramPauseRealClock, ProgramChangesWaitOneSecondAfterARestore)
{
    const PresetFolders folders;
    writeFile (folders.factoryRoot().getChildFile ("Factory.tpre"), testPreset (3.0f));
    writeFile (folders.userRoot().getChildFile ("Loud.tpre"), testPreset (12.0f));

    PresetTestProcessor p;
    const auto loud = p.getNumPrograms() - 1;
    ASSERT_EQ (p.getProgramName (loud), "Loud");

    p.set ("level", -6.0f);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    const auto beforeRestore = juce::Time::getMillisecondCounterHiRes();
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto afterRestore = juce::Time::getMillisecondCounterHiRes();
    ASSERT_NE (p.getCurrentProgram(), loud);

    // The host asks again and again, as one that restores a project and then sends its program.
    // The clock counts whole milliseconds: 2 ms either side.
    for (;;)
    {
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        p.setCurrentProgram (loud);
        const auto answered = juce::Time::getMillisecondCounterHiRes();

        if (p.getCurrentProgram() == loud)
        {
            EXPECT_GE (answered - beforeRestore, 998.0) << "a program change came through before the second was over";
            EXPECT_FLOAT_EQ (p.value ("level"), 12.0f);
            break;
        }

        EXPECT_FLOAT_EQ (p.value ("level"), -6.0f) << "an ignored program change changed the state";
        ASSERT_LT (asked - afterRestore, 1002.0) << "a program change " << (int) (asked - afterRestore)
                                                 << " ms after the restore was still ignored";
        juce::Thread::sleep (5);
    }
}
