#include "EndlessReplyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace
{
constexpr int HIGH_DESCRIPTORS = 512;

zeltest::StreamLimits limitsOf (const std::atomic<bool>& stopping)
{
    zeltest::StreamLimits limits;
    limits.stopping = &stopping;
    limits.totalTime = std::chrono::seconds (20);
    limits.idleWait = std::chrono::seconds (20);
    limits.maxSentBytes = 4ull << 30;
    return limits;
}
}

EndlessReplyServer::EndlessReplyServer (std::string head, std::string tail)
    : EndlessReplyServer (Options { zeltest::ReplyPlan { std::move (head), std::move (tail) } })
{
}

EndlessReplyServer::EndlessReplyServer (Options o) : options (std::move (o))
{
    // Not in a transfer's thread, whose CPU a test may measure: libcurl
    // asks for the certificates when it first loads its CA bundle.
    if (options.tls)
        zeltest::makeTlsIdentity();
    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons ((uint16_t) options.port);
    socklen_t length = sizeof address;
    if (listener < 0 || bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0
        || listen (listener, 8) != 0 || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        if (listener >= 0)
            close (listener);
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
    return std::string (options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string (port) + "/pluginInit/";
}

bool EndlessReplyServer::waitForServed (Served& result, int timeoutMs)
{
    std::unique_lock<std::mutex> l (lock);
    if (! ended.wait_for (l, std::chrono::milliseconds (timeoutMs), [this] { return served.size() > taken; }))
        return false;
    result = served[taken++];
    return true;
}

void EndlessReplyServer::run()
{
    // OpenSSL writes to its socket without MSG_NOSIGNAL: a client that has
    // gone must end the write with EPIPE, not the test program with SIGPIPE.
    sigset_t brokenPipe;
    sigemptyset (&brokenPipe);
    sigaddset (&brokenPipe, SIGPIPE);
    pthread_sigmask (SIG_BLOCK, &brokenPipe, nullptr);

    while (! stopping)
    {
        pollfd p { listener, POLLIN, 0 };
        if (poll (&p, 1, 50) <= 0)
            continue;
        const auto accepted = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0)
            continue;
        // Far above the numbers a client in this process frees, so that a
        // test may take a freed number for a file of its own (FileAtANumber.h).
        const auto connection = fcntl (accepted, F_DUPFD_CLOEXEC, HIGH_DESCRIPTORS);
        close (accepted);
        if (connection < 0)
            continue;
        serve (connection);
        close (connection);
    }
}

void EndlessReplyServer::serve (int connection)
{
    const auto limits = limitsOf (stopping);
    Served result;
    auto stream = options.tls ? zeltest::tlsStream (connection, options.tlsOptions, limits, result.handshake)
                              : zeltest::plainStream (connection);
    // The whole request first: closing on unread bytes would reset the
    // connection under the reply.
    if (stream != nullptr && (! options.waitForRequest || zeltest::readRequest (*stream, limits).has_value()))
    {
        if (options.tls)
            result.postHandshakeMessages = zeltest::floodPostHandshake (*stream, options.tlsOptions, limits);
        zeltest::sendReply (*stream, options.reply, limits, options.afterHead);
        zeltest::awaitClose (*stream, limits);
    }
    if (stream != nullptr)
        result.sent = stream->bytesOnTheWire();

    const std::lock_guard<std::mutex> l (lock);
    served.push_back (result);
    ended.notify_all();
}
