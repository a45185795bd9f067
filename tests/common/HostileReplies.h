// The replies the update-check tests and the cost bench meet the update check
// with, as EndlessReplyServer options: plain or over TLS, HTTP/2 floods, and
// TLS records padded to their largest.
#pragma once

#include "EndlessReplyServer.h"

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
}
