// A listener that never accepts and never answers: connections complete into
// its queue, and what they send waits in the kernel's buffers until those are
// full. With its one-place queue taken first, it leaves every further
// connection in its handshake, as a host behind a firewall that drops
// packets does. Its connections get the smallest receive buffer and small
// segments, so that the buffers on both sides fill with a few dozen
// kilobytes (with full-sized segments the sender's alone grows to hold
// 1.7 MB). Header only, no JUCE.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace zeltest
{
class SilentListener
{
public:
    enum class Queue { open, full };

    // On a numeric address of either family ("127.0.0.1", "::1"), at a port
    // of its own or at the one given.
    explicit SilentListener (Queue queue, const std::string& address = "127.0.0.1", int wantedPort = 0)
    {
        sockaddr_storage where {};
        socklen_t length = 0;
        if (! toAddress (address, wantedPort, where, length))
            return;
        listener = socket (where.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int smallest = 1;   // the kernel raises it to its minimum
        const int smallSegments = 536;
        const int onlyThisFamily = 1;
        if (listener < 0 || setsockopt (listener, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof (smallest)) != 0
            || setsockopt (listener, IPPROTO_TCP, TCP_MAXSEG, &smallSegments, sizeof (smallSegments)) != 0
            || (where.ss_family == AF_INET6 && setsockopt (listener, IPPROTO_IPV6, IPV6_V6ONLY, &onlyThisFamily, sizeof (onlyThisFamily)) != 0)
            || bind (listener, reinterpret_cast<sockaddr*> (&where), length) != 0
            || listen (listener, queue == Queue::full ? 0 : 16) != 0
            || getsockname (listener, reinterpret_cast<sockaddr*> (&where), &length) != 0)
            return;
        port = ntohs (where.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*> (&where)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*> (&where)->sin_port);

        if (queue == Queue::full)
            for (int i = 0; i < 2; ++i)
                clients.push_back (connectWithoutWaiting (where, length));
    }

    ~SilentListener()
    {
        for (auto fd : clients)
            close (fd);
        if (listener >= 0)
            close (listener);
    }

    SilentListener (const SilentListener&) = delete;
    SilentListener& operator= (const SilentListener&) = delete;

    bool isListening() const { return port != 0; }
    int getPort() const { return port; }

    // True when a new connection stays in its handshake.
    bool holdsNewConnections() const
    {
        pollfd waiting { clients.back(), POLLOUT, 0 };
        return clients.size() == 2 && poll (&waiting, 1, 300) == 0;
    }

    std::string urlFor (const std::string& path) const { return "http://127.0.0.1:" + std::to_string (port) + path; }

private:
    static bool toAddress (const std::string& text, int port, sockaddr_storage& where, socklen_t& length)
    {
        auto* v4 = reinterpret_cast<sockaddr_in*> (&where);
        auto* v6 = reinterpret_cast<sockaddr_in6*> (&where);
        if (inet_pton (AF_INET, text.c_str(), &v4->sin_addr) == 1)
        {
            v4->sin_family = AF_INET;
            v4->sin_port = htons ((uint16_t) port);
            length = sizeof (sockaddr_in);
            return true;
        }
        if (inet_pton (AF_INET6, text.c_str(), &v6->sin6_addr) == 1)
        {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons ((uint16_t) port);
            length = sizeof (sockaddr_in6);
            return true;
        }
        return false;
    }

    static int connectWithoutWaiting (const sockaddr_storage& where, socklen_t length)
    {
        const auto fd = socket (where.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect (fd, reinterpret_cast<const sockaddr*> (&where), length);
        return fd;
    }

    int listener = -1;
    int port = 0;
    std::vector<int> clients;
};
}
