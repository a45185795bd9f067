// What one transfer may read off its connection in all, plain or over TLS,
// the framing that curl and OpenSSL decode themselves included, against
// servers that never stop sending.
#include "Tarvx_zelAudioProcessor.h"
#include "HttpExchange.h"
#include "HostileReplies.h"
#include "MeasuredTransfer.h"
#include "UpdateReply.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace
{
using zeltest::anotherVersion;
using Options = EndlessReplyServer::Options;

const std::string chunkedHead = "HTTP/1.1 200 Test\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string hex (size_t value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%zx", value);
    return text;
}

// The largest reply that every other cap lets through: interim replies at
// their cap, a status line and header lines with trailers at theirs, and a
// body at the reply cap sent one byte per chunk.
std::string largestReply()
{
    constexpr auto cap = zel::HTTP_EXCHANGE_MAX_HEADER_BYTES;
    const auto lineOf = [] (const std::string& start, size_t bytes) { return start + std::string (bytes - start.size() - 2, 'x') + "\r\n"; };
    const auto linesOf = [&] (const std::string& start, size_t bytes)
    {
        std::string lines;
        for (; bytes > 1200; bytes -= 1000)
            lines += lineOf (start, 1000);
        return lines + lineOf (start, bytes);
    };

    const std::string interimStatus = "HTTP/1.1 103 Early Hints\r\n";
    const auto interim = interimStatus + linesOf ("X-Early: ", zel::HTTP_EXCHANGE_MAX_INTERIM_BYTES - interimStatus.size() - 2) + "\r\n";
    const auto status = lineOf ("HTTP/1.1 200 ", cap);
    const std::string usual = "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const auto headerLines = linesOf ("X-Pad: ", cap / 2 - usual.size()) + usual;
    const auto trailers = linesOf ("X-Trailer: ", cap - headerLines.size());

    auto body = anotherVersion.toStdString();
    body += std::string ((size_t) zel::UPDATE_REPLY_MAX_BYTES - body.size(), ' ');
    std::string chunks;
    for (const char c : body)
        chunks += std::string ("1\r\n") + c + "\r\n";
    return interim + status + headerLines + chunks + "0\r\n" + trailers + "\r\n";
}

using zeltest::http2Flood;
using zeltest::overTls12;
using zeltest::paddedTlsRecords;
using zeltest::plainReply;
using zeltest::TLS_RECORD_WIRE_BYTES;
using zeltest::tlsReply;
using zeltest::withChainOf;
}

