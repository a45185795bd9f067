#include "SocketReads.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace
{
struct State
{
    std::mutex mutex;
    std::map<pid_t, zeltest::SocketReads> reads;
};

// Never destroyed: threads may still read while the process exits.
State& state()
{
    static auto* s = new State;
    return *s;
}
}

// Exported from the test program (see tests/common/CMakeLists.txt), so that
// every library of the process binds to it instead of the C library's.
extern "C" __attribute__ ((visibility ("default")))
ssize_t recv (int socket, void* buffer, size_t bytes, int flags)
{
    using Recv = ssize_t (*) (int, void*, size_t, int);
    static const auto next = reinterpret_cast<Recv> (dlsym (RTLD_NEXT, "recv"));
    const auto got = next (socket, buffer, bytes, flags);
    if (got > 0 && (flags & MSG_PEEK) == 0)
    {
        auto& s = state();
        const std::lock_guard<std::mutex> lock (s.mutex);
        auto& reads = s.reads[zeltest::currentThreadId()];
        reads.bytes += (size_t) got;
        reads.reads += 1;
        reads.largest = std::max (reads.largest, (size_t) got);
    }
    return got;
}

namespace zeltest
{
pid_t currentThreadId()
{
    return (pid_t) syscall (SYS_gettid);
}

SocketReads SocketReads::of (pid_t thread)
{
    auto& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    const auto found = s.reads.find (thread);
    return found != s.reads.end() ? found->second : SocketReads {};
}
}
