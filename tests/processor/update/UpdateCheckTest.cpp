// The update check against a real HTTP server on 127.0.0.1: the request on
// the wire, once per module, and replies that must not be trusted.
#include "Tarvx_zelAudioProcessor.h"
#include "HttpExchange.h"
#include "LocalHttpServer.h"
#include "ProcessorTestSupport.h"
#include "SharedLibraryInspection.h"
#include "UpdateCheckSupport.h"
#include "UpdateReply.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
using zeltest::anotherVersion;
using zeltest::RecordingPoster;
using zeltest::repeated;
using zeltest::responsesAfterDestruction;
using zeltest::startupFields;

const char* const startupBody = "{\r\n  \"host\": \"SomeHost.exe\",\r\n  \"product\": \"zel\",\r\n  \"version\": \"Version 1.1.5.0\"\r\n}";

// Posts to the server's /pluginInit/ and waits for the result.
HttpResponse send (LocalHttpServer& server)
{
    return zeltest::performPost (juce::URL (server.urlFor ("/pluginInit")));
}

HttpResponse fetch (LocalHttpServer& server, const LocalHttpServer::Reply& reply)
{
    server.setReply (reply);
    return send (server);
}

std::optional<juce::String> offered (const HttpResponse& response)
{
    return Tarvx_zelAudioProcessor::versionFromReply (response);
}
}

TEST (UpdateCheck, RequestOnTheWire)
{
    LocalHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.setReply ({ 200, "{\"latestVersionInt\": 65797, \"latestVersion\": \"1.1.5\"}" });

    RecordingPoster poster;
    poster.post ("", juce::URL (server.urlFor ("/pluginInit")), startupFields);
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return ! poster.responses.empty(); }, 5000));

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/pluginInit/");
    EXPECT_EQ (requests[0].headers["Content-Type"], "application/json");
    EXPECT_EQ (requests[0].headers["Host"], "127.0.0.1:" + juce::String (server.getPort()));
    EXPECT_EQ (requests[0].body.toString(), startupBody);

    const auto& response = poster.responses[0];
    EXPECT_TRUE (response.result.wasOk()) << response.result.getErrorMessage();
    EXPECT_EQ (response.statusCode, 200);
    EXPECT_EQ ((int) response.json["latestVersionInt"], 65797);
    EXPECT_EQ (response.responseHeaders["content-type"], "application/json");   // the first header too
    EXPECT_EQ (response.responseHeaders["content-length"], juce::String (response.text.getNumBytesAsUTF8()));
}

TEST (UpdateCheck, OnceKeysPostOnceAndEmptyKeysEveryTime)
{
    LocalHttpServer server;
    const auto postersBefore = zeltest::threadsNamed ("Http poster");
    RecordingPoster first;
    const auto firstThread = zeltest::posterThreadMadeSince (postersBefore);
    const auto withFirst = zeltest::threadsNamed ("Http poster");
    RecordingPoster second;
    const auto secondThread = zeltest::posterThreadMadeSince (withFirst);
    ASSERT_TRUE (firstThread != 0 && secondThread != 0);

    // A key once posted stays so for the whole process: a repeated run needs
    // one of its own.
    static int runs = 0;
    const auto onceKey = "OnceOnly" + juce::String (++runs);
    const juce::URL url (server.urlFor ("/pluginInit"));
    first.post (onceKey, url, startupFields);
    second.post (onceKey, url, startupFields);
    first.post ("", url, startupFields);
    second.post ("", url, startupFields);

    // Both threads asleep again: everything they were given has been sent.
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return first.responses.size() + second.responses.size() >= 3; }, 8000));
    EXPECT_TRUE (zeltest::pumpUntil ([&] { return zeltest::sleepsUntilWoken (firstThread) && zeltest::sleepsUntilWoken (secondThread); }, 8000));
    EXPECT_EQ (server.getRequests().size(), 3u);
}

