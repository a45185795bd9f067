#include "HttpPoster.h"
#include "HttpExchange.h"
#include "LetGoThreads.h"
#include "LibraryPin.h"
#include "UpdateReply.h"
#include "Utf8Text.h"

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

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
namespace
{
// What the poster's thread works with. Poster and thread share it, and the
// last of them to let go frees it: a thread that outlives its poster's stop
// frees everything it owns when it ends.
struct PosterWork
{
    explicit PosterWork (HttpPoster& o) : owner (o) {}

    HttpPoster& owner;                                 // touched only while finishing is false
    std::vector<std::unique_ptr<HttpRequest>> queue;   // guarded by postQueueLock
    std::atomic<bool> finishing { false };             // set under postQueueLock
    std::atomic<bool> exitRequested { false };
    HttpPoster::TransferSlot slot;
    juce::WaitableEvent wakeUp;                        // resets itself when a wait returns
    // Stays signalled. Shared apart: a let-go thread's keeper waits on it,
    // and the thread still frees the rest when it ends.
    std::shared_ptr<juce::WaitableEvent> exited = std::make_shared<juce::WaitableEvent> (true);
};

void runPoster (PosterWork& work)
{
    for (;;)
    {
        // Everything queued is performed before sleeping again: a request
        // queued during a transfer must not wait for a signal that may
        // never come. A finishing poster's queue is still worked off.
        while (! work.exitRequested)
        {
            std::unique_ptr<HttpRequest> request;
            {
                const juce::ScopedLock sl (statics().postQueueLock);
                if (work.queue.empty())
                    break;
                request = std::move (work.queue.front());
                work.queue.erase (work.queue.begin());
            }

            HttpResponse response;
            HttpPoster::performRequest (*request, response, &work.slot);

            // Told to exit, the thread touches nothing shared any more:
            // its poster may be gone (see HttpPoster::stopPoster).
            if (work.exitRequested)
                return;

            // A poster that is going away gets no more replies.
            const juce::ScopedLock sl (statics().postQueueLock);
            if (! work.finishing)
            {
                pendingResults().add ({ &work.owner, std::move (response) });
                juce::MessageManager::callAsync (deliverPendingResults);
            }
        }

        if (work.exitRequested || work.finishing)
            return;
        work.wakeUp.wait (-1);
    }
}
}

class HttpPosterThread
{
public:
    explicit HttpPosterThread (HttpPoster& owner) : work (std::make_shared<PosterWork> (owner))
    {
        try
        {
            thread = std::thread ([shared = work]
            {
                juce::Thread::setCurrentThreadName ("Http poster");
                runPoster (*shared);
                shared->exited->signal();
            });
        }
        catch (const std::system_error&)
        {
            // No thread: the poster posts nothing.
        }
    }

    bool isRunning() const { return thread.joinable(); }

    bool waitForExit (int timeoutMs)
    {
        if (! work->exited->wait (timeoutMs))
            return false;
        thread.join();   // returns as soon as the thread has left its function
        return true;
    }

    // The latest a thread let go now is to have ended by: its transfer's
    // deadline, or that of one starting now, and the time to come out of it.
    std::chrono::steady_clock::time_point letGoBound() const
    {
        auto deadline = work->slot.deadline.load();
        if (deadline == std::chrono::steady_clock::time_point {})
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (HttpPoster::POSTER_TRANSFER_DEADLINE_MS);
        return deadline + std::chrono::milliseconds (HttpPoster::POSTER_LET_GO_EXIT_MARGIN_MS);
    }

    // The thread ends by itself later and frees its share of the work then;
    // the process's exit waits for it until waitUntil.
    void letGo (std::chrono::steady_clock::time_point waitUntil)
    {
        zel::keepLetGoThread (std::move (thread), work->exited, waitUntil);
    }

    std::shared_ptr<PosterWork> work;
    std::thread thread;
};

//==============================================================================
HttpPoster::HttpPoster()
    : worker (std::make_unique<HttpPosterThread> (*this))
{
}

HttpPoster::~HttpPoster()
{
    stopPoster();
}

void HttpPoster::stopPoster()
{
    if (worker == nullptr)
        return;

    auto& work = *worker->work;
    {
        // From here on no reply reaches this poster: one being delivered
        // right now is finished first (delivery holds the lock), the
        // undelivered ones go, and the thread adds no more.
        const juce::ScopedLock sl (statics().postQueueLock);
        work.finishing = true;
        removePendingResultsOf (this);
    }
    work.wakeUp.signal();

    if (worker->isRunning())
    {
        // A processor that only describes the plug-in lives for milliseconds
        // but may own the module's one update check: let what is queued or
        // running finish for a short while, then cancel the transfer, which
        // ends it in whatever step it is (name lookup included) within
        // milliseconds.
        if (! worker->waitForExit (POSTER_FINISH_GRACE_MS))
        {
            work.exitRequested = true;
            work.slot.cancel();
            work.wakeUp.signal();

            if (! worker->waitForExit (POSTER_CANCEL_WAIT_MS))
            {
                // Still running: the thread is never killed (a forced stop
                // unwinds it through a catch-all, which aborts the host). It
                // ends by itself once its transfer returns, touches nothing of
                // this poster on the way, and then frees what it owns. Until
                // then it runs this module's code, which therefore must stay
                // mapped; when it cannot be kept so, the stop waits for the
                // thread instead, as long as its transfer may last, and past
                // that lets it go all the same.
                const auto bound = worker->letGoBound();
                if (zel::keepLibraryLoaded (reinterpret_cast<const void*> (&deliverPendingResults)))
                {
                    worker->letGo (bound);
                }
                else
                {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (bound - std::chrono::steady_clock::now());
                    if (! worker->waitForExit ((int) juce::jmax<std::chrono::milliseconds::rep> (0, left.count())))
                        worker->letGo (bound);
                }
            }
        }
    }

    {
        // Requests still queued are dropped unsent.
        const juce::ScopedLock sl (statics().postQueueLock);
        work.queue.clear();
    }
    worker.reset();
}

void HttpPoster::post (const juce::String& onceKey, const juce::URL& url, const std::map<juce::String, juce::String>& fields)
{
    if (worker == nullptr || ! worker->isRunning())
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

    auto& work = *worker->work;
    const juce::ScopedLock sl (statics().postQueueLock);
    work.queue.push_back (std::make_unique<HttpRequest> (request));
    work.wakeUp.signal();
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
    if (slot != nullptr)
        slot->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (POSTER_TRANSFER_DEADLINE_MS);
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

        if (isFollowedRedirect (reply.statusCode) && reply.redirectRefused)
        {
            response.result = juce::Result::fail ("HTTP redirect target refused");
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
        response.result = zel::parseUpdateReply (reply.body.getData(), reply.body.getSize(), response.json);
        const std::string_view bodyText (static_cast<const char*> (reply.body.getData()), reply.body.getSize());
        if (zel::isStrictUtf8 (bodyText))
            response.text = juce::String::fromUTF8 (bodyText.data(), (int) bodyText.size());
        break;
    }

    out = response;
    if (slot != nullptr)
        slot->deadline = std::chrono::steady_clock::time_point {};
}
