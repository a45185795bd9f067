#include "HttpExchange.h"
#include "LibraryPin.h"

#include <curl/curl.h>
#include <curl/header.h>
#include <cstring>
#include <memory>

namespace zel
{
namespace
{
constexpr long POLL_INTERVAL_MS = 20;   // how soon a cancellation is seen

struct Received
{
    size_t maxBodyBytes = 0;
    juce::MemoryBlock body;
    size_t headerBytes = 0;   // of the current reply's header lines
    bool tooLong = false;
};

size_t writeBody (char* data, size_t size, size_t count, void* user)
{
    auto& received = *static_cast<Received*> (user);
    const auto bytes = size * count;
    if (received.body.getSize() + bytes > received.maxBodyBytes)
    {
        received.tooLong = true;
        return 0;   // curl stops the transfer
    }
    received.body.append (data, bytes);
    return bytes;
}

// Only counts: curl keeps the headers itself. The cap holds for each reply
// on its own, so an interim 1xx reply does not count against the final one.
size_t countHeader (char* data, size_t size, size_t count, void* user)
{
    auto& received = *static_cast<Received*> (user);
    const auto bytes = size * count;

    if (bytes >= 5 && std::memcmp (data, "HTTP/", 5) == 0)
    {
        received.headerBytes = 0;
        return bytes;
    }
    if (received.headerBytes + bytes > HTTP_EXCHANGE_MAX_HEADER_BYTES)
    {
        received.tooLong = true;
        return 0;
    }
    received.headerBytes += bytes;
    return bytes;
}

juce::String textOf (const char* bytes)
{
    // UTF-8 when it is valid, else a single-byte code page: never a read
    // past a cut multi-byte sequence.
    return juce::String::createStringFromData (bytes, (int) std::strlen (bytes)).trim();
}

// The final reply's headers as curl parsed them, without those of an interim
// 1xx reply; a name that comes more than once gets its values joined by commas.
juce::StringPairArray finalHeaders (CURL* easy)
{
    juce::StringPairArray headers;   // ignores case in its keys
    curl_header* h = nullptr;
    while ((h = curl_easy_nextheader (easy, CURLH_HEADER, -1, h)) != nullptr)
    {
        const auto key = textOf (h->name);
        const auto value = textOf (h->value);
        const auto previous = headers[key];
        headers.set (key, previous.isNotEmpty() ? previous + "," + value : value);
    }
    return headers;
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

juce::int32 millisecondsLeft (juce::uint32 deadlineMs)
{
    return (juce::int32) (deadlineMs - juce::Time::getMillisecondCounter());
}
}

HttpExchangeReply performHttpExchange (const HttpExchange& request, int connectTimeoutMs, juce::uint32 deadlineMs,
                                       size_t maxBodyBytes, const std::atomic<bool>& cancelled)
{
    HttpExchangeReply reply;
    if (millisecondsLeft (deadlineMs) <= 0 || cancelled.load())
        return reply;

    initialiseCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return reply;

    Received received;
    received.maxBodyBytes = maxBodyBytes;

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto addHeader = [&headerList] (const juce::String& line)
    {
        auto* extended = curl_slist_append (headerList.get(), line.toRawUTF8());
        if (extended != nullptr)
        {
            headerList.release();
            headerList.reset (extended);
        }
        return extended != nullptr;
    };

    const bool post = request.method == "POST";
    bool ok = true;
    for (int i = 0; i < request.headers.size(); ++i)
    {
        const auto key = request.headers.getAllKeys()[i];
        const auto value = request.headers.getAllValues()[i];
        // A header may not smuggle in another line.
        if (key.containsAnyOf ("\r\n:") || value.containsAnyOf ("\r\n"))
            return reply;
        ok = ok && addHeader (key + ": " + value);
    }
    if (post)
        ok = ok && addHeader ("Expect:");   // no 100-continue round trip for a small body

    const auto connectMs = juce::jmin (connectTimeoutMs, (int) millisecondsLeft (deadlineMs));
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;
    auto* e = easy.get();
    ok = ok
      && curl_easy_setopt (e, CURLOPT_URL, request.url.toRawUTF8()) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
         // A transfer stopped during the name lookup leaves curl's resolver
         // thread to finish alone instead of waiting for it: with a DNS
         // server that never answers that wait is about 10 s.
      && curl_easy_setopt (e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, connectMs)) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, (long) juce::jmax (1, (int) millisecondsLeft (deadlineMs))) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBodyBytes) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_WRITEDATA, &received) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_HEADERFUNCTION, countHeader) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_HEADERDATA, &received) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_HTTPHEADER, headerList.get()) == CURLE_OK;

    if (post)
        ok = ok
          && curl_easy_setopt (e, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) request.body.getSize()) == CURLE_OK
          && curl_easy_setopt (e, CURLOPT_POSTFIELDS, request.body.isEmpty() ? "" : static_cast<const char*> (request.body.getData())) == CURLE_OK;
    else
        ok = ok && curl_easy_setopt (e, CURLOPT_HTTPGET, 1L) == CURLE_OK;

    if (! ok || curl_multi_add_handle (multi.get(), e) != CURLM_OK)
        return reply;

    // The deadline and a cancellation are checked between short waits, so
    // neither depends on the server sending anything.
    bool stoppedEarly = false;
    int running = 1;
    while (running > 0)
    {
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            stoppedEarly = true;
            break;
        }
        if (running == 0)
            break;
        const auto left = millisecondsLeft (deadlineMs);
        if (left <= 0 || cancelled.load())
        {
            stoppedEarly = true;
            break;
        }
        curl_multi_poll (multi.get(), nullptr, 0, (int) juce::jmin ((long) left, POLL_INTERVAL_MS), nullptr);
    }

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (auto* message = curl_multi_info_read (multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            result = message->data.result;

    long status = 0;
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &status);
    reply.statusCode = (int) status;
    reply.headers = finalHeaders (e);

    if (received.tooLong || result == CURLE_FILESIZE_EXCEEDED)
        reply.outcome = HttpExchangeReply::Outcome::tooLong;
    else if (status <= 0)
        reply.outcome = HttpExchangeReply::Outcome::noReply;
    else if (stoppedEarly || result != CURLE_OK)
        reply.outcome = HttpExchangeReply::Outcome::incomplete;
    else
        reply.outcome = HttpExchangeReply::Outcome::complete;

    if (reply.outcome == HttpExchangeReply::Outcome::complete)
    {
        reply.body = std::move (received.body);
        char* redirect = nullptr;
        if (status >= 300 && status <= 399 && curl_easy_getinfo (e, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr)
            reply.redirectUrl = juce::String::fromUTF8 (redirect);
    }

    curl_multi_remove_handle (multi.get(), e);
    return reply;
}
}