TEST (UpdateCheck, RepliesThatAreNotToBeTrusted)
{
    LocalHttpServer server;
    const juce::String& valid = anotherVersion;
    const juce::String nested = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    const juce::String huge = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\", \"pad\": \""
                              + juce::String::repeatedString ("x", 20000) + "\"}";
    const auto validOfSize = [&valid] (int bytes) { return valid + juce::String::repeatedString (" ", bytes - valid.length()); };
    const auto withHeaders = [&valid] (int bytes) { return LocalHttpServer::withHeaderBytes ({ 200, valid }, bytes); };
    constexpr int headerCap = (int) zel::HTTP_EXCHANGE_MAX_HEADER_BYTES;

    struct Case { const char* name; LocalHttpServer::Reply reply; const char* stored; };
    const Case cases[] = {
        { "another version", { 200, valid }, "1.1.6" },
        { "another version, 2xx other than 200", { 203, valid }, "1.1.6" },
        { "this version", { 200, "{\"latestVersionInt\": 65797, \"latestVersion\": \"1.1.5\"}" }, nullptr },
        { "server error", { 500, valid }, nullptr },
        { "not found", { 404, valid }, nullptr },
        { "redirect status without a target", { 302, valid }, nullptr },
        { "body over the cap", { 200, huge }, nullptr },
        { "body of exactly the cap", { 200, validOfSize (zel::UPDATE_REPLY_MAX_BYTES) }, "1.1.6" },
        { "body one byte over the cap", { 200, validOfSize (zel::UPDATE_REPLY_MAX_BYTES + 1) }, nullptr },
        { "headers of exactly the cap", withHeaders (headerCap), "1.1.6" },
        { "headers one byte over the cap", withHeaders (headerCap + 1), nullptr },
        { "deeply nested", { 200, nested }, nullptr },
        { "not JSON", { 200, "<html>update</html>" }, nullptr },
        { "not an object", { 200, "[65798, \"1.1.6\"]" }, nullptr },
        { "code as text", { 200, "{\"latestVersionInt\": \"65798\", \"latestVersion\": \"1.1.6\"}" }, nullptr },
        { "code with a fraction", { 200, "{\"latestVersionInt\": 65798.5, \"latestVersion\": \"1.1.6\"}" }, nullptr },
        { "code missing", { 200, "{\"latestVersion\": \"1.1.6\"}" }, nullptr },
        { "version missing", { 200, "{\"latestVersionInt\": 65798}" }, nullptr },
        { "version as number", { 200, "{\"latestVersionInt\": 65798, \"latestVersion\": 1.16}" }, nullptr },
        { "version with markup", { 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"<b>1.1.6</b>\"}" }, nullptr },
        { "version with too many parts", { 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.2.3.4.5\"}" }, nullptr },
        { "version part too long", { 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.123456\"}" }, nullptr },
        { "four-part version", { 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6.12\"}" }, "1.1.6.12" },
        { "version with an empty part", { 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"1..6\"}" }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto response = fetch (server, c.reply);
        const auto version = Tarvx_zelAudioProcessor::versionFromReply (response);
        if (c.stored == nullptr)
            EXPECT_FALSE (version.has_value()) << version.value_or ("");
        else
            EXPECT_EQ (version.value_or ("<nothing>"), juce::String (c.stored));
    }
}

TEST (UpdateCheck, HandledReplyStoresTheVersionForEveryProcessor)
{
    // The text is process-wide: leave it as it was for the tests that follow.
    struct KeepLatestVersion
    {
        ~KeepLatestVersion() { HttpPoster::setLatestVersionText (before); }
        juce::String before = HttpPoster::getLatestVersionText();
    } keep;

    HttpResponse response;
    response.statusCode = 200;
    response.json = juce::JSON::parse ("{\"latestVersionInt\": 66000, \"latestVersion\": \"1.2.0\"}");

    Tarvx_zelAudioProcessor processor;
    processor.handleResponse (response);
    EXPECT_EQ (processor.getLatestVersion(), "1.2.0");

    response.json = juce::JSON::parse ("{\"latestVersionInt\": 65797, \"latestVersion\": \"\"}");
    processor.handleResponse (response);
    EXPECT_EQ (processor.getLatestVersion(), "1.2.0");

    response.result = juce::Result::fail ("HTTP request failed, check your internet connection");
    response.json = juce::JSON::parse ("{\"latestVersionInt\": 1, \"latestVersion\": \"0.1\"}");
    processor.handleResponse (response);
    EXPECT_EQ (processor.getLatestVersion(), "1.2.0");
}

TEST (UpdateCheck, TransfersEndAtTheDeadline)
{
    const juce::String body = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}" + juce::String::repeatedString (" ", 8000);
    struct Case { const char* name; LocalHttpServer::Reply reply; bool endedByDeadline; };
    const Case slow[] = {
        { "no answer", { 200, body, 8000, 0 }, false },          // curl's own stall time-out ends this
        { "trickled faster than a stall", { 200, body, 0, 20 }, true },
    };
    for (const auto& [name, reply, endedByDeadline] : slow)
    {
        SCOPED_TRACE (name);
        LocalHttpServer server;   // one each: a server busy with the last case would stall the next
        const auto start = juce::Time::getMillisecondCounter();
        const auto response = fetch (server, reply);
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        EXPECT_TRUE (response.result.failed());
        EXPECT_FALSE (Tarvx_zelAudioProcessor::versionFromReply (response).has_value());
        if (endedByDeadline)
        {
            EXPECT_GE (elapsed, HttpPoster::POSTER_TRANSFER_DEADLINE_MS - 100);
        }
        EXPECT_LT (elapsed, HttpPoster::POSTER_STOP_TIMEOUT_MS) << "the deadline must end a transfer before the stop wait does";
    }
}

