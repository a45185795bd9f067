#include "ZelAaxMessageLoop.h"

#include "AAX_UIThread.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace juce
{
    // JUCE's own Linux dispatcher (juce_linux_Messaging.cpp).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    class AaxMessageThread final : public juce::Thread
    {
    public:
        // At most 15 characters: Linux drops a longer thread name, and tools
        // (and the lifecycle tests) then cannot tell this thread apart.
        AaxMessageThread() : juce::Thread ("AAX messages") {}

        ~AaxMessageThread() override
        {
            stopLoop();
        }

        void startLoop()
        {
            startThread();
            started.wait (10000);
        }

        void stopLoop()
        {
            if (! isThreadRunning())
                return;

            signalThreadShouldExit();
            juce::MessageManager::callAsync ([] {}); // wakes the dispatcher so it sees the request
            stopThread (-1);
        }

        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            started.signal();

            while (! threadShouldExit())
                juce::dispatchNextMessageOnSystemQueue (false);
        }

    private:
        juce::WaitableEvent started;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AaxMessageThread)
    };

    struct MessageLoop
    {
        // Declared in this order: JUCE is initialised before the thread starts
        // and shut down after it has stopped.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        AaxMessageThread thread;
    };

    std::unique_ptr<MessageLoop> gMessageLoop;
    std::atomic<bool> gLoopRunning { false };

    void runOnMessageThread (AAX_UITask task, void* context)
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();

        if (! gLoopRunning.load() || manager == nullptr || manager->isThisTheMessageThread())
        {
            task (context);
            return;
        }

        struct Call { AAX_UITask task; void* context; } call { task, context };

        manager->callFunctionOnMessageThread ([] (void* data) -> void*
                                              {
                                                  auto* c = static_cast<Call*> (data);
                                                  c->task (c->context);
                                                  return nullptr;
                                              },
                                              &call);
    }
}

void ZelAaxStartMessageLoop()
{
    if (gMessageLoop != nullptr)
        return;

    gMessageLoop = std::make_unique<MessageLoop>();
    gMessageLoop->thread.startLoop();
    gLoopRunning = true;
    AAX_InstallUITaskRunner (runOnMessageThread);
}

void ZelAaxStopMessageLoop()
{
    if (gMessageLoop == nullptr)
        return;

    AAX_InstallUITaskRunner (nullptr);
    gLoopRunning = false;
    gMessageLoop->thread.stopLoop();

    // JUCE shuts down on the thread that releases the last initialiser.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    gMessageLoop.reset();
}
