// What the tests' hand-made servers do on one connection: read the request,
// then send a reply of the test's own bytes, at once, in drips, or for ever.
// Plain TCP and TLS (TlsTestServer.h) connections are served alike.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zeltest
{
// One accepted connection, its socket non-blocking.
class ServerStream
{
public:
    virtual ~ServerStream() = default;

    // Bytes sent or read (> 0), 0 when the socket cannot take or give any
    // now, < 0 when the connection has ended or failed.
    virtual long sendSome (const char* data, size_t bytes) = 0;
    virtual long receiveSome (char* data, size_t bytes) = 0;
    virtual bool hasBufferedInput() const { return false; }   // read past the socket already (TLS)
    virtual void endSending() = 0;                            // the client sees the reply end
    virtual unsigned long long bytesOnTheWire() const = 0;    // sent so far, TLS records whole

    int socket() const { return fd; }

protected:
    explicit ServerStream (int socket) : fd (socket) {}
    const int fd;
};

// A plain TCP connection; the stream does not close the socket.
std::unique_ptr<ServerStream> plainStream (int socket);

struct StreamLimits
{
    const std::atomic<bool>* stopping = nullptr;                 // set: give up at once
    std::chrono::milliseconds idleWait { 2000 };                 // the longest wait for the client to read or write
    std::chrono::milliseconds totalTime { 20000 };               // the longest time on one connection
    size_t maxRequestBytes = 64 * 1024;
    unsigned long long maxSentBytes = 4ull << 30;
};

// The request's head and Content-Length body, once whole; nothing when the
// client went, stopped sending or passed maxRequestBytes first.
std::optional<std::string> readRequest (ServerStream& stream, const StreamLimits& limits);

struct ReplyPlan
{
    std::string head;                    // sent once
    std::string tail;                    // then sent again and again, when not empty
    size_t pieceBytes = 0;               // 0: as much as the socket takes; else sent alone, each a TCP segment or TLS record
    std::chrono::microseconds pieceInterval { 0 };   // between two pieces
};

struct ReplySent
{
    unsigned long long bytes = 0;        // that the socket took
    bool clientWent = false;             // the client closed or reset before the reply ended
};

// Sends the plan's bytes while reading whatever the client sends meanwhile
// (an HTTP/2 client's frames, say), then ends sending. afterHead, when set,
// runs once the head is out, before the tail.
ReplySent sendReply (ServerStream& stream, const ReplyPlan& plan, const StreamLimits& limits,
                     const std::function<void()>& afterHead = {});

// Reads until the client closes, so that a reply that ended is not reset
// under it by unread bytes.
void awaitClose (ServerStream& stream, const StreamLimits& limits);
}