TEST (UpdateCheck, StoppingAPosterWhoseReplyIsLateReturnsInTimeAndNoReplyReachesIt)
{
    // That the stop cancels the transfer, rather than waiting for its
    // deadline, shows in PosterStop.TheStopCancelsATransferItLetGoInEveryStep.
    LocalHttpServer server;
    server.setReply ({ 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}", 30000, 0 });
    responsesAfterDestruction = 0;

    auto poster = std::make_unique<RecordingPoster>();
    poster->post ("", juce::URL (server.urlFor ("/pluginInit")), startupFields);
    ASSERT_TRUE (server.waitForRequests (1, 5000));

    const auto start = juce::Time::getMillisecondCounter();
    poster.reset();
    EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - start), HttpPoster::POSTER_STOP_TIMEOUT_MS);

    zeltest::pumpMessages (300);
    EXPECT_EQ (responsesAfterDestruction.load(), 0);
}

TEST (UpdateCheck, APosterStoppedRightAfterPostingStillSendsItsRequest)
{
    // A processor that only describes the plug-in is deleted at once; its
    // update check must still go out.
    LocalHttpServer server;
    responsesAfterDestruction = 0;
    {
        RecordingPoster poster;
        poster.post ("", juce::URL (server.urlFor ("/pluginInit")), startupFields);
    }
    EXPECT_EQ (server.getRequests().size(), 1u);
    zeltest::pumpMessages (200);
    EXPECT_EQ (responsesAfterDestruction.load(), 0);
}

TEST (UpdateCheck, AReplyWaitingForDeliveryGoesWithItsPoster)
{
    // The reply is in, but the message thread has not delivered it yet when
    // the poster is destroyed. A new poster then made at the same address,
    // as the heap often places the next instance, must not receive it.
    LocalHttpServer server;
    server.setReply ({ 200, anotherVersion });
    alignas (RecordingPoster) unsigned char place[sizeof (RecordingPoster)];

    const auto postersBefore = zeltest::threadsNamed ("Http poster");
    auto* first = new (place) RecordingPoster();
    const auto thread = zeltest::posterThreadMadeSince (postersBefore);
    EXPECT_NE (thread, 0);
    first->post ("", juce::URL (server.urlFor ("/pluginInit")), startupFields);
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    // Asleep again once the reply waits for the message thread: this one,
    // which delivers nothing while it waits here. (No fatal check while the
    // poster lives in this frame.)
    EXPECT_TRUE (zeltest::eventually ([&] { return zeltest::sleepsUntilWoken (thread); })) << "the thread did not finish its transfer";
    EXPECT_TRUE (first->responses.empty()) << "the reply was delivered before the poster went";
    first->~RecordingPoster();

    auto* next = new (place) RecordingPoster();
    zeltest::pumpMessages (200);
    EXPECT_TRUE (next->responses.empty()) << "a reply meant for the destroyed poster reached the next one";
    next->~RecordingPoster();
}

