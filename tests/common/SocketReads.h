// What each thread has read from its sockets, counted where the bytes leave
// the kernel: for the tests of how far a transfer reads past its caps,
// whatever libcurl and OpenSSL make of the bytes afterwards. And which
// sockets each thread opened: for the tests of what a transfer does with the
// numbers of its connections once they are closed.
//
// A program that links the library zel_socket_reads (tests/common) replaces
// recv and socket for the whole process, also for the libraries it loads
// later, such as the libcurl of a plug-in module, and counts every read and
// records every socket of every thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace zeltest
{
struct SocketReads
{
    size_t bytes = 0;     // in all
    size_t reads = 0;     // calls that gave bytes
    size_t largest = 0;   // the most one call gave

    // What the thread (a kernel id) has read so far.
    static SocketReads of (pid_t thread);
};

struct OpenedSocket
{
    int number;
    int family;   // AF_INET, AF_INET6, ...
    int type;     // SOCK_STREAM, SOCK_DGRAM, ..., without the flags
};

// The sockets the thread (a kernel id) has opened so far, in order, whether
// they are still open or not.
std::vector<OpenedSocket> socketsOpenedBy (pid_t thread);

pid_t currentThreadId();
}
