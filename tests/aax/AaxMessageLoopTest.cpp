// JUCE's message loop of the AAX module, outside the module: while it runs,
// JUCE's messages and the library's window work are handled on its thread;
// when it stops, JUCE shuts down on the stopping thread, which has become
// JUCE's message thread by then (JUCE deletes its window system, desktop and
// other shut-down objects there, and they belong to the message thread).
#include "AAX_UIThread.h"
#include "ZelAaxMessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
    std::atomic<bool> gWitnessOnMessageThread { false };
    std::atomic<bool> gWitnessDeleted { false };
    std::thread::id gWitnessThread;

    // JUCE deletes every such object at its shut-down.
    struct ShutDownWitness : juce::DeletedAtShutdown
    {
        ~ShutDownWitness() override
        {
            const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            gWitnessOnMessageThread = manager != nullptr && manager->isThisTheMessageThread();
            gWitnessThread = std::this_thread::get_id();
            gWitnessDeleted = true;
        }
    };
}

TEST (AaxMessageLoop, RunsJucesMessagesOnItsThreadAndShutsJuceDownOnTheStoppingOne)
{
    ZelAaxStartMessageLoop();

    std::promise<std::thread::id> messageThread;
    juce::MessageManager::callAsync ([&] { messageThread.set_value (std::this_thread::get_id()); });
    auto ranOn = messageThread.get_future();
    ASSERT_EQ (ranOn.wait_for (std::chrono::seconds (30)), std::future_status::ready) << "the loop handles messages";
    const std::thread::id loopThread = ranOn.get();
    EXPECT_NE (loopThread, std::this_thread::get_id());

    std::thread::id taskThread;
    AAX_RunOnUIThread ([&] { taskThread = std::this_thread::get_id(); });
    EXPECT_EQ (taskThread, loopThread) << "window work runs on the loop's thread and is waited for";

    new ShutDownWitness();
    ZelAaxStopMessageLoop();

    ASSERT_TRUE (gWitnessDeleted) << "JUCE shut down when the loop stopped";
    EXPECT_EQ (gWitnessThread, std::this_thread::get_id());
    EXPECT_TRUE (gWitnessOnMessageThread) << "JUCE shut down on a thread that is not its message thread";

    std::thread::id afterStop;
    AAX_RunOnUIThread ([&] { afterStop = std::this_thread::get_id(); });
    EXPECT_EQ (afterStop, std::this_thread::get_id()) << "without the loop, window work runs on the calling thread";
}
