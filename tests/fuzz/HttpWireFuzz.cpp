// The update check's reply as it comes off the wire: the input bytes are
// served once on 127.0.0.1 to the exchange (a POST to /pluginInit/), then
// again to the poster, which follows redirects; every later connection gets
// a fixed 200 reply and is recorded. The bytes after a first "<<repeat>>"
// in the input are sent again and again behind those before it, for as long
// as the client reads: a server that never stops.
//
// What must hold for any input: no sanitizer report; each transfer ends by
// its deadline; a redirect target handed out is strict UTF-8; the poster
// makes a follow-up request only for 301, 302, 303, 307 and 308 to a target
// whose scheme is http or https, as a GET after 301 to 303 and as the same
// POST after 307 and 308, judged by the reply of the poster's own exchange
// before it (a server that never stops can make the exchange's run and the
// poster's end differently); a complete reply has no header lines over their
// caps and the status of its final reply, as read from the input bytes
// without the product's code (ReplyLayout.h); and an exchange stops reading
// a server that never stops soon after its cap on what it receives.
//
// The poster's transfers go through the server as their proxy, so that no
// redirect target, whatever its host, reaches another address. Each exchange
// the poster makes is recorded on its way to the product's (the link wraps
// zel::performHttpExchange, see CMakeLists.txt), a follow-up that curl
// refuses before it connects included.
#include "HttpExchange.h"
#include "HttpPoster.h"
#include "UpdateReply.h"
#include "Utf8Text.h"
#include "FuzzCheck.h"
#include "ReplyLayout.h"
#include "ReplyServer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace
{
constexpr size_t HEADER_CAP = 16 * 1024;
constexpr size_t INTERIM_CAP = 16 * 1024;
constexpr size_t RECEIVED_CAP = 256 * 1024;
static_assert (zel::HTTP_EXCHANGE_MAX_HEADER_BYTES == HEADER_CAP && zel::HTTP_EXCHANGE_MAX_INTERIM_BYTES == INTERIM_CAP
                   && zel::HTTP_EXCHANGE_MAX_RECEIVED_BYTES == RECEIVED_CAP,
               "the caps are part of the contract, not the product's choice alone");
// What a server gets out before a client that stopped reading closes: the
// exchange's one read past its cap (1 KiB), and what the kernel holds for
// the two ends (the client's receive buffer grows to 32 MiB
// and the server's send buffer to 4 MiB, at most, on loopback here).
constexpr size_t SENT_PAST_RECEIVED_CAP = 48 << 20;
static_assert (RECEIVED_CAP + SENT_PAST_RECEIVED_CAP < zelfuzz::ReplyServer::MAX_ENDLESS_BYTES,
               "a server that never stops must be able to send past what an exchange may read");

constexpr std::string_view REPEAT_MARK = "<<repeat>>";

constexpr int EXCHANGE_DEADLINE_MS = 2000;
constexpr int CONNECT_TIMEOUT_MS = 1000;
// The work of a transfer is measured in the calling thread's CPU time, which
// must stay within the deadline; its wall time, which a busy machine stretches
// (by over 2 s at a load of 60 on 8 cores), only has to stay within a wide
// margin, below libFuzzer's own time-out for an input.
constexpr int LATE_MARGIN_MS = 5000;

const char* const PROXY_VARIABLES[] = { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                        "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" };

struct Wire
{
    Wire()
    {
        // The exchange speaks to the server directly, whatever the machine's proxy.
        for (const auto* name : PROXY_VARIABLES)
            unsetenv (name);
        url = "http://127.0.0.1:" + std::to_string (server.getPort()) + "/pluginInit/";
    }

    zelfuzz::ReplyServer server;
    std::string url;
};

// libcurl takes its proxy from the environment at each transfer.
struct ThroughTheServer
{
    explicit ThroughTheServer (const Wire& wire)
    {
        const auto proxy = "http://127.0.0.1:" + std::to_string (wire.server.getPort());
        for (const auto* name : { "http_proxy", "https_proxy", "all_proxy" })
            setenv (name, proxy.c_str(), 1);
    }

    ~ThroughTheServer()
    {
        for (const auto* name : { "http_proxy", "https_proxy", "all_proxy" })
            unsetenv (name);
    }
};

// Wall time and the calling thread's CPU time since a start.
struct Stopwatch
{
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }

    int wallMs() const
    {
        return (int) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - wallStart).count();
    }
    int cpuMs() const { return (int) (threadCpuMs() - cpuStart); }

    // Within the deadline in work, and within the margin past it in time.
    bool endedBy (int deadlineMs) const { return cpuMs() <= deadlineMs && wallMs() <= deadlineMs + LATE_MARGIN_MS; }

    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
    double cpuStart = threadCpuMs();
};

