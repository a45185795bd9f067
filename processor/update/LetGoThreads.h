#pragma once

#include <juce_core/juce_core.h>
#include <chrono>
#include <memory>
#include <thread>

/*  Threads this module let go, kept so that the process's exit waits for
    them. A thread let go (see HttpPoster::stopPoster) may still run the
    module's code, libcurl's and OpenSSL's when the host calls exit(), which
    then runs the exit handlers of every library, OpenSSL's clean-up of its
    global state among them, and the module's static destructors: all of
    that under the running thread, which crashes the host on its way out.

    So such a thread is handed over here instead of being detached. The first
    one handed over registers an exit handler; registered after everything
    the thread relies on was set up, it runs before all of that is taken
    down. It waits for each thread until that thread's bound and joins it,
    so that the thread's thread-specific clean-up (OpenSSL's per-thread
    state) has run as well; a thread still running at its bound is left.
    Were the module unloaded, the handler would run at its dlclose instead.
    Nothing here slows a host that never exits through exit().
    Threads that ended by themselves are joined the next time one is handed
    over, so that a long-running host does not collect them. */
namespace zel
{
// Takes thread over. ended is signalled, and stays so, once the thread has
// left its function; the exit waits for it until waitUntil at most.
void keepLetGoThread (std::thread thread, std::shared_ptr<juce::WaitableEvent> ended,
                      std::chrono::steady_clock::time_point waitUntil);
}