TEST (UpdateCheck, APostWakesThePostersThreadWhateverItIsDoing)
{
    // A request must not wait for whatever signal comes next: its post wakes
    // the thread, also one that is already asleep, waiting for work.
    LocalHttpServer server;
    server.setReply ({ 200, anotherVersion });
    const juce::URL url (server.urlFor ("/pluginInit"));

    enum class Before { nothing, nothing_threadAsleep, aReply_threadAsleep };
    struct Case { const char* name; Before before; };
    const Case cases[] = {
        { "a new poster, its thread perhaps not started yet", Before::nothing },
        { "its thread asleep, never posted to", Before::nothing_threadAsleep },
        { "its thread asleep again after a reply", Before::aReply_threadAsleep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto postersBefore = zeltest::threadsNamed ("Http poster");
        RecordingPoster poster;

        if (c.before == Before::aReply_threadAsleep)
        {
            poster.post ("", url, startupFields);
            ASSERT_TRUE (zeltest::pumpUntil ([&] { return poster.responses.size() == 1; }, 5000));
        }
        if (c.before != Before::nothing)
        {
            const auto thread = zeltest::posterThreadMadeSince (postersBefore);
            ASSERT_NE (thread, 0) << "no new poster thread";
            ASSERT_TRUE (zeltest::pumpUntil ([&] { return zeltest::sleepsUntilWoken (thread); }, 5000)) << "the thread never went to sleep";
        }

        const auto repliesBefore = poster.responses.size();
        poster.post ("", url, startupFields);
        EXPECT_TRUE (zeltest::pumpUntil ([&] { return poster.responses.size() > repliesBefore; }, 5000))
            << "no reply within 5 s: the post did not wake the thread";
    }
}

TEST (UpdateCheck, UnreachableServiceLeavesTheVersionAlone)
{
    int freePort = 0;
    {
        LocalHttpServer probe;
        freePort = probe.getPort();
    }
    RecordingPoster poster;
    poster.post ("", juce::URL ("http://127.0.0.1:" + juce::String (freePort) + "/pluginInit"), startupFields);
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return ! poster.responses.empty(); }, 5000));
    EXPECT_TRUE (poster.responses[0].result.failed());
    EXPECT_EQ (poster.responses[0].result.getErrorMessage(), "HTTP request failed, check your internet connection");
    EXPECT_FALSE (Tarvx_zelAudioProcessor::versionFromReply (poster.responses[0]).has_value());
}

TEST (UpdateCheck, RedirectsAreFollowedAsHttpSays)
{
    // 307 and 308 repeat the POST with its body; 301, 302 and 303 turn it
    // into a GET without a body or body headers. The Location header comes
    // first in each redirect, where JUCE's own stream would lose it, and the
    // redirect's own body must not count.
    struct Case { int status; const char* method; bool keepsBody; };
    const Case cases[] = {
        { 301, "GET", false }, { 302, "GET", false }, { 303, "GET", false }, { 307, "POST", true }, { 308, "POST", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        LocalHttpServer server;
        server.setReplyFor ("/pluginInit/", LocalHttpServer::redirectTo (c.status, "/final",
                                                                         "{\"latestVersionInt\": 65799, \"latestVersion\": \"1.1.7\"}"));
        server.setReplyFor ("/final", { 200, anotherVersion });

        const auto response = send (server);
        EXPECT_TRUE (response.result.wasOk()) << response.result.getErrorMessage();
        EXPECT_EQ (response.statusCode, 200);
        EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6");

        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 2u);
        EXPECT_EQ (requests[1].target, "/final");
        EXPECT_EQ (requests[1].method, c.method);
        if (c.keepsBody)
        {
            EXPECT_EQ (requests[1].body.toString(), requests[0].body.toString());
            EXPECT_EQ (requests[1].headers["Content-Type"], "application/json");
        }
        else
        {
            EXPECT_EQ (requests[1].body.getSize(), 0u);
            EXPECT_FALSE (requests[1].headers.containsKey ("Content-Type"));
            EXPECT_FALSE (requests[1].headers.containsKey ("Content-Length"));
        }
    }
}

TEST (UpdateCheck, RedirectTargetsResolveAgainstTheRequest)
{
    struct Case { const char* location; const char* target; };   // {origin}: the server's host and port
    const Case cases[] = {
        { "http://{origin}/final", "/final" },
        { "//{origin}/final", "/final" },
        { "final", "/pluginInit/final" },
        { "/final?from=update", "/final?from=update" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location);
        LocalHttpServer server;
        const auto location = juce::String (c.location).replace ("{origin}", "127.0.0.1:" + juce::String (server.getPort()));
        server.setReplyFor ("/pluginInit/", LocalHttpServer::redirectTo (307, location));
        server.setReplyFor (c.target, { 200, anotherVersion });

        const auto response = send (server);
        EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6");
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 2u);
        EXPECT_EQ (requests[1].target, c.target);
        EXPECT_EQ (requests[1].method, "POST");
    }
}

