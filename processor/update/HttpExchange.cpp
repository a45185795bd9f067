#include "HttpExchange.h"
#include "HttpConnections.h"
#include "HttpReplyReader.h"
#include "LibraryPin.h"
#include "Utf8Text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

namespace zel
{
namespace
{
constexpr long POLL_INTERVAL_MS = 20;   // how soon a cancellation is seen
// A server that drips its reply a byte at a time would wake the transfer for
// every byte. The first calls into curl run as soon as it asks: most valid
// replies end within them, though idle polls count too and a valid TLS reply
// over a slow link has taken 76 to 90 calls. After them a transfer calls curl
// at most once per interval, and what arrived meanwhile waits in the socket
// and is read in one call, so such a reply ends at most an interval after
// its last byte.
constexpr int UNPACED_CALLS = 64;
constexpr std::chrono::milliseconds PACED_CALL_INTERVAL { 10 };

bool isHttpUrl (std::string_view url)
{
    const auto startsWith = [url] (std::string_view scheme)
    {
        if (url.size() < scheme.size())
            return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower ((unsigned char) url[i]) != scheme[i])
                return false;
        return true;
    };
    return startsWith ("http://") || startsWith ("https://");
}

void initialiseCurlOnce()
{
    // Thread-safe static: curl's global set-up must not run twice at once.
    static const bool initialised = [] {
        // A cancelled lookup leaves curl's resolver thread running until
        // the system's lookup returns (see CURLOPT_QUICK_EXIT below). That
        // thread runs curl's code, so curl stays mapped even after the
        // module that loaded it has been unloaded.
        zel::keepLibraryLoaded (reinterpret_cast<const void*> (&curl_easy_init));
        return curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    juce::ignoreUnused (initialised);
}

struct EasyDeleter  { void operator() (CURL* c) const { curl_easy_cleanup (c); } };
struct MultiDeleter { void operator() (CURLM* m) const { curl_multi_cleanup (m); } };
struct ListDeleter  { void operator() (curl_slist* l) const { curl_slist_free_all (l); } };
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

juce::int32 millisecondsLeft (juce::uint32 deadlineMs)
{
    return (juce::int32) (deadlineMs - juce::Time::getMillisecondCounter());
}

// The request's header lines, and "Expect:" for a POST: no 100-continue
// round trip for a small body. False when a header would smuggle in another
// line, or when the list could not be made.
bool makeHeaderList (const HttpExchange& request, bool post, HeaderList& list)
{
    const auto add = [&list] (const juce::String& line)
    {
        auto* extended = curl_slist_append (list.get(), line.toRawUTF8());
        if (extended == nullptr)
            return false;
        list.release();
        list.reset (extended);
        return true;
    };

    const auto keys = request.headers.getAllKeys();
    const auto values = request.headers.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].containsAnyOf ("\r\n:") || values[i].containsAnyOf ("\r\n") || ! add (keys[i] + ": " + values[i]))
            return false;
    return ! post || add ("Expect:");
}

// What the request asks and how long it may take.
bool setRequestOptions (CURL* e, const HttpExchange& request, bool post, const curl_slist* headers, int connectTimeoutMs,
                        juce::uint32 deadlineMs)
{
    const auto connectMs = juce::jmin (connectTimeoutMs, (int) millisecondsLeft (deadlineMs));
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;
    const bool ok = curl_easy_setopt (e, CURLOPT_URL, request.url.toRawUTF8()) == CURLE_OK
         // HTTP/2 would let one call of curl read for as long as a server
         // sends frames, past the deadline and the cancel, and its frames
         // never reach the count of received bytes; HTTP/1.1 is all the
         // update check needs, and then it is all TLS offers (ALPN).
      && curl_easy_setopt (e, CURLOPT_HTTP_VERSION, (long) CURL_HTTP_VERSION_1_1) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
         // A transfer stopped during the name lookup leaves curl's resolver
         // thread to finish alone instead of waiting for it: with a DNS
         // server that never answers that wait is about 10 s.
      && curl_easy_setopt (e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, connectMs)) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, (long) juce::jmax (1, (int) millisecondsLeft (deadlineMs))) == CURLE_OK
         // A proxy's answer to CONNECT is not the reply: its lines stay out
         // of the header callback.
      && curl_easy_setopt (e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_HTTPHEADER, headers) == CURLE_OK;

    if (post)
        return ok
            && curl_easy_setopt (e, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) request.body.getSize()) == CURLE_OK
            && curl_easy_setopt (e, CURLOPT_POSTFIELDS, request.body.isEmpty() ? "" : static_cast<const char*> (request.body.getData())) == CURLE_OK;
    return ok && curl_easy_setopt (e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
}

