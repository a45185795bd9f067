// Whether a thread that a module let go has ended when the exit handlers
// that were registered before the let-go run: those of the libraries the
// thread runs in, OpenSSL's clean-up of its global state among them. For
// tests whose child process calls exit() while the let-go thread's transfer
// is held (HeldTransfers.h). Header only, no JUCE.
//
// Someone has to end the hold, and ending it too early lets the thread end
// by itself before the check, whether or not the exit waits for it. So it
// ends only once the exit waits, and three parties share a state:
//  - L, the handler endHoldOnceTheExitWaits registers after the let-go,
//    runs first at exit and marks the exit begun;
//  - the ender, a thread that it starts, then watches the exiting thread
//    and, as soon as that thread sleeps in a futex wait (something in the
//    exit waits), takes the state from "exiting" to "released" and ends the
//    hold;
//  - E, the handler checkAtExitThatTheThreadHasEnded registers before the
//    let-go, runs after every handler registered later. When it can take
//    the state from "exiting" to "checked", nothing between L and E waited,
//    and the thread is still held: it fails. Otherwise the thread must
//    have ended by then.
// The ender allocates nothing and takes no lock before it ends the hold, so
// it is never what the exiting thread waits for. E fails by printing why
// and ending the process with _exit(1).
#pragma once

#include "ThreadState.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

namespace zeltest
{
namespace letgoexit
{
enum State : int { armed, exiting, released, checked };

struct Shared
{
    std::atomic<int> state { armed };
    pid_t letGo = 0;          // the thread let go
    pid_t exitingThread = 0;  // the one that calls exit()
    std::function<void()> endHold;
    std::function<void()> afterCheck;
    std::chrono::steady_clock::time_point exitBegan;
};

// Never destroyed: the handlers run after static destructors registered later.
inline Shared& shared()
{
    static auto* s = new Shared;
    return *s;
}

[[noreturn]] inline void fail (const char* why)
{
    std::fprintf (stderr, "at exit: %s (thread %d)\n", why, (int) shared().letGo);
    std::fflush (stderr);
    _exit (1);
}

inline void markExitBegun()   // L
{
    shared().exitBegan = std::chrono::steady_clock::now();
    shared().state = exiting;
}

inline void checkTheThreadHasEnded()   // E
{
    auto& s = shared();
    int seen = exiting;
    if (s.state.compare_exchange_strong (seen, checked))
    {
        s.endHold();
        fail ("nothing in the exit waited for the let-go thread before the handlers registered earlier ran");
    }
    if (seen != released)
        fail ("the exit handlers did not run in the order they were registered");
    if (! threadHasEnded (s.letGo))
        fail ("the let-go thread still runs");

    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - s.exitBegan;
    std::printf ("the exit waited %.1f ms for the let-go thread\n", waited.count());
    std::fflush (stdout);
    if (s.afterCheck)
        s.afterCheck();
}

inline void napAMillisecond()
{
    const timespec ms { 0, 1000 * 1000 };
    nanosleep (&ms, nullptr);
}
}

// Registers E for the let-go thread (a kernel id). Call once its transfer is
// held, before the let-go: the libraries it runs in are set up by then, so E
// runs right before their exit handlers. endHold ends the hold; afterCheck,
// when given, runs once the check has passed (to stop what must not run into
// the handlers after it). Once per process.
inline void checkAtExitThatTheThreadHasEnded (pid_t letGo, std::function<void()> endHold, std::function<void()> afterCheck = {})
{
    auto& s = letgoexit::shared();
    s.letGo = letGo;
    s.endHold = std::move (endHold);
    s.afterCheck = std::move (afterCheck);
    std::atexit (letgoexit::checkTheThreadHasEnded);
}

// Registers L and starts the ender. Call after the let-go, on the thread that
// then calls exit(), right before it does.
inline void endHoldOnceTheExitWaits()
{
    auto& s = letgoexit::shared();
    s.exitingThread = (pid_t) syscall (SYS_gettid);
    std::atexit (letgoexit::markExitBegun);

    std::thread ([&s]
    {
        while (s.state == letgoexit::armed)
            letgoexit::napAMillisecond();

        while (s.state == letgoexit::exiting)
        {
            if (sleepsInAFutexWait (s.exitingThread))
            {
                int seen = letgoexit::exiting;
                if (s.state.compare_exchange_strong (seen, letgoexit::released))
                    s.endHold();
                return;
            }
            letgoexit::napAMillisecond();
        }
    }).detach();
}
}