TEST (UpdateCheck, RedirectsToHttpsAreFollowed)
{
    // A service that moves to https keeps its update checks. The test server
    // speaks plain HTTP on the redirect's port: it sees the client open a TLS
    // handshake there (a record of type 22, version 3.x, carrying a
    // ClientHello) and closes the connection, so the check fails as one to
    // an unreachable service does, and the redirect's own body is not taken.
    const int statuses[] = { 301, 308 };
    for (const auto status : statuses)
    {
        SCOPED_TRACE (status);
        LocalHttpServer server;
        const auto location = "https://127.0.0.1:" + juce::String (server.getPort()) + "/final";
        server.setReplyFor ("/pluginInit/", LocalHttpServer::redirectTo (status, location, anotherVersion));

        const auto response = send (server);
        EXPECT_EQ (response.result.getErrorMessage(), juce::String ("HTTP request failed, check your internet connection"));
        EXPECT_EQ (response.statusCode, 0);
        EXPECT_FALSE (offered (response).has_value());
        EXPECT_EQ (server.getRequests().size(), 1u);

        const auto connections = server.getConnections();
        EXPECT_EQ (connections.size(), 2u) << "the https target was not followed";
        const auto second = connections.size() >= 2 ? connections[1] : juce::MemoryBlock();
        const auto* bytes = static_cast<const unsigned char*> (second.getData());
        EXPECT_TRUE (second.getSize() >= 6 && bytes[0] == 22 && bytes[1] == 3 && bytes[5] == 1)
            << "the second connection opened with " << juce::String::toHexString (second.getData(), (int) juce::jmin<size_t> (second.getSize(), 6))
            << " (" << second.getSize() << " bytes), not a TLS ClientHello";
    }
}

TEST (UpdateCheck, AtMostFiveRedirects)
{
    struct Hop { const char* target; int status; const char* next; const char* method; };
    // Five redirects, mixing the codes: a GET stays a GET on 307 and 308.
    const Hop chain[] = {
        { "/pluginInit/", 307, "/1", "POST" }, { "/1", 308, "/2", "POST" }, { "/2", 303, "/3", "POST" },
        { "/3", 307, "/4", "GET" }, { "/4", 301, "/5", "GET" }, { "/5", 200, nullptr, "GET" },
    };
    {
        LocalHttpServer server;
        for (const auto& hop : chain)
            server.setReplyFor (hop.target, hop.next != nullptr ? LocalHttpServer::redirectTo (hop.status, hop.next)
                                                                : LocalHttpServer::Reply { 200, anotherVersion });
        const auto response = send (server);
        EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6");
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), std::size (chain));
        for (size_t i = 0; i < requests.size(); ++i)
        {
            EXPECT_EQ (requests[i].target, chain[i].target);
            EXPECT_EQ (requests[i].method, chain[i].method) << chain[i].target;
        }
    }

    struct Case { const char* name; std::vector<std::pair<const char*, const char*>> redirects; };
    const Case tooMany[] = {
        { "six", { { "/pluginInit/", "/1" }, { "/1", "/2" }, { "/2", "/3" }, { "/3", "/4" }, { "/4", "/5" }, { "/5", "/6" } } },
        { "a loop", { { "/pluginInit/", "/pluginInit/" } } },
    };
    for (const auto& c : tooMany)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server;
        for (const auto& [from, to] : c.redirects)
            server.setReplyFor (from, LocalHttpServer::redirectTo (302, to));
        server.setReplyFor ("/6", { 200, anotherVersion });

        const auto response = send (server);
        EXPECT_TRUE (response.result.failed());
        EXPECT_FALSE (offered (response).has_value());
        EXPECT_EQ (server.getRequests().size(), 6u);
    }
}

