#include "HttpPoster.h"
#include "HttpExchange.h"
#include "LibraryPin.h"
#include "UpdateReply.h"

namespace
{
// Process-wide state of this module, shared by every poster.
struct PosterStatics
{
    juce::CriticalSection postQueueLock;   // every queue and pendingResults
    juce::CriticalSection sharedTextLock;  // postedOnceKeys and latestVersionText
    juce::StringArray postedOnceKeys;
    juce::String latestVersionText;
};

PosterStatics& statics()
{
    static PosterStatics s;
    return s;
}

struct PendingResult
{
    HttpPoster* poster;
    HttpResponse response;
};

juce::Array<PendingResult>& pendingResults()
{
    static juce::Array<PendingResult> results;
    return results;
}

void deliverPendingResults()
{
    auto& s = statics();
    const juce::ScopedLock sl (s.postQueueLock);
    auto& results = pendingResults();
    for (auto& entry : results)
        entry.poster->handleResponse (entry.response);
    results.clear();
}

// Called with postQueueLock held.
void removePendingResultsOf (HttpPoster* poster)
{
    pendingResults().removeIf ([poster] (const PendingResult& r) { return r.poster == poster; });
}
}

//==============================================================================
class HttpPosterThread : public juce::Thread
{
public:
    explicit HttpPosterThread (HttpPoster& o) : juce::Thread ("Http poster"), owner (o) {}

    void enqueue (const HttpRequest& request)
    {
        const juce::ScopedLock sl (statics().postQueueLock);
        queue.push_back (std::make_unique<HttpRequest> (request));
        notify();
    }

    void run() override
    {
        for (;;)
        {
            // Everything queued is performed before sleeping again: a request
            // queued during a transfer must not wait for a signal that may
            // never come. A finishing poster's queue is still worked off.
            while (! threadShouldExit())
            {
                std::unique_ptr<HttpRequest> request;
                {
                    const juce::ScopedLock sl (statics().postQueueLock);
                    if (queue.empty())
                        break;
                    request = std::move (queue.front());
                    queue.erase (queue.begin());
                }

                HttpResponse response;
                HttpPoster::performRequest (*request, response, &slot);

                // Told to exit, the thread touches nothing shared any more:
                // its poster may be gone (see HttpPoster::stopPoster).
                if (threadShouldExit())
                    return;

                // A poster that is going away gets no more replies.
                const juce::ScopedLock sl (statics().postQueueLock);
                if (! finishing)
                {
                    pendingResults().add ({ &owner, std::move (response) });
                    juce::MessageManager::callAsync (deliverPendingResults);
                }
            }

            if (threadShouldExit() || finishing)
                return;
            wait (-1);
        }
    }

    std::atomic<bool> finishing { false };   // set under postQueueLock
    HttpPoster& owner;
    std::vector<std::unique_ptr<HttpRequest>> queue;   // guarded by postQueueLock
    HttpPoster::TransferSlot slot;
};

//==============================================================================
HttpPoster::HttpPoster()
    : worker (std::make_unique<HttpPosterThread> (*this))
{
    worker->startThread();
}

HttpPoster::~HttpPoster()
{
    stopPoster();
}

void HttpPoster::stopPoster()
{
    if (worker == nullptr)
        return;

    {
        // From here on no reply reaches this poster: one being delivered
        // right now is finished first (delivery holds the lock), the
        // undelivered ones go, and the thread adds no more.
        const juce::ScopedLock sl (statics().postQueueLock);
        worker->finishing = true;
        removePendingResultsOf (this);
    }
    worker->notify();

    // A processor that only describes the plug-in lives for milliseconds but
    // may own the module's one update check: let what is queued or running
    // finish for a short while, then cancel the transfer, which ends it in
    // whatever step it is (name lookup included) within milliseconds.
    if (! worker->waitForThreadToExit (POSTER_FINISH_GRACE_MS))
    {
        worker->signalThreadShouldExit();
        worker->slot.cancel();
        worker->notify();

        if (! worker->waitForThreadToExit (POSTER_CANCEL_WAIT_MS))
        {
            // Still running: the thread is never killed (JUCE's forced stop
            // unwinds it through a catch-all, which aborts the host). It ends
            // by itself once its transfer returns and touches nothing of this
            // poster on the way; until then it runs this module's code, which
            // therefore stays mapped, and it keeps its own object, which is
            // let go here rather than deleted.
            zel::keepLibraryLoaded (reinterpret_cast<const void*> (&deliverPendingResults));
            juce::ignoreUnused (worker.release());
            return;
        }
    }

    {
        // Requests still queued are dropped unsent.
        const juce::ScopedLock sl (statics().postQueueLock);
        worker->queue.clear();
    }
    worker.reset();
}

