#include "ReplyServer.h"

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
constexpr size_t MAX_REQUEST_BYTES = 64 * 1024;
constexpr int IO_WAIT_MS = 2000;   // a client that stops half-way is dropped, never waited on longer

[[noreturn]] void fail (const char* what)
{
    std::perror (what);
    std::abort();
}

bool waitFor (int socket, short events)
{
    pollfd p { socket, events, 0 };
    for (;;)
    {
        const auto ready = poll (&p, 1, IO_WAIT_MS);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

char lower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

// The Content-Length of a request head, 0 when it has none.
size_t contentLengthOf (const std::string& head)
{
    std::string lowered (head.size(), '\0');
    for (size_t i = 0; i < head.size(); ++i)
        lowered[i] = lower (head[i]);
    const auto at = lowered.find ("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    size_t length = 0;
    for (auto i = lowered.find_first_not_of (" \t", at + 17); i < lowered.size() && lowered[i] >= '0' && lowered[i] <= '9'; ++i)
        length = std::min (length * 10 + (size_t) (lowered[i] - '0'), MAX_REQUEST_BYTES);
    return length;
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
    if (bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0
        || listen (listener, 16) != 0
        || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        fail ("fuzz: listening on 127.0.0.1");
    port = ntohs (address.sin_port);
    std::thread ([this] { run(); }).detach();
}

void ReplyServer::serveNext (std::string_view reply, std::string_view tail)
{
    const std::lock_guard<std::mutex> l (lock);
    nextReply.assign (reply);
    nextTail.assign (tail);
    firstServed = false;
    firstSent.reset();
    later.clear();
}

std::optional<size_t> ReplyServer::sentOnFirst()
{
    std::unique_lock<std::mutex> l (lock);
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
        const auto connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
        {
            if (errno != EINTR && errno != ECONNABORTED)
                fail ("fuzz: accept");
            continue;
        }
        serve (connection);
        close (connection);
    }
}

void ReplyServer::serve (int connection)
{
    // The whole request first: closing on unread bytes would reset the
    // connection under the reply.
    std::string request;
    char buffer[4096];
    size_t wanted = SIZE_MAX;
    while (request.size() < wanted)
    {
        if (! waitFor (connection, POLLIN))
            return;
        const auto got = recv (connection, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;   // gone before it asked: nothing to answer
        request.append (buffer, (size_t) got);
        if (wanted == SIZE_MAX)
        {
            const auto headEnd = request.find ("\r\n\r\n");
            if (headEnd != std::string::npos)
                wanted = headEnd + 4 + contentLengthOf (request.substr (0, headEnd + 2));
            else if (request.size() > MAX_REQUEST_BYTES)
                return;
        }
    }

    std::string reply, tail;
    bool first = false;
    {
        const std::lock_guard<std::mutex> l (lock);
        if (! firstServed)
        {
            firstServed = first = true;
            reply = nextReply;
            tail = nextTail;
        }
        else
        {
            later.push_back (request.substr (0, request.find ("\r\n")));
            reply = FIXED_REPLY;
        }
    }

    const auto sent = sendReply (connection, reply, tail);
    if (first)
    {
        const std::lock_guard<std::mutex> l (lock);
        firstSent = sent;
        firstEnded.notify_all();
    }
}

size_t ReplyServer::sendReply (int connection, const std::string& reply, const std::string& tail)
{
    // The tail goes out in blocks of many copies, so that one that is
    // short still comes as fast as the client reads.
    std::string block;
    while (! tail.empty() && block.size() < 64 * 1024)
        block += tail;

    // The client may stop reading at any point (a reply over a cap).
    size_t sent = 0;
    const auto sendAll = [&] (const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            if (! waitFor (connection, POLLOUT))
                return false;
            const auto put = send (connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += (size_t) put;
            sent += (size_t) put;
        }
        return true;
    };

    if (! sendAll (reply))
        return sent;
    while (! block.empty() && sent < MAX_ENDLESS_BYTES)
        if (! sendAll (block))
            return sent;
    shutdown (connection, SHUT_WR);
    return sent;
}
}
