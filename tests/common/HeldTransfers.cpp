/*
 * Replaces libcurl's curl_multi_perform, curl_multi_poll and curl_multi_info_read for the whole
 * process, passing each call on to libcurl's own function. Every call is counted per calling
 * thread, and each perform's CPU time is recorded. While a HeldTransfers lives, each thread that
 * returns from a perform is parked until that hold ends. All of this sits in one State under one
 * mutex, and the condition variable changed is signalled on every update so that the waiting
 * queries wake.
 */
#include "HeldTransfers.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace
{
// Shared by the replaced functions and by HeldTransfers; every field is read and written under
// mutex.
struct State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    // A parked thread waits for this to differ from the value it saw. A hold that begins again
    // right after one ends therefore cannot keep a thread that was already let go.
    unsigned generation = 0;   // raised when a hold ends
    int held = 0;
    pid_t latestHeld = 0;
    int polls = 0;
    std::map<pid_t, zeltest::TransferCalls> calls;
};

// Never destroyed: a let-go thread may still call in while the process exits.
State& state()
{
    static auto* s = new State;
    return *s;
}

// The kernel's thread id, the key of calls and the value of latestHeld.
pid_t thisThread() { return (pid_t) syscall (SYS_gettid); }

// CPU time of the calling thread alone, in ms: 1 s and 500000 ns give 1000.5.
double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

// libcurl's own function: the next one after this program's in the global
// scope, or, when only a module loaded libcurl (into its local scope), the
// one of the libcurl that is already loaded.
template <typename Function>
Function libcurls (const char* name)
{
    void* found = dlsym (RTLD_NEXT, name);
    if (found == nullptr)
        if (void* curl = dlopen ("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD))
            found = dlsym (curl, name);   // the reference is kept: libcurl stays loaded for the process anyway
    return reinterpret_cast<Function> (found);
}
}

// Exported from the test program (see tests/common/CMakeLists.txt), so that
// every library of the process binds to these instead of libcurl's.
extern "C" __attribute__ ((visibility ("default")))
CURLMcode curl_multi_perform (CURLM* multi, int* running)
{
    using Perform = CURLMcode (*) (CURLM*, int*);
    static const auto next = libcurls<Perform> ("curl_multi_perform");
    // Measured around the real call only, before taking the lock, so time spent waiting for the
    // mutex or in a hold is not counted.
    const auto cpuBefore = threadCpuMs();
    const auto result = next (multi, running);
    const auto cpuMs = threadCpuMs() - cpuBefore;

    auto& s = state();
    std::unique_lock<std::mutex> lock (s.mutex);
    auto& calls = s.calls[thisThread()];
    ++calls.performs;
    calls.longestPerformCpuMs = std::max (calls.longestPerformCpuMs, cpuMs);
    // The hold comes after the real perform has run, and its result is returned unchanged once the
    // hold ends.
    if (s.holding)
    {
        const auto generation = s.generation;
        ++s.held;
        s.latestHeld = thisThread();
        s.changed.notify_all();
        // The wait releases the mutex, so other threads and the destructor can still take it; the
        // destructor's ++generation lets every parked thread go.
        s.changed.wait (lock, [&] { return s.generation != generation; });
        --s.held;
    }
    return result;
}

extern "C" __attribute__ ((visibility ("default")))
CURLMcode curl_multi_poll (CURLM* multi, curl_waitfd extraFds[], unsigned int extraCount, int timeoutMs, int* ready)
{
    {
        // Counted before the real call, which may block for up to timeoutMs, so a waiter sees the
        // poll as soon as it begins.
        auto& s = state();
        const std::lock_guard<std::mutex> lock (s.mutex);
        ++s.polls;
        ++s.calls[thisThread()].polls;
        s.changed.notify_all();
    }
    using Poll = CURLMcode (*) (CURLM*, curl_waitfd[], unsigned int, int, int*);
    static const auto next = libcurls<Poll> ("curl_multi_poll");
    return next (multi, extraFds, extraCount, timeoutMs, ready);
}

extern "C" __attribute__ ((visibility ("default")))
CURLMsg* curl_multi_info_read (CURLM* multi, int* queued)
{
    {
        auto& s = state();
        const std::lock_guard<std::mutex> lock (s.mutex);
        auto& calls = s.calls[thisThread()];
        ++calls.endings;
        calls.latestEnding = std::chrono::steady_clock::now();
        s.changed.notify_all();
    }
    using InfoRead = CURLMsg* (*) (CURLM*, int*);
    static const auto next = libcurls<InfoRead> ("curl_multi_info_read");
    return next (multi, queued);
}

namespace zeltest
{
HeldTransfers::HeldTransfers()
{
    const std::lock_guard<std::mutex> lock (state().mutex);
    state().holding = true;
}

HeldTransfers::~HeldTransfers()
{
    auto& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    s.holding = false;
    ++s.generation;
    s.changed.notify_all();
}

bool HeldTransfers::waitForAHeldTransfer (int timeoutMs)
{
    auto& s = state();
    std::unique_lock<std::mutex> lock (s.mutex);
    // True once any thread is parked, including one parked before this call; false on time-out.
    return s.changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return s.held > 0; });
}

pid_t HeldTransfers::latestHeldThread()
{
    const std::lock_guard<std::mutex> lock (state().mutex);
    return state().latestHeld;
}

TransferCalls HeldTransfers::callsOf (pid_t thread)
{
    const std::lock_guard<std::mutex> lock (state().mutex);
    const auto found = state().calls.find (thread);
    // A thread that never called in gives zeroed counts.
    return found != state().calls.end() ? found->second : TransferCalls {};
}

int HeldTransfers::pollsOfEveryThread()
{
    const std::lock_guard<std::mutex> lock (state().mutex);
    return state().polls;
}

double HeldTransfers::longestPerformCpuMsOfEveryThread()
{
    const std::lock_guard<std::mutex> lock (state().mutex);
    double longest = 0;
    for (const auto& [thread, calls] : state().calls)
        longest = std::max (longest, calls.longestPerformCpuMs);
    return longest;
}
}
