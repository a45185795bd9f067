#include "LetGoThreads.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

namespace
{
struct LetGoThread
{
    std::thread thread;
    std::shared_ptr<juce::WaitableEvent> ended;
    std::chrono::steady_clock::time_point waitUntil;
};

struct LetGoRegister
{
    std::mutex lock;
    std::vector<LetGoThread> threads;   // guarded by lock
    bool exitHandlerPending = false;    // guarded by lock
};

// Never destroyed: threads may be handed over while the process exits.
LetGoRegister& letGoRegister()
{
    static auto* r = new LetGoRegister;
    return *r;
}

bool hasEnded (const LetGoThread& t) { return t.ended->wait (0); }

void joinLetGoThreadsAtExit()
{
    auto& r = letGoRegister();
    std::vector<LetGoThread> waiting;
    {
        // A thread handed over from here on registers the handler again.
        const std::lock_guard<std::mutex> l (r.lock);
        waiting.swap (r.threads);
        r.exitHandlerPending = false;
    }

    std::vector<LetGoThread> stillRunning;
    for (auto& t : waiting)
    {
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds> (t.waitUntil - std::chrono::steady_clock::now()).count();
        if (t.ended->wait ((int) std::clamp<milliseconds::rep> (left, 0, std::numeric_limits<int>::max())))
            t.thread.join();   // returns once the thread's thread-specific clean-up has run too
        else
            stillRunning.push_back (std::move (t));
    }

    // Kept, not destroyed: destroying a joinable std::thread ends the process.
    const std::lock_guard<std::mutex> l (r.lock);
    for (auto& t : stillRunning)
        r.threads.push_back (std::move (t));
}
}

namespace zel
{
void keepLetGoThread (std::thread thread, std::shared_ptr<juce::WaitableEvent> ended,
                      std::chrono::steady_clock::time_point waitUntil)
{
    auto& r = letGoRegister();
    const std::lock_guard<std::mutex> l (r.lock);

    // One that has signalled its end has nothing left to do but return.
    for (auto t = r.threads.begin(); t != r.threads.end();)
    {
        if (hasEnded (*t))
        {
            t->thread.join();
            t = r.threads.erase (t);
        }
        else
        {
            ++t;
        }
    }

    r.threads.push_back ({ std::move (thread), std::move (ended), waitUntil });

    // From inside the module this is __cxa_atexit with the module's handle:
    // it runs at exit before every handler registered earlier, OpenSSL's
    // included (curl set OpenSSL up before any transfer could be let go),
    // or at the module's dlclose if it is ever unmapped.
    if (! r.exitHandlerPending)
        r.exitHandlerPending = std::atexit (joinLetGoThreadsAtExit) == 0;
}
}
