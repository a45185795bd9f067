/*
 * Stands in for libcurl's curl_multi_poll across the process. While the stalled flag is set, each
 * call counts itself in held, wakes waiters and blocks until the destructor clears the flag, then
 * passes through to libcurl's own function. waitForAHeldPoll waits on the same condition variable
 * until a call is held.
 */
#include "StalledPolls.h"

#include <curl/curl.h>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>

namespace
{
std::mutex mutex;
std::condition_variable changed;
bool stalled = false;
int held = 0;

using Poll = CURLMcode (*) (CURLM*, curl_waitfd[], unsigned int, int, int*);

Poll libcurlsPoll()
{
    // RTLD_NEXT skips this definition and finds the next one, libcurl's own; the static looks it
    // up only once.
    static const auto poll = reinterpret_cast<Poll> (dlsym (RTLD_NEXT, "curl_multi_poll"));
    return poll;
}
}

extern "C" CURLMcode curl_multi_poll (CURLM* multi, curl_waitfd extraFds[], unsigned int extraCount, int timeoutMs, int* ready)
{
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (stalled)
        {
            ++held;
            // Wakes waitForAHeldPoll, whose predicate now sees held above zero.
            changed.notify_all();
            changed.wait (lock, [] { return ! stalled; });
            --held;
        }
    }
    return libcurlsPoll() (multi, extraFds, extraCount, timeoutMs, ready);
}

namespace zeltest
{
StalledPolls::StalledPolls()
{
    const std::lock_guard<std::mutex> lock (mutex);
    stalled = true;
}

StalledPolls::~StalledPolls()
{
    const std::lock_guard<std::mutex> lock (mutex);
    stalled = false;
    changed.notify_all();
}

bool StalledPolls::waitForAHeldPoll (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [] { return held > 0; });
}
}
