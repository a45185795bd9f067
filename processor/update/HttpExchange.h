#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/*  One HTTP request and its reply, without following redirects, over libcurl.

    JUCE's curl-based URL stream cannot carry the update check's redirects:
    it drops the first header of every reply (often the Location), sends a
    POST's Content-length again on the GET that follows a 302, and fails on
    a 307 because it cannot rewind its body. This exchange keeps every reply
    header, sends body headers only with a body, and hands the redirect
    target back to the caller. Only http and https are spoken. Reply bytes
    become text only when they are strict UTF-8: JUCE's conversions of
    other bytes can write past what they allocate.

    libcurl's own redirect following is not used either: it also follows a
    300, and it sends the request's Content-Type again on the GET that
    follows a 301, 302 or 303. The poster follows each hop itself. */
namespace zel
{
struct HttpExchange
{
    juce::String method;              // "POST" sends body, anything else is a GET
    juce::String url;
    juce::StringPairArray headers;
    juce::MemoryBlock body;
};

struct HttpExchangeReply
{
    enum class Outcome
    {
        complete,      // a whole reply arrived
        noReply,       // no reply: refused, unreachable, timed out or cancelled before one
        incomplete,    // the reply broke off, ran out of time or was cancelled
        tooLong        // the reply's body or headers passed their cap
    };

    Outcome outcome = Outcome::noReply;
    int statusCode = 0;
    juce::StringPairArray headers;    // the final reply's, keys compared without case
    juce::MemoryBlock body;
    juce::String redirectUrl;         // absolute target of a 3xx's Location, else empty
    bool redirectRefused = false;     // a 3xx whose target is not UTF-8 or not http or https: nothing to follow
};

// A reply's header lines after its status line, the blank line that ends
// them included (the status line alone may not pass it either). Trailers
// count against the final reply's cap.
constexpr size_t HTTP_EXCHANGE_MAX_HEADER_BYTES = 16 * 1024;
// Interim 1xx replies before the final one, together, status lines included.
constexpr size_t HTTP_EXCHANGE_MAX_INTERIM_BYTES = 16 * 1024;
// Everything one exchange reads off its connection, in bytes: every reply's
// lines and the body with its chunk framing (sizes, extensions, trailers),
// or, on https, every TLS record whole, handshake and padding included.
// Without it a chunk-size line that never ends costs a core until the
// deadline. The largest reply within the other caps with the poster's
// 16 KiB body, sent in one-byte chunks ("1\r\nx\r\n", six bytes per body
// byte), takes 144 KiB.
constexpr size_t HTTP_EXCHANGE_MAX_RECEIVED_BYTES = 256 * 1024;

// Handshake messages a TLS server may send after its handshake on one
// connection: session tickets, key updates and requests to renegotiate, each
// of which costs the client a key derivation or a handshake. A real server
// sends one or two tickets; past this many the connection ends as a reply
// that is too long.
constexpr int HTTP_EXCHANGE_MAX_TLS_POST_HANDSHAKE_MESSAGES = 8;

// Performs the exchange on the calling thread, over HTTP/1.1 (see
// HttpConnections.h for the rules its connections are made under). It ends
// by deadlineMs (a value of juce::Time::getMillisecondCounter) at the latest,
// and once the body passes maxBodyBytes, in every step: name lookup,
// connect, send and receive. A cancel is seen within one poll interval and
// one paced interval of cancelled becoming true (20 ms and 10 ms; 5 to 18 ms
// measured). Once it has read more than HTTP_EXCHANGE_MAX_RECEIVED_BYTES its
// connections are cut at once: a plain transfer reads at most one 1 KiB read
// past that, a TLS transfer no more of the record whose header passed it. A
// server that sends its reply in drips wakes the transfer no more than about
// a hundred times a second. A lookup that is still running when the exchange
// ends is left to end by itself on curl's resolver thread; libcurl stays
// loaded for it.
HttpExchangeReply performHttpExchange (const HttpExchange& request, int connectTimeoutMs, juce::uint32 deadlineMs,
                                       size_t maxBodyBytes, const std::atomic<bool>& cancelled);
}
