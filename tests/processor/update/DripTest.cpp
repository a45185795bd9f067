// A server that sends its reply in drips, each byte in a segment or a TLS
// record of its own: every drip would wake the transfer, which must not keep
// a core busy for it, and a valid reply must still arrive whole.
#include "Tarvx_zelAudioProcessor.h"
#include "HttpExchange.h"
#include "MeasuredTransfer.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace
{
using zeltest::anotherVersion;
using Options = EndlessReplyServer::Options;
using namespace std::chrono_literals;

const std::string chunkedHead = "HTTP/1.1 200 Test\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

const std::string validReply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                               + std::to_string (anotherVersion.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n"
                               + anotherVersion.toStdString();

Options drips (std::string head, std::string tail, size_t pieceBytes, std::chrono::microseconds interval, bool tls)
{
    Options options { zeltest::ReplyPlan { std::move (head), std::move (tail), pieceBytes, interval } };
    options.tls = tls;
    return options;
}

// The transfer calls curl as often as curl asks for its first few dozen
// calls, and after them about a hundred times a second: a reply that needs
// more (idle polls count too) ends at most an interval after its last byte.
constexpr int FREE_CALLS = 64;
constexpr int CALLS_PER_SECOND = 100;
}

TEST (UpdateCheck, AServerThatDripsKeepsNoCoreBusy)
{
    // One byte every 20 us stays under the cap on what a transfer reads until
    // the deadline; each one would wake the transfer.
    const auto drip = 20us;
    enum class End { read, notRead };
    struct Case { const char* name; Options server; End end; };
    const Case cases[] = {
        { "an endless chunk extension, a byte per segment", drips (chunkedHead + "5;ext=", "a", 1, drip, false), End::notRead },
        { "an endless chunk extension, a byte per TLS record", drips (chunkedHead + "5;ext=", "a", 1, drip, true), End::notRead },
        { "a valid reply, a byte per segment", drips (validReply, {}, 1, drip, false), End::read },
        { "a valid reply, a byte per TLS record", drips (validReply, {}, 1, drip, true), End::read },
        { "a valid reply with 12 KiB of headers in 7-byte segments",
          drips ("HTTP/1.1 200 OK\r\nX-Pad: " + std::string (12 * 1024, 'x') + validReply.substr (validReply.find ("\r\n")), {}, 7, drip, false),
          End::read },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = zeltest::MeasuredTransfer::postToAServerWith (c.server);
        ASSERT_TRUE (t.served) << "the server never listened, or never saw its client go";

        if (c.end == End::read)
            EXPECT_EQ (Tarvx_zelAudioProcessor::versionFromReply (t.response).value_or ("<nothing>"), juce::String ("1.1.6"))
                << t.outcome();
        else
            EXPECT_FALSE (t.response.result.wasOk());

        const auto allowedCalls = FREE_CALLS + CALLS_PER_SECOND * t.wallMs / 1000 + 2;
        EXPECT_LE (t.curlCalls, allowedCalls) << "curl ran " << t.curlCalls << " times in " << t.wallMs << " ms";
        std::printf ("%s: %s in %d ms, %.1f ms of CPU, %d calls of curl, %zu bytes read\n", c.name,
                     t.outcome().toRawUTF8(), t.wallMs, t.cpuMs, t.curlCalls, t.bytesRead);
    }
}