TEST (UpdateCheck, EveryByteATransferReadsCounts)
{
    // curl reads a chunk-size line, its extension and trailers itself and
    // hands none of it on, and over TLS it sees neither HTTP/2 frames nor a
    // record's padding, so only the count of everything received ends such
    // a reply. It must end long before the deadline, and cost little more of
    // a core than a valid reply over the same connection does, measured first
    // in the same conditions: the reading is cheap, the waiting costs
    // nothing. The connection is cut at the cap: a plain transfer reads at
    // most one read of 1 KiB past it, a TLS one no more of the record that
    // passed it.
    constexpr double maxCpuMsOverAValidReply = 300;
    constexpr int maxWallMs = HttpPoster::POSTER_TRANSFER_DEADLINE_MS / 2;
    constexpr size_t cap = zel::HTTP_EXCHANGE_MAX_RECEIVED_BYTES;
    const std::string endless (64 * 1024, 'a');
    const auto oneChunk = hex ((size_t) anotherVersion.getNumBytesAsUTF8()) + "\r\n" + anotherVersion.toStdString() + "\r\n";
    const auto largest = largestReply();
    ASSERT_GT (largest.size(), 140u * 1024) << "the largest reply lost its size";

    const auto validReply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + std::to_string (anotherVersion.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n"
                          + anotherVersion.toStdString();
    double validReplyCpuMs[2] = {};   // plain, over TLS

    enum class End { read, tooLong, tooLongOrRefused };
    struct Case { const char* name; Options server; End end; size_t maxReadPastCap; };
    const Case cases[] = {
        { "a valid reply", plainReply (validReply, {}), End::read, 0 },
        { "a valid reply over TLS", tlsReply (validReply, {}), End::read, 0 },
        { "chunk-size line with an endless extension", plainReply (chunkedHead + "5;ext=", endless), End::tooLong, 1024 },
        { "last chunk-size line with an endless extension", plainReply (chunkedHead + oneChunk + "0;ext=", endless), End::tooLong, 1024 },
        { "chunk-size line with endless white space", plainReply (chunkedHead + oneChunk + "5", std::string (64 * 1024, ' ')), End::tooLong, 1024 },
        { "the largest reply within the caps, its body in one-byte chunks", plainReply (largest, {}), End::read, 0 },
        { "the largest reply within the caps over TLS", tlsReply (largest, {}), End::read, 0 },
        { "TLS, an endless chunk extension one byte per record, each padded to 16 KiB",
          paddedTlsRecords (chunkedHead + "5;ext=", "a"), End::tooLong, TLS_RECORD_WIRE_BYTES },
        { "TLS, records of 16 KiB with an endless chunk extension", tlsReply (chunkedHead + "5;ext=", endless), End::tooLong, TLS_RECORD_WIRE_BYTES },
        // Over TLS 1.2 the handshake's records are not application data:
        // a long chain before the reply counts too.
        { "TLS 1.2, a chain of 64 KiB, then an endless chunk extension",
          withChainOf (64 * 1024, overTls12 (tlsReply (chunkedHead + "5;ext=", endless))), End::tooLong, TLS_RECORD_WIRE_BYTES },
        { "the largest reply within the caps over TLS 1.2, after a chain of 64 KiB",
          withChainOf (64 * 1024, overTls12 (tlsReply (largest, {}))), End::read, 0 },
        { "HTTP/2, endless empty frames of an unknown type", http2Flood (zeltest::http2UnknownFrame), End::tooLongOrRefused, TLS_RECORD_WIRE_BYTES },
        { "HTTP/2, endless PRIORITY frames", http2Flood (zeltest::http2PriorityFrame), End::tooLongOrRefused, TLS_RECORD_WIRE_BYTES },
        { "HTTP/2, endless PING frames", http2Flood (zeltest::http2PingFrame), End::tooLongOrRefused, TLS_RECORD_WIRE_BYTES },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = zeltest::MeasuredTransfer::postToAServerWith (c.server);
        const auto message = t.response.result.getErrorMessage();

        switch (c.end)
        {
            case End::read:
                EXPECT_EQ (Tarvx_zelAudioProcessor::versionFromReply (t.response).value_or ("<nothing>"), juce::String ("1.1.6"))
                    << message;
                break;
            case End::tooLong:
                EXPECT_EQ (message, juce::String ("HTTP reply too long"));
                break;
            case End::tooLongOrRefused:
                EXPECT_TRUE (message == "HTTP reply too long" || message == "HTTP request failed, check your internet connection")
                    << message;
                break;
        }
        auto& validCpuMs = validReplyCpuMs[c.server.tls ? 1 : 0];
        if (c.end == End::read && validCpuMs == 0)
            validCpuMs = t.cpuMs;
        if (c.end != End::read)
        {
            EXPECT_LE (t.bytesRead, cap + c.maxReadPastCap) << "read " << (long long) (t.bytesRead - cap) << " bytes past the cap";
            EXPECT_LT (t.cpuMs, validCpuMs + maxCpuMsOverAValidReply)
                << "a transfer took " << t.cpuMs << " ms of CPU, a valid reply " << validCpuMs << " ms";
            EXPECT_LT (t.wallMs, maxWallMs) << "a transfer took " << t.wallMs << " ms";
        }
        ASSERT_TRUE (t.served) << "the server never listened, or never saw its client go";
        if (c.server.tls)
        {
            EXPECT_TRUE (t.connection.handshake.done);
            // HTTP/2 would let one call of curl read frames past the
            // deadline and the cancel, uncounted.
            EXPECT_EQ (t.connection.handshake.offeredProtocols, "http/1.1 ");
        }
        std::printf ("%s: %s in %d ms, %.1f ms of CPU, %zu bytes read, %d calls of curl, %llu bytes sent\n", c.name,
                     t.outcome().toRawUTF8(), t.wallMs, t.cpuMs, t.bytesRead, t.curlCalls, t.connection.sent);
    }
}
