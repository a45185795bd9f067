/*
 * Carries out the tests' reply plans over a ServerStream, so that the same loops serve plain TCP
 * and TLS. A caller reads the request with readRequest, sends with sendReply, then may call
 * awaitClose. Each waits in slices of STOP_CHECK, so that a set stopping flag is seen within about
 * 50 ms. Every loop is also bounded by its StreamLimits.
 */
#include "ReplyStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace zeltest
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto STOP_CHECK = std::chrono::milliseconds (50);   // how soon a wait sees that it should stop
// For example, a 10-byte tail is repeated 6554 times into one 65,540-byte block, so that each send
// offers the socket many copies at once.
constexpr size_t BLOCK_BYTES = 64 * 1024;                     // a short tail goes out in blocks of many copies

class PlainStream : public ServerStream
{
public:
    explicit PlainStream (int socket) : ServerStream (socket) {}

    long sendSome (const char* data, size_t bytes) override
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
        // MSG_DONTWAIT makes a full socket give 0, so that the caller can wait and drain input.
        const auto put = send (fd, data, bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
        sent += (unsigned long long) put;
        return (long) put;
    }

    long receiveSome (char* data, size_t bytes) override
    {
        const auto got = recv (fd, data, bytes, MSG_DONTWAIT);
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
        // recv gives 0 when the client has closed its side, which is reported as the end of the
        // stream.
        return got == 0 ? -1 : (long) got;
    }

    void endSending() override { shutdown (fd, SHUT_WR); }
    unsigned long long bytesOnTheWire() const override { return sent; }

private:
    unsigned long long sent = 0;
};

bool stopped (const StreamLimits& limits)
{
    return limits.stopping != nullptr && limits.stopping->load();
}

// Waits a short while for the socket; false when nothing happened.
bool waitFor (const ServerStream& stream, short events)
{
    // Bytes the stream already holds (TLS) would not wake poll, so they count as ready before the
    // socket is polled.
    if ((events & POLLIN) != 0 && stream.hasBufferedInput())
        return true;
    pollfd p { stream.socket(), events, 0 };
    return poll (&p, 1, (int) STOP_CHECK.count()) > 0;
}