// One exchange as the poster asked for it and as it ended.
struct Hop
{
    zel::HttpExchange request;
    zel::HttpExchangeReply reply;
};

thread_local std::vector<Hop>* recordedHops = nullptr;

// Records the exchanges this thread makes while it lives.
struct RecordingHops
{
    explicit RecordingHops (std::vector<Hop>& hops) { recordedHops = &hops; }
    ~RecordingHops() { recordedHops = nullptr; }
};
}

// The product's exchange, and the wrapper that every call of it reaches.
zel::HttpExchangeReply realPerformHttpExchange (const zel::HttpExchange&, int, juce::uint32, size_t, const std::atomic<bool>&)
    __asm__ ("__real_" ZEL_WRAPPED_EXCHANGE);
zel::HttpExchangeReply recordedPerformHttpExchange (const zel::HttpExchange&, int, juce::uint32, size_t, const std::atomic<bool>&)
    __asm__ ("__wrap_" ZEL_WRAPPED_EXCHANGE);
static_assert (std::is_same_v<decltype (&realPerformHttpExchange), decltype (&zel::performHttpExchange)>,
               "the wrapper takes the place of the product's exchange");

zel::HttpExchangeReply recordedPerformHttpExchange (const zel::HttpExchange& request, int connectTimeoutMs,
                                                    juce::uint32 deadlineMs, size_t maxBodyBytes,
                                                    const std::atomic<bool>& cancelled)
{
    auto reply = realPerformHttpExchange (request, connectTimeoutMs, deadlineMs, maxBodyBytes, cancelled);
    if (recordedHops != nullptr)
        recordedHops->push_back ({ request, reply });
    return reply;
}

