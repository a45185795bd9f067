#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <map>

/*  Small asynchronous HTTP client for the update check.

    post() queues a JSON POST; the poster's own thread ("Http poster")
    performs queued requests one at a time and hands each finished result
    back to the message thread, where handleResponse() receives it. Network
    work never runs on the message or audio thread.

    Redirects are followed one hop at a time (see HttpExchange.h). Every
    transfer, redirects included, has one overall deadline below the stop
    wait, and a poster that is being stopped cancels its running transfer,
    which ends in every step, name lookup included, so that stopping
    returns within POSTER_FINISH_GRACE_MS and half a second and never kills
    the thread. Replies are untrusted: the body is capped and parsed by a
    reader whose nesting and numbers are bounded.
*/
struct HttpResponse
{
    juce::Result result { juce::Result::ok() };   // failure text, or ok
    juce::StringPairArray responseHeaders;         // keys compared without case
    juce::var json;                                // the parsed reply
    juce::String text;                             // the reply body as received, when it is UTF-8
    int statusCode = 0;                            // 0 until a reply arrives
};

struct HttpRequest
{
    HttpRequest() = default;
    explicit HttpRequest (const juce::URL& target) : url (target) {}

    HttpResponse response;
    juce::URL url;
    juce::StringPairArray headers;
    juce::String method;
    juce::String subPath;
    juce::DynamicObject body;    // its properties form the JSON body
};

class HttpPosterThread;

class HttpPoster
{
public:
    static constexpr int POSTER_STOP_TIMEOUT_MS = 5000;     // the most a stop may make its caller wait; the grace and the cancel wait stay below it
    static constexpr int posterConnectTimeoutMs = 3000;     // connection time-out of a transfer
    static constexpr int posterMaxRedirects = 5;
    static constexpr int postBodyMaxDecimals = 20;          // decimal places of numbers in a body
    static constexpr int POSTER_TRANSFER_DEADLINE_MS = 4000; // a whole transfer, well inside the stop wait
    static constexpr int POSTER_FINISH_GRACE_MS = 2000;     // what a stopping poster still lets finish
    static constexpr int POSTER_CANCEL_WAIT_MS = 400;       // for a cancelled transfer to end, after the grace

    HttpPoster();
    virtual ~HttpPoster();

    // Queues a POST of fields (as a JSON object, in key order) to url. A
    // non-empty onceKey is posted at most once per loaded module.
    void post (const juce::String& onceKey, const juce::URL& url, const std::map<juce::String, juce::String>& fields);

    // Called on the message thread for each finished request of this poster.
    virtual void handleResponse (const HttpResponse&) {}

    // Drops undelivered results, lets a queued or running transfer finish
    // for up to POSTER_FINISH_GRACE_MS (its reply is dropped), then cancels
    // it and waits up to POSTER_CANCEL_WAIT_MS for the thread to end. A
    // thread that still runs then is left to end by itself, never killed,
    // and frees what it owns when it ends; when this module cannot be kept
    // mapped for it, the stop waits for it instead (its transfer's deadline
    // bounds the wait). An idle poster stops at once.
    // Derived classes call it first in their destructor, so that no
    // callback can reach a half-destroyed object. Safe to call twice.
    void stopPoster();

    // Process-wide text of the last reply that named another version.
    static juce::String getLatestVersionText();
    static void setLatestVersionText (const juce::String& text);

    // Lets another thread cancel the transfer that performRequest is running.
    struct TransferSlot
    {
        std::atomic<bool> cancelled { false };

        void cancel() { cancelled = true; }
    };

    // Performs one request on the calling thread (no queue, no delivery),
    // following up to posterMaxRedirects redirects, and ending it at the
    // transfer deadline or when slot is cancelled.
    static void performRequest (HttpRequest& request, HttpResponse& out, TransferSlot* slot = nullptr);

private:
    static_assert (POSTER_FINISH_GRACE_MS + POSTER_CANCEL_WAIT_MS < POSTER_STOP_TIMEOUT_MS,
                   "a stopping poster waits no longer than the stop wait");

    friend class HttpPosterThread;
    std::unique_ptr<HttpPosterThread> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpPoster)
};
