/*
 * A loopback HTTP server for the fuzz target that binds a kernel-chosen port and answers on a
 * detached thread, one connection at a time. serveNext arms it: the first connection after that
 * gets the armed reply and endless tail. Each later connection gets FIXED_REPLY, and its request
 * line is recorded for laterRequests. sentOnFirst waits for the first connection to finish and
 * returns how many bytes it was sent. One mutex guards all of this shared state.
 */
#include "ReplyServer.h"
#include "ReplyStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zelfuzz
{
namespace
{
// Used as the idle wait on each connection, and tripled as the wait in sentOnFirst.
constexpr int IO_WAIT_MS = 2000;   // a client that stops half-way is dropped, never waited on longer

[[noreturn]] void fail (const char* what)
{
    std::perror (what);
    std::abort();
}

zeltest::StreamLimits limits()
{
    zeltest::StreamLimits l;
    l.idleWait = std::chrono::milliseconds (IO_WAIT_MS);
    l.totalTime = std::chrono::minutes (10);
    l.maxRequestBytes = 64 * 1024;
    // Bounds the repeated tail, so a server that never stops still ends its reply.
    l.maxSentBytes = ReplyServer::MAX_ENDLESS_BYTES;
    return l;
}
}

ReplyServer::ReplyServer()
{
    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        fail ("fuzz: socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address's port is zero, so bind takes a free port, which getsockname then reads back.
    if (bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0
        || listen (listener, 16) != 0
        || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        fail ("fuzz: listening on 127.0.0.1");
    port = ntohs (address.sin_port);
    // The thread keeps this pointer, so the server object has to outlive it.
    std::thread ([this] { run(); }).detach();
}

void ReplyServer::serveNext (std::string_view reply, std::string_view tail)
{
    const std::lock_guard<std::mutex> l (lock);
    nextReply.assign (reply);
    nextTail.assign (tail);
    // The next connection counts as the first again, and the last run's results are dropped.
    firstServed = false;
    firstSent.reset();
    later.clear();
}

std::optional<size_t> ReplyServer::sentOnFirst()
{
    std::unique_lock<std::mutex> l (lock);
    // Gives nullopt if the first connection has not ended within six seconds.
    firstEnded.wait_for (l, std::chrono::milliseconds (3 * IO_WAIT_MS), [this] { return firstSent.has_value(); });
    return firstSent;
}

std::vector<std::string> ReplyServer::laterRequests()
{
    const std::lock_guard<std::mutex> l (lock);
    return later;
}

void ReplyServer::run()
{
    for (;;)
    {
        const auto connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
        {
            if (errno != EINTR && errno != ECONNABORTED)
                fail ("fuzz: accept");
            continue;
        }
        // Serving inline means a later connection waits in the backlog until this one closes.
        serve (connection);
        close (connection);
    }
}

void ReplyServer::serve (int connection)
{
    const auto stream = zeltest::plainStream (connection);
    // The whole request first: closing on unread bytes would reset the
    // connection under the reply.
    const auto request = zeltest::readRequest (*stream, limits());
    if (! request.has_value())
        return;   // gone before it asked: nothing to answer

    zeltest::ReplyPlan plan;
    bool first = false;
    {
        const std::lock_guard<std::mutex> l (lock);
        if (! firstServed)
        {
            firstServed = first = true;
            plan.head = nextReply;
            plan.tail = nextTail;
        }
        else
        {
            // Keeps the request line only, or the whole request when it has no CRLF.
            later.push_back (request->substr (0, request->find ("\r\n")));
            plan.head = FIXED_REPLY;
        }
    }

    // The client may stop reading at any point (a reply over a cap).
    const auto sent = zeltest::sendReply (*stream, plan, limits());
    if (first)
    {
        const std::lock_guard<std::mutex> l (lock);
        // Set only after sending ends, so the waiter in sentOnFirst sees the total.
        firstSent = (size_t) sent.bytes;
        firstEnded.notify_all();
    }
}
}