namespace
{
bool isStrictText (const juce::String& text)
{
    return zel::isStrictUtf8 ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

bool isFollowedStatus (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void checkWithin (size_t bytes, size_t cap, const char* property)
{
    if (bytes > cap)
        std::fprintf (stderr, "fuzz: %zu bytes against a cap of %zu\n", bytes, cap);
    zelfuzz::check (bytes <= cap, property);
}

// What a server of the input sends: the bytes before the mark once, then
// those after it again and again.
struct Served
{
    explicit Served (std::string_view input)
    {
        const auto mark = input.find (REPEAT_MARK);
        head = input.substr (0, mark);
        if (mark != std::string_view::npos)
            tail = input.substr (mark + REPEAT_MARK.size());
    }

    // The stream as far as an exchange may read it.
    std::string stream() const
    {
        std::string bytes (head);
        while (! tail.empty() && bytes.size() < RECEIVED_CAP + (100 << 10))
            bytes += tail;
        return bytes;
    }

    std::string_view head, tail;
};

void checkCaps (const zel::HttpExchangeReply& reply, const zelfuzz::ReplyLayout& layout)
{
    checkWithin (layout.firstLineBytes, HEADER_CAP, "a complete reply's status line is within its cap");
    checkWithin (layout.firstHeaderBytes, HEADER_CAP, "a complete reply's header lines are within their cap");
    if (! layout.plain)
        return;
    checkWithin (layout.interimBytes, INTERIM_CAP, "a complete reply's interim replies are within their cap");
    checkWithin (layout.finalStatusBytes, HEADER_CAP, "a complete reply's final status line is within its cap");
    checkWithin (layout.finalHeaderBytes, HEADER_CAP, "a complete reply's final header lines and trailers are within their cap");
    if (reply.statusCode != layout.finalStatus)
        std::fprintf (stderr, "fuzz: status %d where the final reply has %d\n", reply.statusCode, layout.finalStatus);
    zelfuzz::check (reply.statusCode == layout.finalStatus, "a complete reply's status is its final reply's");
}

zel::HttpExchangeReply exchangeOnce (Wire& wire, const Served& served)
{
    zel::HttpExchange request;
    request.method = "POST";
    request.url = wire.url;
    request.headers.set ("Content-Type", "application/json");
    const std::string body = "{\"product\":\"zel\"}";
    request.body.append (body.data(), body.size());

    static const std::atomic<bool> neverCancelled { false };
    wire.server.serveNext (served.head, served.tail);
    const Stopwatch stopwatch;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) EXCHANGE_DEADLINE_MS;
    auto reply = zel::performHttpExchange (request, CONNECT_TIMEOUT_MS, deadline, (size_t) zel::UPDATE_REPLY_MAX_BYTES, neverCancelled);
    zelfuzz::check (stopwatch.endedBy (EXCHANGE_DEADLINE_MS), "an exchange ends by its deadline");
    zelfuzz::check (wire.server.laterRequests().empty(), "an exchange makes one connection");
    if (! served.tail.empty())
    {
        const auto sent = wire.server.sentOnFirst();
        zelfuzz::check (sent.has_value(), "a server that never stops sees its client go");
        checkWithin (*sent, RECEIVED_CAP + SENT_PAST_RECEIVED_CAP, "an exchange stops reading soon after its cap on what it receives");
    }
    return reply;
}

void checkRedirect (const zel::HttpExchangeReply& reply)
{
    if (reply.redirectUrl.isEmpty())
        return;
    zelfuzz::check (isStrictText (reply.redirectUrl), "a redirect target handed out is strict UTF-8");
    zelfuzz::check (! reply.redirectRefused, "a redirect target is either handed out or refused");
    zelfuzz::check (reply.outcome == zel::HttpExchangeReply::Outcome::complete && reply.statusCode >= 300
                        && reply.statusCode <= 399,
                    "only a complete 3xx reply has a redirect target");
}

void checkFollowUps (Wire& wire, const Served& served)
{
    HttpRequest request { juce::URL (juce::String (wire.url)) };
    request.method = "POST";
    request.headers.set ("Content-Type", "application/json");
    request.body.setProperty ("product", "zel");
    HttpResponse response;
    std::vector<Hop> hops;

    wire.server.serveNext (served.head, served.tail);
    const Stopwatch stopwatch;
    {
        const ThroughTheServer proxy (wire);
        const RecordingHops recording (hops);
        HttpPoster::performRequest (request, response);
    }
    zelfuzz::check (stopwatch.endedBy (HttpPoster::POSTER_TRANSFER_DEADLINE_MS), "a poster's transfer ends by its deadline");
    zelfuzz::check (! hops.empty(), "the poster's exchanges are recorded");
    for (const auto& hop : hops)
        checkRedirect (hop.reply);

    // Connections after the first are the follow-ups' own; one that fails
    // before it connects, or is cut by the deadline, leaves none.
    const auto later = wire.server.laterRequests();
    if (hops.size() == 1)
    {
        zelfuzz::check (later.empty(), "an exchange makes one connection");
        return;
    }

    // The poster follows only what its own reply before the follow-up allows.
    const auto& before = hops[0];
    const auto& followUp = hops[1].request;
    const auto status = before.reply.statusCode;
    const auto& target = followUp.url;
    const auto line = later.empty() ? std::string() : later.front();
    const auto check = [&] (bool holds, const char* property)
    {
        if (! holds)
            std::fprintf (stderr, "fuzz: followed with %s \"%s\" (request line \"%s\") after status %d to \"%s\"\n",
                          followUp.method.toRawUTF8(), target.toRawUTF8(), line.c_str(), status,
                          before.reply.redirectUrl.toRawUTF8());
        zelfuzz::check (holds, property);
    };
    check (before.reply.outcome == zel::HttpExchangeReply::Outcome::complete, "a redirect is followed only after a complete reply");
    check (isFollowedStatus (status), "a redirect is followed only after 301, 302, 303, 307 or 308");
    check (target == before.reply.redirectUrl, "a redirect is followed to the target its reply handed out");
    check (isStrictText (target), "a redirect is followed only to a strict UTF-8 target");
    const auto scheme = target.upToFirstOccurrenceOf (":", false, false);
    check (target.containsChar (':') && (scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https")),
           "a redirect is followed only to an http or https target");
    check (hops.size() == 2 && later.size() <= 1, "a redirect to a plain 200 reply is followed once");

    const auto* const property = "a 307 or 308 repeats the POST, a 301, 302 or 303 turns it into a GET";
    const bool sameRequest = status == 307 || status == 308;
    if (sameRequest)
        check (followUp.method == "POST" && followUp.body == before.request.body, property);
    else
        check (followUp.method == "GET" && followUp.body.isEmpty(), property);
    // What went out on the wire, unless it is the tunnel of an https target
    // (the request itself goes inside it).
    if (! line.empty() && line.rfind ("CONNECT ", 0) != 0)
        check (line.rfind (sameRequest ? "POST " : "GET ", 0) == 0, property);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& wire = *new Wire;   // its server thread runs until the process ends
    const Served served (std::string_view (reinterpret_cast<const char*> (data), size));

    const auto reply = exchangeOnce (wire, served);
    checkRedirect (reply);
    if (reply.outcome == zel::HttpExchangeReply::Outcome::complete)
        checkCaps (reply, zelfuzz::readReplyLayout (served.stream()));

    checkFollowUps (wire, served);
    return 0;
}
