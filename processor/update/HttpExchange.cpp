#include "HttpExchange.h"
#include "LibraryPin.h"
#include "Utf8Text.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zel
{
namespace
{
constexpr long POLL_INTERVAL_MS = 20;   // how soon a cancellation is seen
// A server that drips its reply a byte at a time would wake the transfer for
// every byte. The first calls into curl run as soon as it asks, which is all
// a reply ever needs; after them a transfer calls curl at most once per
// interval, and what arrived meanwhile waits in the socket.
constexpr int UNPACED_CALLS = 64;
constexpr std::chrono::milliseconds PACED_CALL_INTERVAL { 10 };
// What one read takes: once the count of received bytes passes its cap the
// connection is cut, so this is the most a plain transfer reads past it.
constexpr long READ_BUFFER_BYTES = 1024;
// A TLS record's header: its content type, the protocol's major version 3, a
// minor version, and the length of the record that follows.
constexpr size_t TLS_RECORD_HEADER_BYTES = 5;

struct Received
{
    CURL* easy = nullptr;
    size_t maxBodyBytes = 0;
    juce::MemoryBlock body;
    bool tooLong = false;
    size_t receivedBytes = 0;      // everything read off the connection, its framing included
    bool overTls = false;          // counted by TLS records from the first one on
    std::vector<curl_socket_t> sockets;   // this transfer's open connections

    // The reply's header lines as they arrive, one line per call of
    // countHeader. Interim 1xx replies may come before the final one.
    enum class Place { statusLine, headerLines, afterFinalHeaders };
    Place place = Place::statusLine;
    bool interim = false;          // the current reply is a 1xx
    size_t replyBytes = 0;         // of the current reply's lines after its status line
    size_t interimBytes = 0;       // of every interim reply so far, status lines included
    std::string finalLines;        // the final reply's lines after its status line
};

size_t writeBody (char* data, size_t size, size_t count, void* user)
{
    auto& received = *static_cast<Received*> (user);
    const auto bytes = size * count;
    if (received.tooLong || received.body.getSize() + bytes > received.maxBodyBytes)
    {
        received.tooLong = true;
        return 0;   // curl stops the transfer
    }
    received.body.append (data, bytes);
    return bytes;
}

// curl ends a reply's headers at the first line that begins with CR or LF,
// whatever follows on that line ("\r junk\r\n" too).
bool endsHeaders (const char* data, size_t bytes)
{
    return bytes > 0 && (data[0] == '\r' || data[0] == '\n');
}

// Whether the status line curl has just read starts an interim reply. curl
// reads "HTTP/1.1  100" (two spaces) or "HTTP/1.1 100x" as a 100 too, so the
// decision is curl's own: it has taken the status code from the line by the
// time the line reaches this callback.
bool isInterimReply (CURL* easy)
{
    long status = 0;
    return curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 100 && status <= 199;
}

// Counts every header line against the caps and keeps the final reply's
// lines. Only the status line after the end of an interim reply starts a new
// count; interim replies together have a cap of their own, and lines after
// the final reply's headers (trailers) count against its cap.
size_t countHeader (char* data, size_t size, size_t count, void* user)
{
    auto& received = *static_cast<Received*> (user);
    const auto bytes = size * count;
    using Place = Received::Place;
    bool overCap = false;

    switch (received.place)
    {
        case Place::statusLine:
            received.interim = isInterimReply (received.easy);
            received.replyBytes = 0;
            received.finalLines.clear();
            received.place = Place::headerLines;
            if (received.interim)
                received.interimBytes += bytes;
            overCap = bytes > HTTP_EXCHANGE_MAX_HEADER_BYTES || received.interimBytes > HTTP_EXCHANGE_MAX_INTERIM_BYTES;
            break;

        case Place::headerLines:
            received.replyBytes += bytes;
            if (received.interim)
                received.interimBytes += bytes;
            else
                received.finalLines.append (data, bytes);
            overCap = received.replyBytes > HTTP_EXCHANGE_MAX_HEADER_BYTES
                   || received.interimBytes > HTTP_EXCHANGE_MAX_INTERIM_BYTES;
            if (endsHeaders (data, bytes))
                received.place = received.interim ? Place::statusLine : Place::afterFinalHeaders;
            break;

        case Place::afterFinalHeaders:
            received.replyBytes += bytes;
            overCap = received.replyBytes > HTTP_EXCHANGE_MAX_HEADER_BYTES;
            break;
    }
    // Another count may have passed its cap already (the bytes received).
    received.tooLong = received.tooLong || overCap;
    return received.tooLong ? 0 : bytes;   // 0 makes curl stop the transfer
}

// Makes every open connection of the transfer read as closed, at once:
// curl goes on reading for up to 100 buffers in one call, and OpenSSL whole
// records, and the debug callback that counts them cannot stop it. The
// descriptor stays valid and curl closes it as usual; the connection itself
// is gone, and its unread bytes with it.
void cutConnections (Received& received)
{
    for (const auto socket : received.sockets)
    {
        int ends[2];
        if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0)
        {
            close (ends[1]);
            if (dup3 (ends[0], socket, O_CLOEXEC) < 0)
                shutdown (socket, SHUT_RDWR);
            close (ends[0]);
        }
        else
        {
            shutdown (socket, SHUT_RDWR);
        }
    }
}

void countReceivedBytes (Received& received, size_t bytes)
{
    received.receivedBytes += bytes;
    if (received.receivedBytes > HTTP_EXCHANGE_MAX_RECEIVED_BYTES && ! received.tooLong)
    {
        received.tooLong = true;
        cutConnections (received);
    }
}

// Counts what crosses the wire, which curl shows only here. Over plain HTTP
// that is what curl reads before decoding it: the replies' lines and the
// body with its chunk framing (sizes, extensions, trailers), none of which
// reaches the other callbacks whole. Over TLS it is every record as its
// header gives its length, padding included, counted before the record is
// read; what curl decrypts from the records is not counted again.
int countReceived (CURL*, curl_infotype type, char* data, size_t bytes, void* user)
{
    auto& received = *static_cast<Received*> (user);
    if (type == CURLINFO_SSL_DATA_IN)
    {
        // OpenSSL also reports handshake messages and alerts, which are
        // inside the records counted here; none of them has 3 at [1] and
        // five bytes.
        const auto* header = reinterpret_cast<const unsigned char*> (data);
        if (bytes == TLS_RECORD_HEADER_BYTES && header[0] >= 20 && header[0] <= 24 && header[1] == 3)
        {
            received.overTls = true;
            countReceivedBytes (received, TLS_RECORD_HEADER_BYTES + (((size_t) header[3] << 8) | header[4]));
        }
    }
    else if ((type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN) && ! received.overTls)
    {
        countReceivedBytes (received, bytes);
    }
    return 0;
}

// The transfer's own connections, so that they can be cut (see above).
curl_socket_t openSocket (void* user, curlsocktype purpose, curl_sockaddr* address)
{
    if (purpose != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    auto& received = *static_cast<Received*> (user);
    const auto socket = ::socket (address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket < 0)
        return CURL_SOCKET_BAD;
    try
    {
        received.sockets.push_back (socket);
    }
    catch (...)
    {
        // Nothing may unwind through curl; a connection that could not be
        // cut is not made.
        close (socket);
        return CURL_SOCKET_BAD;
    }
    return socket;
}

int closeSocket (void* user, curl_socket_t socket)
{
    auto& sockets = static_cast<Received*> (user)->sockets;
    sockets.erase (std::remove (sockets.begin(), sockets.end(), socket), sockets.end());
    return close (socket);
}

std::string_view trimmed (std::string_view text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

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

juce::String textOf (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

// The final reply's header lines as name and value, in one pass: a name that
// comes more than once (in any case) gets its values joined by commas, and a
// line that starts with a space or a tab continues the value before it. A
// header whose name or value is not UTF-8 is left out.
juce::StringPairArray finalHeaders (const std::string& lines)
{
    struct Header { std::string name, value; };
    std::vector<Header> found;
    std::map<std::string, size_t> byLowerName;
    size_t last = SIZE_MAX;   // the header a folded line continues

    for (size_t start = 0; start < lines.size();)
    {
        auto end = lines.find ('\n', start);
        end = end == std::string::npos ? lines.size() : end;
        auto line = std::string_view (lines).substr (start, end - start);
        start = end + 1;
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.empty())
            continue;

        if (line.front() == ' ' || line.front() == '\t')
        {
            if (last != SIZE_MAX)
                found[last].value.append (" ").append (trimmed (line));
            continue;
        }

        const auto colon = line.find (':');
        last = SIZE_MAX;
        if (colon == std::string_view::npos || colon == 0)
            continue;
        const auto name = line.substr (0, colon);
        const auto value = trimmed (line.substr (colon + 1));

        auto lower = std::string (name);
        for (auto& c : lower)
            c = (char) std::tolower ((unsigned char) c);
        const auto [it, isNew] = byLowerName.emplace (std::move (lower), found.size());
        if (isNew)
            found.push_back ({ std::string (name), std::string (value) });
        else
            found[it->second].value.append (",").append (value);
        last = it->second;
    }

    std::map<juce::String, juce::String> headers;
    for (const auto& h : found)
        if (isStrictUtf8 (h.name) && isStrictUtf8 (h.value))
            headers.emplace (textOf (h.name), textOf (h.value));

    juce::StringPairArray result;   // ignores case in its keys
    result.addMap (headers);
    return result;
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

    // Declared before the handles that point at them, so that they outlive
    // the handles.
    Received received;
    received.maxBodyBytes = maxBodyBytes;
    received.sockets.reserve (4);
    std::unique_ptr<curl_slist, ListDeleter> headerList;

    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return reply;
    received.easy = easy.get();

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
      && curl_easy_setopt (e, CURLOPT_BUFFERSIZE, READ_BUFFER_BYTES) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBodyBytes) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_WRITEDATA, &received) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_HEADERFUNCTION, countHeader) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_HEADERDATA, &received) == CURLE_OK
         // The debug callback is the one place where curl shows every byte it
         // reads; it is called only while verbose, and prints nothing itself.
      && curl_easy_setopt (e, CURLOPT_DEBUGFUNCTION, countReceived) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_DEBUGDATA, &received) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_OPENSOCKETFUNCTION, openSocket) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_OPENSOCKETDATA, &received) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_CLOSESOCKETFUNCTION, closeSocket) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_CLOSESOCKETDATA, &received) == CURLE_OK
      && curl_easy_setopt (e, CURLOPT_VERBOSE, 1L) == CURLE_OK
         // A proxy's answer to CONNECT is not the reply: its lines stay out
         // of the header callback.
      && curl_easy_setopt (e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK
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
    for (int calls = 1;; ++calls)
    {
        const auto called = std::chrono::steady_clock::now();
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            stoppedEarly = true;
            break;
        }
        if (running == 0)
            break;
        if (millisecondsLeft (deadlineMs) <= 0 || cancelled.load() || received.tooLong)
        {
            stoppedEarly = true;
            break;
        }
        if (calls >= UNPACED_CALLS)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (millisecondsLeft (deadlineMs));
            std::this_thread::sleep_until (std::min (called + PACED_CALL_INTERVAL, deadline));
            if (millisecondsLeft (deadlineMs) <= 0 || cancelled.load())
            {
                stoppedEarly = true;
                break;
            }
        }
        const auto left = juce::jmax (0, (int) millisecondsLeft (deadlineMs));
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
    reply.headers = finalHeaders (received.finalLines);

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
        {
            // The target holds the Location's bytes as the server sent them,
            // and a Location such as "localhost:80/x" unresolved: curl reads
            // "localhost" as its scheme here and guesses http when asked to
            // fetch it.
            const std::string_view target (redirect);
            if (isStrictUtf8 (target) && isHttpUrl (target))
                reply.redirectUrl = textOf (target);
            else
                reply.redirectRefused = true;
        }
    }

    curl_multi_remove_handle (multi.get(), e);
    return reply;
}
}
