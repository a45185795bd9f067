#include "EndlessReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace
{
constexpr int WAIT_MS = 50;                               // how soon the server sees it should stop
// Checked before each send, so one send can go past this by at most the rest of the string it is
// sending.
constexpr unsigned long long MAX_SENT = 4ull << 30;       // per connection
constexpr auto MAX_CONNECTION_TIME = std::chrono::seconds (20);

// Caps both the bytes read of a request and any Content-Length parsed from it.
constexpr size_t MAX_REQUEST_BYTES = 64 * 1024;

// The Content-Length of a request head, 0 when it has none.
size_t contentLengthOf (std::string head)
{
    // The head is lowercased in this copy so that the header name matches in any case.
    for (auto& c : head)
        c = (char) std::tolower ((unsigned char) c);
    const auto at = head.find ("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    size_t length = 0;
    // 17 is the length of the searched text, so parsing starts after the colon. When only blanks
    // follow, npos fails the bound and 0 is returned.
    for (auto i = head.find_first_not_of (" \t", at + 17); i < head.size() && std::isdigit ((unsigned char) head[i]); ++i)
        length = std::min (length * 10 + (size_t) (head[i] - '0'), MAX_REQUEST_BYTES);
    return length;
}

bool waitFor (int socket, short events)
{
    pollfd p { socket, events, 0 };
    // A timeout or a poll error both give false, so callers loop and check stopping again.
    return poll (&p, 1, WAIT_MS) > 0;
}
}

EndlessReplyServer::EndlessReplyServer (std::string h, std::string t) : head (std::move (h)), tail (std::move (t))
{
    // Binding port 0 lets the kernel pick a free port, which getsockname then reads back.
    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0
        || listen (listener, 8) != 0 || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        if (listener >= 0)
            close (listener);
        // With -1, isListening reports false and no thread is started.
        listener = -1;
        return;
    }
    port = ntohs (address.sin_port);
    thread = std::thread ([this] { run(); });
}

EndlessReplyServer::~EndlessReplyServer()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        close (listener);
}

std::string EndlessReplyServer::url() const
{
    return "http://127.0.0.1:" + std::to_string (port) + "/pluginInit/";
}

void EndlessReplyServer::run()
{
    while (! stopping)
    {
        if (! waitFor (listener, POLLIN))
            continue;
        const auto connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve (connection);
        close (connection);
    }
}

void EndlessReplyServer::serve (int connection)
{
    // The whole request first: closing on unread bytes would reset the
    // connection under the reply.
    std::string request;
    char buffer[4096];
    // Stays SIZE_MAX until the blank line ending the head has arrived.
    size_t wanted = SIZE_MAX;
    while (request.size() < wanted)
    {
        if (stopping || request.size() > MAX_REQUEST_BYTES)
            return;
        if (! waitFor (connection, POLLIN))
            continue;
        const auto got = recv (connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append (buffer, (size_t) got);
        const auto headEnd = request.find ("\r\n\r\n");
        if (wanted == SIZE_MAX && headEnd != std::string::npos)
            wanted = headEnd + 4 + contentLengthOf (request.substr (0, headEnd + 2));
    }

    const auto start = std::chrono::steady_clock::now();
    unsigned long long sent = 0;
    const auto sendAll = [&] (const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            // start is taken after the request has been read, so the 20 s limit covers only the
            // reply and the drain.
            if (stopping || sent >= MAX_SENT || std::chrono::steady_clock::now() - start > MAX_CONNECTION_TIME)
                return false;
            if (! waitFor (connection, POLLOUT))
                continue;
            const auto put = send (connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;   // the client has gone
            done += (size_t) put;
            sent += (unsigned long long) put;
        }
        return true;
    };

    if (sendAll (head))
        while (! tail.empty() && sendAll (tail))
            ;

    // A reply that ended is read to its end before the connection closes.
    shutdown (connection, SHUT_WR);
    // Ends once the client closes or fails (recv returns 0 or less), once stopping is set, or
    // after 20 s.
    while (! stopping && std::chrono::steady_clock::now() - start < MAX_CONNECTION_TIME)
        if (waitFor (connection, POLLIN) && recv (connection, buffer, sizeof buffer, 0) <= 0)
            return;
}