TEST (UpdateCheck, RedirectsThatAreNotFollowed)
{
    // {origin}: the server's host and port. Gopher writes its path raw to
    // any port, so a redirect to it could speak to any local service. Only
    // http and https targets are followed, and a Location that is not UTF-8
    // is refused before it becomes text: JUCE's conversion of such bytes
    // writes past what it allocates.
    const char* const refused = "HTTP redirect target refused";
    struct Case { const char* name; int redirect; const char* location; int status; size_t requests; const char* failure; };
    const Case cases[] = {
        { "300 is not a redirect to follow", 300, "/final", 300, 1, nullptr },
        { "to a file", 307, "file:///etc/hostname", 307, 1, refused },
        { "to gopher", 307, "gopher://{origin}/_GET%20/final%20HTTP/1.0%0D%0A%0D%0A", 307, 1, refused },
        { "to a scheme-less host that curl would take for http", 307, "localhost:{port}/final", 307, 1, refused },
        { "to an error page", 302, "/missing", 404, 2, nullptr },
        { "overlong NUL in the target", 307, "http://{origin}/\xc0\x80" "final-final-final-final", 307, 1, refused },
        { "C0 FF in the target", 307, "http://{origin}/\xc0\xff" "final-final-final-final", 307, 1, refused },
        { "Latin-1 a-grave before ASCII", 302, "http://{origin}/\xe0" "final-final-final-final", 302, 1, refused },
        { "cut sequence at the end", 308, "http://{origin}/final\xe2\x82", 308, 1, refused },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server;
        auto location = std::string (c.location);
        if (const auto at = location.find ("{origin}"); at != std::string::npos)
            location.replace (at, 8, "127.0.0.1:" + std::to_string (server.getPort()));
        if (const auto at = location.find ("{port}"); at != std::string::npos)
            location.replace (at, 6, std::to_string (server.getPort()));
        server.setReplyFor ("/pluginInit/", LocalHttpServer::rawReply (c.redirect, "Location: " + location + "\r\n", anotherVersion));
        server.setReplyFor ("/final", { 200, anotherVersion });
        server.setReplyFor ("/missing", { 404, anotherVersion });

        const auto response = send (server);
        EXPECT_EQ (response.result.getErrorMessage(), juce::String (c.failure != nullptr ? c.failure : ""));
        EXPECT_FALSE (offered (response).has_value());
        EXPECT_EQ (response.statusCode, c.status);
        EXPECT_EQ (server.getRequests().size(), c.requests);
        for (const auto& r : server.getRequests())
            EXPECT_NE (r.target, "/final");
    }
}

TEST (UpdateCheck, TheDeadlineCoversEveryRedirect)
{
    // Each hop answers within the deadline; together they do not.
    const auto hopDelay = HttpPoster::POSTER_TRANSFER_DEADLINE_MS * 2 / 5;
    LocalHttpServer server;
    auto first = LocalHttpServer::redirectTo (307, "/1");
    auto second = LocalHttpServer::redirectTo (307, "/2");
    first.delayMs = second.delayMs = hopDelay;
    server.setReplyFor ("/pluginInit/", first);
    server.setReplyFor ("/1", second);
    server.setReplyFor ("/2", { 200, anotherVersion, hopDelay, 0 });

    const auto start = juce::Time::getMillisecondCounter();
    const auto response = send (server);
    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
    EXPECT_TRUE (response.result.failed());
    EXPECT_FALSE (offered (response).has_value());
    EXPECT_GE (elapsed, HttpPoster::POSTER_TRANSFER_DEADLINE_MS - 100);
    EXPECT_LT (elapsed, HttpPoster::POSTER_STOP_TIMEOUT_MS) << "the deadline must end a transfer before the stop wait does";
}

TEST (UpdateCheck, ReplyHeadersAreTheFinalReplysOwn)
{
    // An interim 1xx reply comes before the final one; its headers say
    // nothing about the reply.
    LocalHttpServer::Reply reply { 200, anotherVersion };
    reply.interimStatus = 103;
    reply.interimHeaders.set ("X-Interim", "yes");
    reply.interimHeaders.set ("Content-Type", "text/html");
    reply.headers.set ("X-Twice", "a");

    LocalHttpServer server;
    const auto response = fetch (server, reply);
    EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6");
    EXPECT_EQ (response.statusCode, 200);
    EXPECT_EQ (response.responseHeaders["content-type"], juce::String ("application/json"));
    EXPECT_FALSE (response.responseHeaders.containsKey ("X-Interim"));
    EXPECT_EQ (response.responseHeaders["x-twice"], "a");
}