// The Content-Length of a request head, 0 when it has none.
size_t contentLengthOf (std::string head, size_t atMost)
{
    for (auto& c : head)
        c = (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
    // Matching only after a CR LF keeps the request line from matching. The head was lowercased
    // above, so the name is found in any case.
    const auto at = head.find ("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    size_t length = 0;
    for (auto i = head.find_first_not_of (" \t", at + 17); i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i)
        length = std::min (length * 10 + (size_t) (head[i] - '0'), atMost);
    return length;
}

// Sleeps rather than spins, even for microseconds: a thread that sleeps
// gets a core back at once when it wakes, also on a busy machine, where one
// that spins waits its turn behind every busy loop.
void pauseUntil (Clock::time_point when)
{
    std::this_thread::sleep_until (when);
}
}

std::unique_ptr<ServerStream> plainStream (int socket)
{
    return std::make_unique<PlainStream> (socket);
}

std::optional<std::string> readRequest (ServerStream& stream, const StreamLimits& limits)
{
    std::string request;
    char buffer[4096];
    // SIZE_MAX until the blank line arrives. Then it is the head, its blank line and the body:
    // with the blank line at offset 60 and Content-Length 5, wanted is 60 + 4 + 5 = 69.
    size_t wanted = SIZE_MAX;
    auto lastHeard = Clock::now();
    while (request.size() < wanted)
    {
        if (stopped (limits) || request.size() > limits.maxRequestBytes || Clock::now() - lastHeard > limits.idleWait)
            return std::nullopt;
        if (! waitFor (stream, POLLIN))
            continue;
        const auto got = stream.receiveSome (buffer, sizeof buffer);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            continue;
        lastHeard = Clock::now();
        request.append (buffer, (size_t) got);
        const auto headEnd = request.find ("\r\n\r\n");
        if (wanted == SIZE_MAX && headEnd != std::string::npos)
            wanted = headEnd + 4 + contentLengthOf (request.substr (0, headEnd + 2), limits.maxRequestBytes);
    }
    return request;
}

ReplySent sendReply (ServerStream& stream, const ReplyPlan& plan, const StreamLimits& limits,
                     const std::function<void()>& afterHead)
{
    const auto start = Clock::now();
    ReplySent sent;
    bool inputEnded = false;
    char discard[4096];

    // Reads what the client sends while the reply goes out: a client that
    // writes (HTTP/2's acknowledgements, say) must not block on a full socket.
    const auto drainInput = [&]
    {
        while (! inputEnded)
        {
            pollfd p { stream.socket(), POLLIN, 0 };
            if (! stream.hasBufferedInput() && poll (&p, 1, 0) <= 0)
                return;
            const auto got = stream.receiveSome (discard, sizeof discard);
            // A client side that has ended stays readable, so it is neither read nor polled again.
            if (got < 0)
                inputEnded = true;
            if (got <= 0)
                return;
        }
    };

    const auto sendAll = [&] (const char* data, size_t bytes)
    {
        auto lastSent = Clock::now();
        for (size_t done = 0; done < bytes;)
        {
            if (stopped (limits) || sent.bytes >= limits.maxSentBytes || Clock::now() - start > limits.totalTime
                || Clock::now() - lastSent > limits.idleWait)
                return false;
            drainInput();
            const auto put = stream.sendSome (data + done, bytes - done);
            if (put < 0)
            {
                sent.clientWent = true;
                return false;
            }
            if (put == 0)
            {
                // POLLIN also ends the wait, so that a client blocked on its own writes is drained
                // before it stops reading.
                waitFor (stream, inputEnded ? POLLOUT : (short) (POLLOUT | POLLIN));
                continue;
            }
            done += (size_t) put;
            sent.bytes += (unsigned long long) put;
            lastSent = Clock::now();
        }
        return true;
    };

    // Returns true so that it can sit between the sends in one condition: it runs only once the
    // head went out whole.
    const auto afterTheHead = [&]
    {
        if (afterHead)
            afterHead();
        return true;
    };

    if (plan.pieceBytes == 0)
    {
        std::string block;
        while (! plan.tail.empty() && block.size() < BLOCK_BYTES)
            block += plan.tail;
        if (sendAll (plan.head.data(), plan.head.size()) && afterTheHead())
            while (! block.empty() && sendAll (block.data(), block.size()))
                ;
    }
    else
    {
        // Each piece in a segment of its own, and the pauses between pieces
        // as short as asked: the kernel would round a sleep up by 50 us.
        const int noDelay = 1;
        // Without TCP_NODELAY, Nagle's algorithm would hold a small piece back and merge it with
        // the next.
        setsockopt (stream.socket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        prctl (PR_SET_TIMERSLACK, 1UL);
        auto next = Clock::now();
        const auto sendPieces = [&] (const std::string& bytes)
        {
            for (size_t at = 0; at < bytes.size(); at += plan.pieceBytes)
            {
                pauseUntil (next);
                if (! sendAll (bytes.data() + at, std::min (plan.pieceBytes, bytes.size() - at)))
                    return false;
                // The interval counts from when the socket took a piece, and the first piece goes
                // at once: a 40-byte head with pieceBytes 16 goes out as 16, 16 and 8 bytes.
                next = Clock::now() + plan.pieceInterval;
            }
            return true;
        };
        if (sendPieces (plan.head) && afterTheHead())
            while (! plan.tail.empty() && sendPieces (plan.tail))
                ;
    }

    if (! sent.clientWent)
        stream.endSending();
    return sent;
}

void awaitClose (ServerStream& stream, const StreamLimits& limits)
{
    const auto start = Clock::now();
    char buffer[4096];
    // Here idleWait counts from the start, not from the last read. It returns early once the
    // client closes or a read fails.
    while (! stopped (limits) && Clock::now() - start < limits.idleWait)
        if (waitFor (stream, POLLIN) && stream.receiveSome (buffer, sizeof buffer) < 0)
            return;
}
}
