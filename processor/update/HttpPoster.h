#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <chrono>
#include <map>

/*  Small asynchronous HTTP client for the update check.

    post() queues a JSON POST; the poster's own thread ("Http poster")
    performs queued requests one at a time and hands each finished result
    back to the message thread, where handleResponse() receives it. Network
    work never runs on the message or audio thread.

    Redirects are followed one hop at a time (see HttpExchange.h). Every
    transfer, redirects included, has one overall deadline, and a poster
    that is being stopped cancels its running transfer, which ends in every
    step, name lookup included. A stop never kills the thread, and returns
    within POSTER_FINISH_GRACE_MS + POSTER_CANCEL_WAIT_MS: a thread that has
    not ended by then (the machine did not let it run) is let go, and the
    module is kept mapped for it. When the module cannot be kept mapped, the
    stop waits for the thread instead, until its transfer's deadline and
    POSTER_LET_GO_EXIT_MARGIN_MS more, and lets it go only then: 5 s after
    that transfer began, so 5 s after the stop began for a transfer already
    running, 7.4 s at most for one begun during the grace.
    A process that exits through exit() first waits for every thread let
    go, each until that same bound, so that none still runs when the exit
    handlers of OpenSSL and the other libraries, and this module's static
    destructors, run (see LetGoThreads.h); a host that ends otherwise never
    waits for them.
    Replies are untrusted: the body is capped and parsed by a reader whose
    nesting and numbers are bounded.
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
    static constexpr int POSTER_STOP_TIMEOUT_MS = 5000;     // the most a stop may make its caller wait while the module can be kept mapped; the grace and the cancel wait stay below it
    static constexpr int posterConnectTimeoutMs = 3000;     // connection time-out of a transfer
    static constexpr int posterMaxRedirects = 5;
    static constexpr int postBodyMaxDecimals = 20;          // decimal places of numbers in a body
    static constexpr int POSTER_TRANSFER_DEADLINE_MS = 4000; // a whole transfer, well inside the stop wait
    static constexpr int POSTER_FINISH_GRACE_MS = 2000;     // what a stopping poster still lets finish
    static constexpr int POSTER_CANCEL_WAIT_MS = 400;       // for a cancelled transfer to end, after the grace
    static constexpr int POSTER_LET_GO_EXIT_MARGIN_MS = 1000; // past its transfer's deadline, for a let-go thread to come out of it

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
    // thread that still runs then is let go, never killed: it ends by
    // itself and frees what it owns when it ends, and the process's exit
    // waits for it. When this module cannot be kept mapped for it, the stop
    // first waits for it until its transfer's deadline and
    // POSTER_LET_GO_EXIT_MARGIN_MS more. An idle poster stops at once.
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
        // The running transfer's deadline; the clock's epoch while none runs.
        std::atomic<std::chrono::steady_clock::time_point> deadline { std::chrono::steady_clock::time_point {} };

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