namespace
{
// "name: x...x" lines, none over 1000 bytes, that together take exactly bytes.
std::string headerLinesOf (size_t bytes, const std::string& name)
{
    const auto head = name + ": ";
    const auto shortest = head.size() + 2;
    std::string lines;
    while (bytes > 0)
    {
        auto line = std::min<size_t> (bytes, 1000);
        if (bytes > line && bytes - line < shortest)
            line -= shortest;
        lines += head + std::string (line - shortest, 'x') + "\r\n";
        bytes -= line;
    }
    return lines;
}

// An interim reply of exactly totalBytes, its status line included.
std::string interimReply (size_t totalBytes)
{
    const std::string status = "HTTP/1.1 103 Early Hints\r\n";
    return status + headerLinesOf (totalBytes - status.size() - 2, "X-Early") + "\r\n";
}

// A final reply whose lines after the status line take exactly headerBytes.
std::string finalReply (size_t headerBytes, const std::string& before = {})
{
    const std::string status = "HTTP/1.1 200 Test\r\n";
    const auto usual = LocalHttpServer::rawReply (200, {}, anotherVersion).raw.size() - status.size()
                       - (size_t) anotherVersion.getNumBytesAsUTF8();
    return before + LocalHttpServer::rawReply (200, headerLinesOf (headerBytes - usual, "X-Pad"), anotherVersion).raw;
}

// The body in one chunk, then trailers taking exactly trailerBytes with the blank line that ends them.
std::string chunkedReply (size_t trailerBytes)
{
    const auto body = anotherVersion.toStdString();
    char size[16];
    std::snprintf (size, sizeof (size), "%zx", body.size());
    return "HTTP/1.1 200 Test\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
           + std::string (size) + "\r\n" + body + "\r\n0\r\n" + headerLinesOf (trailerBytes - 2, "X-Trailer") + "\r\n";
}

LocalHttpServer::Reply raw (std::string bytes)
{
    LocalHttpServer::Reply reply;
    reply.raw = std::move (bytes);
    return reply;
}
}

