// The replies the update-check tests and the cost bench meet the update check
// with, as EndlessReplyServer options: plain or over TLS, HTTP/2 floods, TLS
// records padded to their largest, TLS servers that choose an expensive key
// exchange or a long chain, and floods of post-handshake messages.
#pragma once

#include "EndlessReplyServer.h"

#include <openssl/ssl.h>

#include <string>
#include <utility>

namespace zeltest
{
// An HTTP/2 frame: its payload's length, type, no flags, its stream.
inline std::string http2Frame (unsigned char type, unsigned char stream, const std::string& payload)
{
    const auto length = payload.size();
    return std::string { (char) (length >> 16), (char) (length >> 8), (char) length, (char) type, 0, 0, 0, 0, (char) stream }
         + payload;
}

inline const std::string http2UnknownFrame = http2Frame (0xfa, 0, {});
inline const std::string http2PriorityFrame = http2Frame (2, 3, std::string ("\0\0\0\1\x10", 5));
inline const std::string http2PingFrame = http2Frame (6, 0, std::string (8, '\0'));

// head once, then tail again and again.
inline EndlessReplyServer::Options plainReply (std::string head, std::string tail)
{
    return EndlessReplyServer::Options { ReplyPlan { std::move (head), std::move (tail) } };
}

// A 308 to url, as the update address's proxy answers to send the update
// check on to a server of the test's.
inline EndlessReplyServer::Options redirectTo (const std::string& url)
{
    return plainReply ("HTTP/1.1 308 Permanent Redirect\r\nLocation: " + url + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", {});
}

inline EndlessReplyServer::Options tlsReply (std::string head, std::string tail)
{
    auto options = plainReply (std::move (head), std::move (tail));
    options.tls = true;
    return options;
}

// An HTTP/2 server: it chooses h2 when the client offers it, and sends its
// settings and then the frame again and again without waiting for the
// request, whatever the client chose to speak.
inline EndlessReplyServer::Options http2Flood (const std::string& frame)
{
    auto options = tlsReply (http2Frame (4, 0, {}), frame);
    options.tlsOptions.preferHttp2 = true;
    options.waitForRequest = false;
    return options;
}

// One byte per TLS record, each record padded to 16 KiB.
inline EndlessReplyServer::Options paddedTlsRecords (std::string head, std::string tail)
{
    auto options = tlsReply (std::move (head), std::move (tail));
    options.tlsOptions.recordPadding = 16 * 1024;
    options.reply.pieceBytes = 1;
    return options;
}

// The most one TLS record takes on the wire: its header, 16 KiB and the
// cipher's expansion.
constexpr size_t TLS_RECORD_WIRE_BYTES = 5 + 16 * 1024 + 256;

inline EndlessReplyServer::Options overTls12 (EndlessReplyServer::Options options)
{
    options.tlsOptions.maxVersion = TLS1_2_VERSION;
    return options;
}

// The RSA identity instead of the P-256 one, so that TLS 1.2 can take
// DHE-RSA and ECDHE-RSA suites.
inline EndlessReplyServer::Options withRsaKey (EndlessReplyServer::Options options)
{
    options.tlsOptions.rsaKey = true;
    return options;
}

// Certificates of about this many bytes sent after the leaf; OpenSSL's
// client takes a Certificate message of up to 100 KiB.
inline EndlessReplyServer::Options withChainOf (size_t bytes, EndlessReplyServer::Options options)
{
    options.tlsOptions.chainBytes = bytes;
    return options;
}

// TLS 1.2 with DHE-RSA suites alone, over ffdhe2048 or, when dhBits > 0,
// over a group of that size that the server made up.
inline EndlessReplyServer::Options dheOnly (std::string head, std::string tail, int dhBits = 0)
{
    auto options = withRsaKey (overTls12 (tlsReply (std::move (head), std::move (tail))));
    options.tlsOptions.cipherList = "kDHE+aRSA";
    options.tlsOptions.dhBits = dhBits;
    return options;
}

// TLS 1.3 that takes no group but ffdhe8192: a client that offers it
// computes a key share of 8192 bits after a HelloRetryRequest.
inline EndlessReplyServer::Options ffdheOnly (std::string head, std::string tail)
{
    auto options = tlsReply (std::move (head), std::move (tail));
    options.tlsOptions.groups = "ffdhe8192";
    return options;
}

// After the request, messages of the kind (all the client takes unless
// messages says otherwise), then the reply. Paced, each goes out once the
// client has read those before it; HelloRequests over TLS 1.2, the others
// over TLS 1.3.
inline EndlessReplyServer::Options postHandshakeFlood (PostHandshakeFlood kind, std::string head, bool paced,
                                                       int messages = INT_MAX)
{
    auto options = tlsReply (std::move (head), {});
    if (kind == PostHandshakeFlood::helloRequest)
        options = overTls12 (std::move (options));
    options.tlsOptions.flood = kind;
    options.tlsOptions.floodMessages = messages;
    options.tlsOptions.floodPaced = paced;
    return options;
}
}
