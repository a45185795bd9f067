// What a TLS server may choose for the update check: no key exchange over a
// finite field, whose cost the server sets with its group, and no more than
// a few handshake messages after the handshake, each of which costs the
// client a key derivation or a whole handshake.
#include "Tarvx_zelAudioProcessor.h"
#include "HttpExchange.h"
#include "HostileReplies.h"
#include "MeasuredTransfer.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using zeltest::anotherVersion;
using zeltest::PostHandshakeFlood;
using Options = EndlessReplyServer::Options;

const auto validReply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + std::to_string (anotherVersion.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n"
                      + anotherVersion.toStdString();

const juce::String refused = "HTTP request failed, check your internet connection";

std::string hexList (const std::vector<int>& ids)
{
    std::string text;
    char id[16];
    for (const auto value : ids)
    {
        std::snprintf (id, sizeof id, "0x%04x ", value);
        text += id;
    }
    return text.empty() ? "none" : text;
}

bool readTheVersion (const zeltest::MeasuredTransfer& t)
{
    return Tarvx_zelAudioProcessor::versionFromReply (t.response).value_or ("<nothing>") == juce::String ("1.1.6");
}

std::vector<int> finiteFieldGroupsIn (const std::vector<int>& groups)
{
    std::vector<int> found;
    for (const auto group : groups)
        if (zeltest::isFiniteFieldGroup (group))
            found.push_back (group);
    return found;
}
}

TEST (UpdateCheck, TlsHelloOffersNoFiniteFieldKeyExchange)
{
    // With a DHE suite or an ffdhe group the server chooses the group, and so
    // how long the client's modular powers take: over TLS 1.2 any p up to
    // 10,000 bits, which OpenSSL's client never tests.
    struct Case { const char* name; Options server; };
    const Case cases[] = {
        { "TLS 1.3", zeltest::tlsReply (validReply, {}) },
        { "TLS 1.2", zeltest::overTls12 (zeltest::tlsReply (validReply, {})) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = zeltest::MeasuredTransfer::postToAServerWith (c.server);
        ASSERT_TRUE (t.served) << "the server never listened, or never saw its client go";
        const auto& hello = t.connection.handshake;
        ASSERT_TRUE (hello.helloSeen);
        EXPECT_TRUE (readTheVersion (t)) << t.outcome();
        EXPECT_FALSE (hello.offeredSuites.empty());
        EXPECT_EQ (hello.offeredDheSuites, 0) << "of the suites " << hexList (hello.offeredSuites);
        EXPECT_EQ (hexList (finiteFieldGroupsIn (hello.offeredGroups)), "none")
            << "of the groups " << hexList (hello.offeredGroups);
    }
}

TEST (UpdateCheck, TlsServerThatTakesOnlyFiniteFieldGroupsIsRefused)
{
    // The controls use the same RSA key as the DHE server, and a group the
    // client keeps: the refusals are the key exchange's alone.
    auto p384Only = zeltest::tlsReply (validReply, {});
    p384Only.tlsOptions.groups = "P-384";
    struct Case { const char* name; Options server; bool reads; };
    const Case cases[] = {
        { "TLS 1.2, DHE-RSA suites alone", zeltest::dheOnly (validReply, {}), false },
        { "TLS 1.3, ffdhe8192 alone", zeltest::ffdheOnly (validReply, {}), false },
        { "TLS 1.2, ECDHE-RSA with the same RSA key", zeltest::withRsaKey (zeltest::overTls12 (zeltest::tlsReply (validReply, {}))), true },
        { "TLS 1.3, P-384 alone", p384Only, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = zeltest::MeasuredTransfer::postToAServerWith (c.server);
        ASSERT_TRUE (t.served) << "the server never listened, or never saw its client go";
        EXPECT_TRUE (t.connection.handshake.helloSeen);
        if (c.reads)
        {
            EXPECT_TRUE (readTheVersion (t)) << t.outcome();
        }
        else
        {
            EXPECT_EQ (t.outcome(), refused);
            EXPECT_FALSE (t.connection.handshake.done);
        }
    }
}

TEST (UpdateCheck, PostHandshakeMessagesEndTheConnectionPastTheirBound)
{
    // The server sends each message once the client has read the one before,
    // so that the client's count, not the kernel's buffers (which hold
    // thousands of them), decides how many go out: what it took, and at most
    // one more on its way while it ended the connection.
    constexpr int bound = zel::HTTP_EXCHANGE_MAX_TLS_POST_HANDSHAKE_MESSAGES;
    using zeltest::postHandshakeFlood;
    struct Case { const char* name; Options server; bool reads; };
    const Case cases[] = {
        { "TLS 1.3 KeyUpdates asking for one back", postHandshakeFlood (PostHandshakeFlood::keyUpdateRequested, validReply, true), false },
        { "TLS 1.3 KeyUpdates alone", postHandshakeFlood (PostHandshakeFlood::keyUpdateNotRequested, validReply, true), false },
        { "TLS 1.3 NewSessionTickets", postHandshakeFlood (PostHandshakeFlood::sessionTicket, validReply, true), false },
        { "TLS 1.2 HelloRequests", postHandshakeFlood (PostHandshakeFlood::helloRequest, validReply, true), false },
        { "two NewSessionTickets, then a valid reply", postHandshakeFlood (PostHandshakeFlood::sessionTicket, validReply, true, 2), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = zeltest::MeasuredTransfer::postToAServerWith (c.server);
        ASSERT_TRUE (t.served) << "the server never listened, or never saw its client go";
        const auto gotOut = t.connection.postHandshakeMessages;
        if (c.reads)
        {
            EXPECT_TRUE (readTheVersion (t)) << t.outcome();
            EXPECT_EQ (gotOut, c.server.tlsOptions.floodMessages);
        }
        else
        {
            EXPECT_EQ (t.outcome(), juce::String ("HTTP reply too long"));
            // The client takes all that the bound lets through.
            EXPECT_GT (gotOut, bound) << "the server got " << gotOut << " messages out";
            EXPECT_LE (gotOut, bound + 2) << "the server got " << gotOut << " messages out";
        }
        std::printf ("%s: %s in %d ms, %.1f ms of CPU, %d messages out, %zu bytes read, %d calls of curl\n", c.name,
                     t.outcome().toRawUTF8(), t.wallMs, t.cpuMs, gotOut, t.bytesRead, t.curlCalls);
    }
}