TEST (UpdateCheck, EveryHeaderLineCountsAgainstACap)
{
    // Each reply's lines after its status line (the blank line included)
    // may take the cap; interim replies together have a cap of their own,
    // status lines included. Only the end of an interim reply starts a new
    // count, so neither a line that looks like a status line nor trailers
    // after the body get around it.
    constexpr auto cap = zel::HTTP_EXCHANGE_MAX_HEADER_BYTES;
    constexpr auto interimCap = zel::HTTP_EXCHANGE_MAX_INTERIM_BYTES;
    const auto floodBehindStatusLookalikes = "HTTP/1.1 200 Test\r\n"
                                             + repeated (repeated ("X-Flood: a\r\n", 12 * 1024) + "HTTP/x: y\r\n", 290 * 1024)
                                             + "Content-Length: 2\r\n\r\n{}";
    const auto floodOfShortLines = "HTTP/1.1 200 Test\r\n" + repeated ("X-Many: a\r\n", 290 * 1024) + "Content-Length: 2\r\n\r\n{}";

    struct Case { const char* name; std::string reply; bool read; };
    const Case cases[] = {
        { "290 KiB of short lines with an HTTP/ line every 12 KiB", floodBehindStatusLookalikes, false },
        { "290 KiB of short lines", floodOfShortLines, false },
        { "final reply at the cap", finalReply (cap), true },
        { "final reply one byte over the cap", finalReply (cap + 1), false },
        { "interim reply near the cap, then final reply near the cap", finalReply (cap - 64, interimReply (cap - 64)), true },
        { "interim replies together at their cap", finalReply (200, interimReply (interimCap / 2) + interimReply (interimCap / 2)), true },
        { "interim replies together one byte over their cap",
          finalReply (200, interimReply (interimCap / 2) + interimReply (interimCap / 2 + 1)), false },
        { "status line over the cap", "HTTP/1.1 200 " + std::string (cap, 'x') + "\r\n" + finalReply (200).substr (19), false },
        { "trailers within the final reply's cap", chunkedReply (cap / 2), true },
        { "trailers past the final reply's cap", chunkedReply (cap + 1), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server;
        const auto start = juce::Time::getMillisecondCounter();
        const auto response = fetch (server, raw (c.reply));
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        // A reply that ran into the deadline would have failed as incomplete.
        if (c.read)
            EXPECT_EQ (offered (response).value_or ("<nothing>"), juce::String ("1.1.6")) << response.result.getErrorMessage();
        else
            EXPECT_EQ (response.result.getErrorMessage(), juce::String ("HTTP reply too long"));
        std::printf ("%s: %s in %d ms\n", c.name, response.result.wasOk() ? "read" : response.result.getErrorMessage().toRawUTF8(), elapsed);
    }
}

TEST (UpdateCheck, InterimRepliesAreTheOnesCurlReads)
{
    // curl reads a status code more loosely than "HTTP/1.1 NNN reason": a
    // line it takes for a 1xx starts an interim reply, whose headers are
    // not the final reply's, however it is spelt.
    const char* const statusLines[] = {
        "HTTP/1.1 103 Early Hints",
        "HTTP/1.1 150 Unassigned",    // codes without a name, up to the last 1xx
        "HTTP/1.1 199 Unassigned",
        "HTTP/1.1 100",
        "HTTP/1.0 100 Continue",
        "HTTP/2 100 Continue",
        "HTTP/1.1  100 Continue",     // two spaces before the code
        "HTTP/1.1   100 Continue",    // three
        "HTTP/1.1 100\tContinue",     // a tab after the code
        "HTTP/1.1 100x",              // a letter right after it
    };

    // And it ends a reply's headers at the first line that begins with CR
    // or LF, whatever else that line holds.
    const char* const headerEnds[] = { "\r\n", "\n", "\r junk\r\n", "\rX-Interim: end\r\n" };

    for (const auto* statusLine : statusLines)
    {
        for (const auto* headerEnd : headerEnds)
        {
            SCOPED_TRACE (std::string (statusLine) + ", headers ended by " + juce::String (headerEnd).replace ("\r", "\\r").replace ("\n", "\\n").toStdString());
            const auto interim = std::string (statusLine) + "\r\nX-Interim: yes\r\nContent-Type: text/html\r\n" + headerEnd;
            LocalHttpServer server;
            const auto response = fetch (server, raw (interim + LocalHttpServer::rawReply (200, "X-Final: yes\r\n", anotherVersion).raw));
            EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6") << response.result.getErrorMessage();
            EXPECT_EQ (response.statusCode, 200);
            EXPECT_EQ (response.responseHeaders["content-type"], juce::String ("application/json"));
            EXPECT_EQ (response.responseHeaders["x-final"], juce::String ("yes"));
            EXPECT_FALSE (response.responseHeaders.containsKey ("X-Interim")) << "the interim reply's headers were taken for the final ones";
        }
    }
}

TEST (UpdateCheck, ReplyHeadersReadAsCurlWouldJoinThem)
{
    // Repeated names (in any case) are joined with commas, a folded line
    // continues its header, and a header that is not UTF-8 is left out.
    constexpr auto cap = zel::HTTP_EXCHANGE_MAX_HEADER_BYTES;
    const std::string lines = "X-Twice: a\r\nx-twice: b\r\nX-Folded: one\r\n \t two \r\nX-Empty:\r\n"
                              "X-Latin: caf\xe9\r\nX-Caf\xe9: v\r\nX-Overlong: \xc0\xaf\r\nX-Last: z\r\n";
    const auto manyLines = repeated ("X-Many: a\r\n", cap - 100);
    const auto many = std::count (manyLines.begin(), manyLines.end(), '\n');

    LocalHttpServer server;
    auto response = fetch (server, LocalHttpServer::rawReply (200, lines, anotherVersion));
    EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6");
    const auto& headers = response.responseHeaders;
    EXPECT_EQ (headers["x-twice"], "a,b");
    EXPECT_EQ (headers["X-FOLDED"], "one two");
    EXPECT_TRUE (headers.containsKey ("X-Empty"));
    EXPECT_EQ (headers["x-last"], "z");
    EXPECT_FALSE (headers.containsKey ("X-Latin"));
    EXPECT_FALSE (headers.containsKey ("X-Overlong"));
    EXPECT_EQ (headers.size(), 7) << headers.getDescription();   // the three usual ones too

    response = fetch (server, LocalHttpServer::rawReply (200, manyLines, anotherVersion));
    EXPECT_EQ (offered (response).value_or ("<nothing>"), "1.1.6") << response.result.getErrorMessage();
    EXPECT_EQ (response.responseHeaders["x-many"], juce::String::repeatedString ("a,", (int) many).dropLastCharacters (1));
}

TEST (UpdateCheck, RequestHeadersCannotCarryAnotherLine)
{
    struct Case { const char* name; const char* key; const char* value; };
    const Case cases[] = {
        { "CR LF in a value", "X-Note", "a\r\nX-Injected: yes" },
        { "LF in a value", "X-Note", "a\nX-Injected: yes" },
        { "CR in a value", "X-Note", "a\rX-Injected: yes" },
        { "CR LF in a name", "X-Note\r\nX-Injected", "yes" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server;
        server.setReply ({ 200, anotherVersion });
        HttpRequest request (juce::URL (server.urlFor ("/pluginInit")));
        request.method = "POST";
        request.headers.set (c.key, c.value);
        request.body.setProperty ("product", "zel");
        HttpResponse response;
        HttpPoster::performRequest (request, response);

        EXPECT_TRUE (response.result.failed());
        for (const auto& r : server.getRequests())
            EXPECT_FALSE (r.headers.containsKey ("X-Injected")) << "a header was smuggled in";
        EXPECT_TRUE (server.getRequests().empty());
    }
}
