/*
 * Counts the bytes each recv call returns and records every socket opened, keyed by kernel thread
 * id. It does this by defining recv and socket in the test program, which pass each call on to the
 * C library's. Both keep their records in one mutex-guarded State, and the query functions return
 * copies from it.
 */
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
    std::map<pid_t, std::vector<zeltest::OpenedSocket>> opened;
};

// Never destroyed: threads may still read while the process exits.
State& state()
{
    static auto* s = new State;
    return *s;
}
}

// Exported from the test program (see tests/common/CMakeLists.txt), so that
// every library of the process binds to these instead of the C library's.
extern "C" __attribute__ ((visibility ("default")))
ssize_t recv (int socket, void* buffer, size_t bytes, int flags)
{
    using Recv = ssize_t (*) (int, void*, size_t, int);
    // RTLD_NEXT finds the next definition after this one, the C library's; being static, it is
    // looked up once.
    static const auto next = reinterpret_cast<Recv> (dlsym (RTLD_NEXT, "recv"));
    const auto got = next (socket, buffer, bytes, flags);
    // Peeked bytes are read again later, so only consuming reads that gave bytes are counted.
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

extern "C" __attribute__ ((visibility ("default")))
int socket (int family, int type, int protocol) noexcept
{
    using Socket = int (*) (int, int, int);
    static const auto next = reinterpret_cast<Socket> (dlsym (RTLD_NEXT, "socket"));
    const auto number = next (family, type, protocol);
    if (number >= 0)
    {
        auto& s = state();
        const std::lock_guard<std::mutex> lock (s.mutex);
        // The flags are masked off, so that type compares equal to SOCK_STREAM or SOCK_DGRAM.
        s.opened[zeltest::currentThreadId()].push_back ({ number, family, type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC) });
    }
    return number;
}

namespace zeltest
{
std::vector<OpenedSocket> socketsOpenedBy (pid_t thread)
{
    auto& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    const auto found = s.opened.find (thread);
    return found != s.opened.end() ? found->second : std::vector<OpenedSocket> {};
}

pid_t currentThreadId()
{
    // The kernel's thread id, the key both maps are filed under.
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
