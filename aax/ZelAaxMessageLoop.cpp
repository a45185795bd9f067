#include "ZelAaxMessageLoop.h"

#include "AAX_UIThread.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace juce
{
    // JUCE's own Linux dispatcher (juce_linux_Messaging.cpp).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // A thread of our own rather than a juce::Thread: JUCE's threads are
    // detached and still run a few instructions of this module after
    // stopThread returns, while a joined one has left it when shut-down
    // returns and the host may unload the module.
    class AaxMessageThread final
    {
    public:
        AaxMessageThread() = default;

        ~AaxMessageThread()
        {
            stopLoop();
        }

        bool startLoop()
        {
            try
            {
                thread = std::thread ([this] { run(); });
            }
            catch (const std::system_error&)
            {
                return false;
            }
            started.wait (-1);
            return true;
        }

        void stopLoop()
        {
            if (! thread.joinable())
                return;

            shouldExit = true;
            juce::MessageManager::callAsync ([] {}); // wakes the dispatcher so it sees the request
            thread.join();
        }

    private:
        void run()
        {
            // At most 15 characters: Linux drops a longer thread name, and
            // tools (and the lifecycle tests) then cannot tell this thread apart.
            juce::Thread::setCurrentThreadName ("AAX messages");
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            started.signal();

            while (! shouldExit)
                juce::dispatchNextMessageOnSystemQueue (false);
        }

        std::thread thread;
        std::atomic<bool> shouldExit { false };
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
    if (! gMessageLoop->thread.startLoop())
        return;   // no thread: every task runs on the calling thread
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
