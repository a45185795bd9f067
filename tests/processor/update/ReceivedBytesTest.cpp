// What one transfer may read off its connection in all, the framing that curl
// decodes itself included, against a server that never stops sending.
#include "Tarvx_zelAudioProcessor.h"
#include "EndlessReplyServer.h"
#include "HttpExchange.h"
#include "UpdateCheckSupport.h"
#include "UpdateReply.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <ctime>
#include <string>

namespace
{
using zeltest::anotherVersion;

double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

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
}

TEST (UpdateCheck, EveryByteATransferReadsCounts)
{
    // curl reads a chunk-size line, its extension and trailers itself and
    // hands none of it on, so only the count of everything received ends
    // such a reply. It must end long before the deadline, and having taken
    // little of a core: the reading is cheap, the waiting costs nothing.
    constexpr double maxCpuMs = HttpPoster::POSTER_TRANSFER_DEADLINE_MS / 4;
    const std::string endless (64 * 1024, 'a');
    const auto oneChunk = hex ((size_t) anotherVersion.getNumBytesAsUTF8()) + "\r\n" + anotherVersion.toStdString() + "\r\n";
    const auto largest = largestReply();
    ASSERT_GT (largest.size(), 140u * 1024) << "the largest reply lost its size";

    struct Case { const char* name; std::string head, tail; bool read; };
    const Case cases[] = {
        { "chunk-size line with an endless extension", chunkedHead + "5;ext=", endless, false },
        { "last chunk-size line with an endless extension", chunkedHead + oneChunk + "0;ext=", endless, false },
        { "chunk-size line with endless white space", chunkedHead + oneChunk + "5", std::string (64 * 1024, ' '), false },
        { "the largest reply within the caps, its body in one-byte chunks", largest, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EndlessReplyServer server (c.head, c.tail);
        ASSERT_TRUE (server.isListening());

        const auto wallStart = juce::Time::getMillisecondCounter();
        const auto cpuStart = threadCpuMs();
        const auto response = zeltest::performPost (juce::URL (juce::String (server.url())));
        const auto cpuMs = threadCpuMs() - cpuStart;
        const auto wallMs = (int) (juce::Time::getMillisecondCounter() - wallStart);

        if (c.read)
            EXPECT_EQ (Tarvx_zelAudioProcessor::versionFromReply (response).value_or ("<nothing>"), juce::String ("1.1.6"))
                << response.result.getErrorMessage();
        else
            EXPECT_EQ (response.result.getErrorMessage(), juce::String ("HTTP reply too long"));
        EXPECT_LT (cpuMs, maxCpuMs) << "a transfer took " << cpuMs << " ms of CPU, " << cpuMs - maxCpuMs << " ms over";
        std::printf ("%s: %s in %d ms, %.1f ms of CPU\n", c.name,
                     response.result.wasOk() ? "read" : response.result.getErrorMessage().toRawUTF8(), wallMs, cpuMs);
    }
}