// Runs the transfer until curl is done with it; true when it had to stop it
// first: the deadline, a cancellation, a cap or a failed call. The deadline
// and a cancellation are checked between short waits, so neither depends on
// the server sending anything.
bool stoppedBeforeTheEnd (CURLM* multi, juce::uint32 deadlineMs, const std::atomic<bool>& cancelled,
                          const HttpConnections& connections, const HttpReplyReader& reader)
{
    int running = 1;
    for (int calls = 1;; ++calls)
    {
        const auto called = std::chrono::steady_clock::now();
        if (curl_multi_perform (multi, &running) != CURLM_OK)
            return true;
        if (running == 0)
            return false;
        if (millisecondsLeft (deadlineMs) <= 0 || cancelled.load() || connections.passedALimit() || reader.passedACap())
            return true;
        if (calls >= UNPACED_CALLS)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (millisecondsLeft (deadlineMs));
            std::this_thread::sleep_until (std::min (called + PACED_CALL_INTERVAL, deadline));
            if (millisecondsLeft (deadlineMs) <= 0 || cancelled.load())
                return true;
        }
        const auto left = juce::jmax (0, (int) millisecondsLeft (deadlineMs));
        curl_multi_poll (multi, nullptr, 0, (int) juce::jmin ((long) left, POLL_INTERVAL_MS), nullptr);
    }
}

// A complete 3xx's target, when it is one to follow.
void takeRedirect (CURL* e, long status, HttpExchangeReply& reply)
{
    char* redirect = nullptr;
    if (status < 300 || status > 399 || curl_easy_getinfo (e, CURLINFO_REDIRECT_URL, &redirect) != CURLE_OK || redirect == nullptr)
        return;
    // The target holds the Location's bytes as the server sent them, and a
    // Location such as "localhost:80/x" unresolved: curl reads "localhost"
    // as its scheme here and guesses http when asked to fetch it.
    const std::string_view target (redirect);
    if (isStrictUtf8 (target) && isHttpUrl (target))
        reply.redirectUrl = juce::String::fromUTF8 (target.data(), (int) target.size());
    else
        reply.redirectRefused = true;
}
}

HttpExchangeReply performHttpExchange (const HttpExchange& request, int connectTimeoutMs, juce::uint32 deadlineMs,
                                       size_t maxBodyBytes, const std::atomic<bool>& cancelled)
{
    HttpExchangeReply reply;
    if (millisecondsLeft (deadlineMs) <= 0 || cancelled.load())
        return reply;

    initialiseCurlOnce();

    // Declared before the handles that call back into them, so that they
    // outlive the handles: curl closes a connection it keeps alive only
    // when the multi handle goes.
    HttpConnections connections;
    HttpReplyReader reader (maxBodyBytes, connections);
    HeaderList headerList;

    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return reply;
    auto* e = easy.get();

    const bool post = request.method == "POST";
    if (! makeHeaderList (request, post, headerList)
        || ! setRequestOptions (e, request, post, headerList.get(), connectTimeoutMs, deadlineMs)
        || ! connections.applyTo (e)
        || ! reader.applyTo (e)
        || curl_multi_add_handle (multi.get(), e) != CURLM_OK)
        return reply;

    const bool stoppedEarly = stoppedBeforeTheEnd (multi.get(), deadlineMs, cancelled, connections, reader);

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (auto* message = curl_multi_info_read (multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            result = message->data.result;

    long status = 0;
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &status);
    reply.statusCode = (int) status;
    reply.headers = reader.finalHeaders();

    using Outcome = HttpExchangeReply::Outcome;
    if (connections.passedALimit() || reader.passedACap() || result == CURLE_FILESIZE_EXCEEDED)
        reply.outcome = Outcome::tooLong;
    else if (status <= 0)
        reply.outcome = Outcome::noReply;
    else if (stoppedEarly || result != CURLE_OK)
        reply.outcome = Outcome::incomplete;
    else
        reply.outcome = Outcome::complete;

    if (reply.outcome == Outcome::complete)
    {
        reply.body = reader.takeBody();
        takeRedirect (e, status, reply);
    }

    curl_multi_remove_handle (multi.get(), e);
    return reply;
}
}