void HttpPoster::post (const juce::String& onceKey, const juce::URL& url, const std::map<juce::String, juce::String>& fields)
{
    if (worker == nullptr)
        return;

    if (onceKey.isNotEmpty())
    {
        auto& s = statics();
        const juce::ScopedLock sl (s.sharedTextLock);
        if (s.postedOnceKeys.contains (onceKey))
            return;
        s.postedOnceKeys.add (onceKey);
    }

    // Constructed, not assigned: JUCE's MemoryBlock copy-assignment passes a
    // null pointer to memcpy for an empty block (the URL's POST data).
    HttpRequest request (url);
    request.headers.set ("Content-Type", "application/json");
    request.method = "POST";
    for (const auto& [key, value] : fields)
        request.body.setProperty (key, value);

    worker->enqueue (request);
}

juce::String HttpPoster::getLatestVersionText()
{
    auto& s = statics();
    const juce::ScopedLock sl (s.sharedTextLock);
    return s.latestVersionText;
}

void HttpPoster::setLatestVersionText (const juce::String& text)
{
    auto& s = statics();
    const juce::ScopedLock sl (s.sharedTextLock);
    s.latestVersionText = text;
}

namespace
{
bool isFollowedRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// 301, 302 and 303 turn the request into a GET without a body; 307 and 308
// repeat it as it was.
void redirect (zel::HttpExchange& exchange, int status, const juce::String& target)
{
    exchange.url = target;
    if (status == 307 || status == 308)
        return;
    exchange.method = "GET";
    exchange.body.reset();
    const auto keys = exchange.headers.getAllKeys();
    for (const auto& key : keys)
        if (key.startsWithIgnoreCase ("Content-"))
            exchange.headers.remove (juce::StringRef (key));
}
}

void HttpPoster::performRequest (HttpRequest& request, HttpResponse& out, TransferSlot* slot)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) POSTER_TRANSFER_DEADLINE_MS;
    static const std::atomic<bool> neverCancelled { false };
    const auto& cancelled = slot != nullptr ? slot->cancelled : neverCancelled;

    zel::HttpExchange exchange;
    exchange.method = request.method;
    exchange.url = request.url.getChildURL (request.subPath).toString (true);
    exchange.headers = request.headers;
    if (request.body.getProperties().size() > 0)
    {
        juce::MemoryOutputStream json;
        json.setNewLineString ("\r\n");
        request.body.writeAsJSON (json, 0, false, postBodyMaxDecimals);
        exchange.body = json.getMemoryBlock();
    }

    auto& response = request.response;
    for (int redirects = 0;; ++redirects)
    {
        auto reply = zel::performHttpExchange (exchange, posterConnectTimeoutMs, deadline,
                                               (size_t) zel::UPDATE_REPLY_MAX_BYTES, cancelled);
        response.statusCode = reply.statusCode;
        response.responseHeaders = reply.headers;

        using Outcome = zel::HttpExchangeReply::Outcome;
        if (reply.outcome == Outcome::noReply)
        {
            response.result = juce::Result::fail ("HTTP request failed, check your internet connection");
            break;
        }
        if (reply.outcome == Outcome::tooLong)
        {
            response.result = juce::Result::fail ("HTTP reply too long");
            break;
        }
        if (reply.outcome == Outcome::incomplete)
        {
            response.result = juce::Result::fail ("HTTP transfer did not complete");
            break;
        }

        if (isFollowedRedirect (reply.statusCode) && reply.redirectUrl.isNotEmpty())
        {
            if (redirects == posterMaxRedirects)
            {
                response.result = juce::Result::fail ("HTTP request redirected too often");
                break;
            }
            redirect (exchange, reply.statusCode, reply.redirectUrl);
            continue;
        }

        // The final answer: the reply rules apply to it alone.
        response.text = juce::String::createStringFromData (reply.body.getData(), (int) reply.body.getSize());
        response.result = zel::parseUpdateReply (reply.body.getData(), reply.body.getSize(), response.json);
        break;
    }

    out = response;
}
