#include "HttpPoster.h"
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

void removePendingResultsOf (HttpPoster* poster)
{
    const juce::ScopedLock sl (statics().postQueueLock);
    pendingResults().removeIf ([poster] (const PendingResult& r) { return r.poster == poster; });
}

/*  Cancels transfers that run past their deadline. curl's own time-outs
    bound the connection and a stalled stream, but not a server that keeps
    trickling bytes; this thread bounds the whole transfer. */
class TransferWatchdog : private juce::Thread
{
public:
    TransferWatchdog() : juce::Thread ("Http deadline") { startThread(); }
    ~TransferWatchdog() override { stopThread (2000); }

    void watch (juce::WebInputStream* stream, juce::uint32 deadline)
    {
        const juce::ScopedLock sl (lock);
        watched.push_back ({ stream, deadline });
        notify();
    }

    void unwatch (juce::WebInputStream* stream)
    {
        const juce::ScopedLock sl (lock);
        watched.erase (std::remove_if (watched.begin(), watched.end(), [stream] (const Entry& e) { return e.stream == stream; }),
                       watched.end());
    }

private:
    struct Entry
    {
        juce::WebInputStream* stream;
        juce::uint32 deadline;
    };

    void run() override
    {
        while (! threadShouldExit())
        {
            {
                // Cancelling under the lock keeps the stream alive: its owner
                // unwatches it (taking this lock) before destroying it.
                const juce::ScopedLock sl (lock);
                const auto now = juce::Time::getMillisecondCounter();
                for (auto& e : watched)
                {
                    if (e.stream != nullptr && (juce::int32) (now - e.deadline) >= 0)
                    {
                        e.stream->cancel();
                        e.stream = nullptr;
                    }
                }
            }
            wait (25);
        }
    }

    juce::CriticalSection lock;
    std::vector<Entry> watched;
};

class ScopedWatch
{
public:
    ScopedWatch (TransferWatchdog& w, juce::WebInputStream& s) : watchdog (w), stream (s)
    {
        watchdog.watch (&stream, juce::Time::getMillisecondCounter() + (juce::uint32) HttpPoster::POSTER_TRANSFER_DEADLINE_MS);
    }
    ~ScopedWatch() { watchdog.unwatch (&stream); }

private:
    TransferWatchdog& watchdog;
    juce::WebInputStream& stream;
};

class ScopedSlot
{
public:
    ScopedSlot (HttpPoster::TransferSlot* s, juce::WebInputStream& stream) : slot (s)
    {
        if (slot == nullptr)
            return;
        const juce::ScopedLock sl (slot->lock);
        slot->running = &stream;
        if (slot->cancelled)
            stream.cancel();
    }
    ~ScopedSlot()
    {
        if (slot == nullptr)
            return;
        const juce::ScopedLock sl (slot->lock);
        slot->running = nullptr;
    }

private:
    HttpPoster::TransferSlot* slot;
};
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
        while (! threadShouldExit())
        {
            // Everything queued is performed before sleeping again: a request
            // queued during a transfer must not wait for a signal that may
            // never come.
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

                // A poster that is going away gets no more replies.
                if (! threadShouldExit() && ! finishing.load())
                {
                    const juce::ScopedLock sl (statics().postQueueLock);
                    pendingResults().add ({ &owner, std::move (response) });
                    juce::MessageManager::callAsync (deliverPendingResults);
                }
            }

            if (finishing.load())
                break;
            wait (-1);
        }

        removePendingResultsOf (&owner);
    }

    std::atomic<bool> finishing { false };
    HttpPoster& owner;
    std::vector<std::unique_ptr<HttpRequest>> queue;   // guarded by postQueueLock
    HttpPoster::TransferSlot slot;
};

//==============================================================================
void HttpPoster::TransferSlot::cancel()
{
    const juce::ScopedLock sl (lock);
    cancelled = true;
    if (running != nullptr)
        running->cancel();
}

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

    // A processor that only describes the plug-in lives for milliseconds but
    // may own the module's one update check: let what is queued or running
    // finish for a short while, then cancel the transfer so the thread ends
    // by itself well inside the stop wait and never has to be killed.
    worker->finishing = true;
    worker->notify();
    if (! worker->waitForThreadToExit (POSTER_FINISH_GRACE_MS))
    {
        worker->signalThreadShouldExit();
        worker->slot.cancel();
        worker->notify();
    }
    worker->stopThread (POSTER_STOP_TIMEOUT_MS);
    removePendingResultsOf (this);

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

void HttpPoster::performRequest (HttpRequest& request, HttpResponse& out, TransferSlot* slot)
{
    auto target = request.url.getChildURL (request.subPath);
    const bool hasBody = request.body.getProperties().size() > 0;

    if (hasBody)
    {
        juce::MemoryOutputStream json;
        json.setNewLineString ("\r\n");
        request.body.writeAsJSON (json, 0, false, postBodyMaxDecimals);
        target = target.withPOSTData (json.toUTF8());
    }

    juce::String extraHeaders;
    for (int i = 0; i < request.headers.size(); ++i)
        extraHeaders << request.headers.getAllKeys()[i] << ": " << request.headers.getAllValues()[i] << "\n";

    juce::SharedResourcePointer<TransferWatchdog> watchdog;
    juce::WebInputStream stream (target, hasBody);
    stream.withExtraHeaders (extraHeaders)
          .withConnectionTimeout (posterConnectTimeoutMs)
          .withNumRedirectsToFollow (posterMaxRedirects)
          .withCustomRequestCommand (request.method);

    {
        const ScopedWatch watch (*watchdog, stream);
        const ScopedSlot active (slot, stream);

        // Like JUCE's URL streams: a connection that failed gives no stream.
        if (! stream.connect (nullptr) || stream.isError())
        {
            request.response.result = juce::Result::fail ("HTTP request failed, check your internet connection");
        }
        else
        {
            request.response.statusCode = stream.getStatusCode();
            request.response.responseHeaders = stream.getResponseHeaders();

            juce::MemoryOutputStream body;
            char buffer[1024];
            bool tooLong = false;
            for (;;)
            {
                const auto n = stream.read (buffer, (int) sizeof (buffer));
                if (n <= 0)
                    break;
                if (body.getDataSize() + (size_t) n > (size_t) zel::UPDATE_REPLY_MAX_BYTES)
                {
                    tooLong = true;
                    break;
                }
                body.write (buffer, (size_t) n);
            }

            if (tooLong)
            {
                request.response.result = juce::Result::fail ("HTTP reply too long");
            }
            else if (stream.isError() || ! stream.isExhausted())
            {
                request.response.result = juce::Result::fail ("HTTP transfer did not complete");
            }
            else
            {
                request.response.text = body.toString();
                request.response.result = zel::parseUpdateReply (body.getData(), body.getDataSize(), request.response.json);
            }
        }
    }

    out = request.response;
}
