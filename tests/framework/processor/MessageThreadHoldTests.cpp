// A processor made and deleted by a host's own thread. JUCE's VST3 wrapper on Linux runs a
// message loop of its own beside the host's thread, and the parameter state's timer and the
// processor's components run on it: while the processor is made or deleted there, the message
// thread must be held. The other wrappers run no such loop, and waiting for one never ends.
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

constexpr int deadlineMs = 30000;

bool messageThreadHeldHere()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

/** Whether the message thread was held by the thread that made the processor, while it was
    made, in its destructor and as its members went. */
struct Seen
{
    std::atomic<bool> made { false }, deleted { false }, memberDeleted { false };
};

class WitnessProcessor : public TestProcessor
{
public:
    static inline Seen* seen = nullptr;

    WitnessProcessor() { seen->made = messageThreadHeldHere(); }

    ~WitnessProcessor() override
    {
        holdMessageThreadWhileDeleted();
        seen->deleted = messageThreadHeldHere();
    }

private:
    struct Member
    {
        ~Member() { seen->memberDeleted = messageThreadHeldHere(); }
    } member;
};

/** Makes the wrapper's type the one a plug-in is made for, as JUCE's wrappers do, until it goes. */
class AsMadeBy
{
public:
    explicit AsMadeBy (Wrapper wrapper) : before (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    }

    ~AsMadeBy()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = before;
    }

private:
    const Wrapper before;
};

/** A message loop on a thread of its own, as JUCE's VST3 wrapper runs on Linux; the test's
    thread is the host's. */
class OwnMessageThread : public juce::Thread
{
public:
    OwnMessageThread() : juce::Thread ("Message loop")
    {
        startThread();
    }

    ~OwnMessageThread() override
    {
        stopThread (deadlineMs);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    bool isLooping() { return looping.wait (deadlineMs); }

    /** True once the loop has run a message posted now. */
    bool runsMessages()
    {
        auto ran = std::make_shared<juce::WaitableEvent>();
        juce::MessageManager::callAsync ([ran] { ran->signal(); });
        return ran->wait (deadlineMs);
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        looping.signal();

        while (! threadShouldExit())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    juce::WaitableEvent looping;
};
} // namespace

TEST (MessageThreadHold, AHostThreadBesideAMessageLoopMakesAndDeletesAVst3ProcessorWithTheLoopHeld)
{
    Seen seen;
    WitnessProcessor::seen = &seen;
    OwnMessageThread messageThread;
    ASSERT_TRUE (messageThread.isLooping()) << "the message loop never started";

    std::unique_ptr<juce::AudioProcessor> processor;
    {
        const AsMadeBy vst3 (juce::AudioProcessor::wrapperType_VST3);
        processor.reset (tarsik::createForHost<WitnessProcessor>());
    }
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_VST3);
    EXPECT_TRUE (seen.made) << "the processor was made while the message loop could run";
    EXPECT_TRUE (messageThread.runsMessages()) << "the message loop was still held once the processor was made";

    processor.reset();
    EXPECT_TRUE (seen.deleted) << "the processor's destructor ran while the message loop could run";
    EXPECT_TRUE (seen.memberDeleted) << "the processor's members went while the message loop could run";
    EXPECT_TRUE (messageThread.runsMessages()) << "the message loop was still held once the processor was deleted";
}

// No loop runs here: the test's thread is the message thread and waits for the host's thread.
class MessageThreadHoldWithoutALoop : public ::testing::TestWithParam<Wrapper>
{
};

TEST_P (MessageThreadHoldWithoutALoop, AHostThreadMakesAndDeletesTheProcessorWithoutWaitingForOne)
{
    Seen seen;
    WitnessProcessor::seen = &seen;
    const auto wrapper = GetParam();
    const AsMadeBy madeBy (wrapper);
    auto done = std::make_shared<juce::WaitableEvent>();

    std::thread host ([wrapper, done]
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper); // per thread
        delete tarsik::createForHost<WitnessProcessor>();
        done->signal();
    });

    if (! done->wait (deadlineMs))
    {
        host.detach(); // stuck waiting for the loop; the program ends with it
        FAIL() << "making and deleting the processor waited for a message loop that does not run";
    }

    host.join();
    EXPECT_FALSE (seen.made);
    EXPECT_FALSE (seen.deleted);
}

INSTANTIATE_TEST_SUITE_P (Wrappers, MessageThreadHoldWithoutALoop,
                          ::testing::Values (juce::AudioProcessor::wrapperType_Undefined,
                                             juce::AudioProcessor::wrapperType_VST,
                                             juce::AudioProcessor::wrapperType_AAX,
                                             juce::AudioProcessor::wrapperType_Standalone),
                          [] (const auto& info)
                          {
                              return juce::String (juce::AudioProcessor::getWrapperTypeDescription (info.param))
                                  .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  .toStdString();
                          });
