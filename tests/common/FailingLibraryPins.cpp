#include "FailingLibraryPins.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
struct State
{
    std::mutex mutex;
    std::condition_variable failed;
    bool failing = false;
    int failures = 0;
};

// Never destroyed: another thread may still call in while the process exits.
State& state()
{
    static auto* s = new State;
    return *s;
}
}

// Exported from the test program (see tests/common/CMakeLists.txt), so that
// every library of the process binds to it instead of the C library's.
extern "C" __attribute__ ((visibility ("default")))
int dladdr1 (const void* address, Dl_info* info, void** extra, int flags)
{
    {
        auto& s = state();
        const std::lock_guard<std::mutex> lock (s.mutex);
        if (s.failing)
        {
            ++s.failures;
            s.failed.notify_all();
            return 0;
        }
    }
    using Find = int (*) (const void*, Dl_info*, void**, int);
    static const auto next = reinterpret_cast<Find> (dlsym (RTLD_NEXT, "dladdr1"));
    return next (address, info, extra, flags);
}

namespace zeltest
{
FailingLibraryPins::FailingLibraryPins()
{
    auto& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    s.failing = true;
    s.failures = 0;
}

FailingLibraryPins::~FailingLibraryPins()
{
    auto& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    s.failing = false;
}

bool FailingLibraryPins::waitForAFailedPin (int timeoutMs) const
{
    auto& s = state();
    std::unique_lock<std::mutex> lock (s.mutex);
    return s.failed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return s.failures > 0; });
}
}
