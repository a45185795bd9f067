// Stopping a poster whatever its transfer is doing: a host releases the
// first instance right after scanning the plug-in, on a network that may
// never answer, on a machine that may be busy. The release must return in
// time, no reply may reach the released poster, and its thread must end and
// free what it owns, even when it ends only after the release.
#include "Tarvx_zelAudioProcessor.h"
#include "EndlessReplyServer.h"
#include "FailingLibraryPins.h"
#include "HttpExchange.h"
#include "HungLookup.h"
#include "ProcessorTestSupport.h"
#include "HeldTransfers.h"
#include "SharedLibraryInspection.h"
#include "SilentListener.h"
#include "ThreadState.h"
#include "LocalHttpServer.h"
#include "UpdateCheckSupport.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

#if defined (__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
 #define ZEL_TEST_CAN_CHECK_LEAKS 1
#else
 #define ZEL_TEST_CAN_CHECK_LEAKS 0
#endif

namespace
{
using zeltest::RecordingPoster;
using zeltest::SilentListener;
using zeltest::responsesAfterDestruction;
using zeltest::startupFields;

// Many times what a stalled connection's buffers hold (about 35 kB), yet
// quick to write as JSON even in a sanitizer build on a busy machine.
constexpr int requestLargerThanTheBuffers = 512 * 1024;

int runningPosterThreads()
{
    const auto names = zeltest::threadNames();
    return (int) std::count (names.begin(), names.end(), "Http poster");
}

// The four steps a transfer can be stuck in, each against a peer that holds
// it there for good.
struct StuckSteps
{
    StuckSteps()
    {
        EXPECT_TRUE (silent.isListening() && fullQueue.isListening() && tlsDrip.isListening());
        EXPECT_TRUE (fullQueue.holdsNewConnections());
    }

    struct Step { const char* name; juce::String url; bool large; };
    std::vector<Step> steps() const
    {
        return {
            { "name lookup", juce::String ("http://") + zeltest::HUNG_LOOKUP_HOST + ":8080/pluginInit", false },
            { "connect", fullQueue.urlFor ("/pluginInit"), false },
            { "send", silent.urlFor ("/pluginInit"), true },
            { "receive", silent.urlFor ("/pluginInit"), false },
            { "TLS handshake", juce::String (silent.urlFor ("/pluginInit")).replace ("http://", "https://"), false },
            { "receive over TLS, a byte per record", juce::String (tlsDrip.url()), false },
        };
    }

    SilentListener silent { SilentListener::Queue::open };
    SilentListener fullQueue { SilentListener::Queue::full };
    // An endless chunk extension a byte a millisecond: the cap on what a
    // transfer reads is a minute away.
    EndlessReplyServer tlsDrip { tlsDripping() };

private:
    static EndlessReplyServer::Options tlsDripping()
    {
        EndlessReplyServer::Options options { zeltest::ReplyPlan {
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=", "a", 1, std::chrono::milliseconds (1) } };
        options.tls = true;
        return options;
    }
};

bool isLookup (const juce::String& url) { return url.contains (zeltest::HUNG_LOOKUP_DOMAIN); }

// Waits until a transfer that began after the counts were taken is stuck in
// its step: it has waited for the network several times without ending (on
// the loopback device connecting and sending take one or two rounds), and a
// lookup has begun. Delivers no messages: any thread may wait here.
bool waitUntilStuck (const juce::String& url, int pollsBefore, int lookupsBefore)
{
    return zeltest::eventually ([&]
    {
        return zeltest::HeldTransfers::pollsOfEveryThread() >= pollsBefore + 3
            && (! isLookup (url) || zeltest::hungLookupsBegun() > lookupsBefore);
    }, 10000);
}

// After a hung lookup's transfer has ended: let the lookup return, so that
// curl's resolver thread ends too.
void endTheHungLookup (int lookupsBefore)
{
    EXPECT_EQ (zeltest::hungLookupsBegun(), lookupsBefore + 1) << "the transfer never got to the lookup";
    zeltest::endHungLookups();
    EXPECT_TRUE (zeltest::waitForHungLookupsReturned (lookupsBefore + 1, 5000));
}

void expectNothingLeaked()
{
#if ZEL_TEST_CAN_CHECK_LEAKS
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0) << "memory leaked (see the report above)";
#endif
}
}

TEST (PosterStop, ACancelEndsATransferInEveryStep)
{
    // Deadlines far away: only the cancel can end these transfers soon. The
    // cancel comes once the transfer is stuck in its step.
    constexpr int farAway = 60000;
    StuckSteps stuck;

    for (const auto& step : stuck.steps())
    {
        SCOPED_TRACE (step.name);
        const auto lookupsBefore = zeltest::hungLookupsBegun();
        const auto pollsBefore = zeltest::HeldTransfers::pollsOfEveryThread();
        zel::HttpExchange request;
        request.method = "POST";
        request.url = step.url;
        if (step.large)
            request.body.setSize ((size_t) requestLargerThanTheBuffers, true);

        std::atomic<bool> cancelled { false };
        std::atomic<bool> gotStuck { false };
        std::atomic<juce::uint32> cancelledAt { 0 };
        std::thread canceller ([&]
        {
            gotStuck = waitUntilStuck (step.url, pollsBefore, lookupsBefore);
            cancelledAt = juce::Time::getMillisecondCounter();
            cancelled = true;
        });
        const auto start = juce::Time::getMillisecondCounter();
        const auto reply = zel::performHttpExchange (request, farAway, start + (juce::uint32) farAway, 1024, cancelled);
        const auto returnedAt = juce::Time::getMillisecondCounter();
        const bool returnedBeforeTheCancel = ! cancelled;
        canceller.join();

        EXPECT_TRUE (gotStuck) << "the transfer never got stuck";
        EXPECT_FALSE (returnedBeforeTheCancel) << "the transfer was not stuck: it ended by itself";
        EXPECT_NE (reply.outcome, zel::HttpExchangeReply::Outcome::complete);
        // Milliseconds after the cancel when it works; a minute, or the
        // whole hung lookup, when it does not.
        const auto afterTheCancel = (int) (returnedAt - cancelledAt);
        EXPECT_LT (afterTheCancel, 10000) << "the cancel did not end the transfer";
        std::printf ("stuck in the %s: cancel took effect after %d ms\n", step.name, afterTheCancel);

        if (isLookup (step.url))
            endTheHungLookup (lookupsBefore);
    }
}

TEST (PosterStop, APostStuckInAnyStepIsReleasedInTimeAndItsThreadEnds)
{
    // The grace lets the transfer go on for a while, then the cancel ends it.
    // On a busy machine the thread may not get to end within the short wait
    // after the cancel; it is then let go and must still end by itself.
    StuckSteps stuck;

    for (const auto& step : stuck.steps())
    {
        SCOPED_TRACE (step.name);
        responsesAfterDestruction = 0;
        const auto threadsBefore = runningPosterThreads();
        const auto lookupsBefore = zeltest::hungLookupsBegun();

        auto fields = startupFields;
        if (step.large)
            fields["notes"] = juce::String::repeatedString ("x", requestLargerThanTheBuffers);

        const auto pollsBefore = zeltest::HeldTransfers::pollsOfEveryThread();
        auto poster = std::make_unique<RecordingPoster>();
        poster->post ("", juce::URL (step.url), fields);
        ASSERT_TRUE (waitUntilStuck (step.url, pollsBefore, lookupsBefore)) << "the transfer never got stuck";

        const auto start = juce::Time::getMillisecondCounter();
        poster.reset();
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        EXPECT_GE (elapsed, HttpPoster::POSTER_FINISH_GRACE_MS - 150) << "the transfer was not stuck: it ended within the grace";
        EXPECT_LT (elapsed, HttpPoster::POSTER_STOP_TIMEOUT_MS);
        std::printf ("stuck in the %s: released in %d ms%s\n", step.name, elapsed,
                     elapsed > HttpPoster::POSTER_FINISH_GRACE_MS + HttpPoster::POSTER_CANCEL_WAIT_MS ? ", thread let go" : "");

        zeltest::pumpMessages (200);
        EXPECT_EQ (responsesAfterDestruction.load(), 0);

        // It ends by itself, even while the name lookup still hangs (curl's
        // resolver thread, which carries the name of the thread that made
        // it, is left to finish the lookup alone).
        const int resolverThreads = isLookup (step.url) ? 1 : 0;
        EXPECT_TRUE (zeltest::pumpUntil ([&] { return runningPosterThreads() == threadsBefore + resolverThreads; }, 10000))
            << "the poster's thread still runs";

        if (isLookup (step.url))
        {
            EXPECT_EQ (zeltest::hungLookupsReturned(), lookupsBefore) << "the lookup had to end before the thread could";
            endTheHungLookup (lookupsBefore);
            EXPECT_TRUE (zeltest::pumpUntil ([&] { return runningPosterThreads() == threadsBefore; }, 5000));
        }
    }
    expectNothingLeaked();
}

TEST (PosterStop, AThreadLetGoEndsByItselfAndFreesWhatItOwns)
{
    // The transfer does not hear the cancel until the hold ends, so the
    // release has to let the thread go.
    SilentListener silent (SilentListener::Queue::open);
    ASSERT_TRUE (silent.isListening());
    responsesAfterDestruction = 0;
    const auto threadsBefore = runningPosterThreads();

    {
        zeltest::HeldTransfers hold;
        auto poster = std::make_unique<RecordingPoster>();
        poster->post ("", juce::URL (silent.urlFor ("/pluginInit")), startupFields);
        ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (5000));

        const auto start = juce::Time::getMillisecondCounter();
        poster.reset();
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        EXPECT_GE (elapsed, HttpPoster::POSTER_FINISH_GRACE_MS + HttpPoster::POSTER_CANCEL_WAIT_MS - 50);
        EXPECT_LT (elapsed, HttpPoster::POSTER_STOP_TIMEOUT_MS);
        EXPECT_EQ (runningPosterThreads(), threadsBefore + 1) << "the thread ended before the hold did";
    }

    EXPECT_TRUE (zeltest::pumpUntil ([&] { return runningPosterThreads() == threadsBefore; }, 10000))
        << "the thread let go did not end";
    zeltest::pumpMessages (200);
    EXPECT_EQ (responsesAfterDestruction.load(), 0);
    expectNothingLeaked();
}

TEST (PosterStop, AThreadItCannotKeepTheModuleMappedForIsWaitedFor)
{
    // A thread let go runs the module's code until it ends: when the module
    // cannot be pinned, the host may unmap it under the thread, so the stop
    // waits for the thread instead, for as long as its transfer may last (its
    // deadline and the margin after it, 2.6 s after the failed pin here);
    // a thread that runs on past that is let go all the same. The hold ends
    // once the stop has tried the pin: a second later, or only once the stop
    // has returned (or a guard, far past that bound, has run out). A stop
    // that lets the thread go returns while the thread is still held.
    using std::chrono::milliseconds;
    struct Case { const char* name; milliseconds heldAfterTheFailedPin; bool letGo; };
    const Case cases[] = {
        { "the thread ends a second after the failed pin", milliseconds (1000), false },
        { "the thread outlasts its transfer", milliseconds (HttpPoster::POSTER_STOP_TIMEOUT_MS * 2), true },
    };
    SilentListener silent (SilentListener::Queue::open);
    ASSERT_TRUE (silent.isListening());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        responsesAfterDestruction = 0;
        const auto threadsBefore = runningPosterThreads();

        auto hold = std::make_unique<zeltest::HeldTransfers>();
        auto poster = std::make_unique<RecordingPoster>();
        poster->post ("", juce::URL (silent.urlFor ("/pluginInit")), startupFields);
        ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (5000));
        const auto thread = zeltest::HeldTransfers::latestHeldThread();
        // From here on: the transfer has pinned libcurl already.
        const zeltest::FailingLibraryPins failingPins;

        std::mutex lock;
        std::condition_variable changed;
        bool stopReturned = false;
        std::thread ender ([&]
        {
            const bool pinTried = failingPins.waitForAFailedPin (HttpPoster::POSTER_STOP_TIMEOUT_MS * 2);
            std::unique_lock<std::mutex> l (lock);
            if (pinTried)
                changed.wait_for (l, c.heldAfterTheFailedPin, [&] { return stopReturned; });
            hold.reset();
        });

        const auto start = juce::Time::getMillisecondCounter();
        poster.reset();
        const bool threadRanOn = zeltest::threadRuns (thread);
        std::printf ("%s: the stop returned after %d ms\n", c.name, (int) (juce::Time::getMillisecondCounter() - start));
        {
            const std::lock_guard<std::mutex> l (lock);
            stopReturned = true;
            changed.notify_all();
        }
        ender.join();

        if (c.letGo)
            EXPECT_TRUE (threadRanOn) << "the stop waited for the thread past its transfer's deadline";
        else
            EXPECT_FALSE (threadRanOn) << "the stop let the thread go although it could not keep the module mapped";
        EXPECT_TRUE (zeltest::pumpUntil ([&] { return runningPosterThreads() == threadsBefore; }, 10000));
        zeltest::pumpMessages (100);
        EXPECT_EQ (responsesAfterDestruction.load(), 0);
    }
}

namespace
{
// Several times what a stalled connection's buffers hold, yet quick to write
// as JSON, which the poster does within its transfer's deadline.
constexpr int requestThatStaysInItsSend = 128 * 1024;

// Releases a poster whose transfer is held from when it is stuck in its
// step until the release has let its thread go, and checks how the transfer
// ends then. The transfer's deadline runs from its start, which follows the
// post: a transfer that goes on well before the deadline and polls no more,
// or that ends before the deadline, has been cancelled. Sets tellable false
// when the hold ended too late to tell the cancel from the deadline (a
// machine that held the test itself for seconds).
void releaseWhileHeld (const StuckSteps::Step& step, bool& tellable)
{
    // A thread goes on within milliseconds of the hold's end, also on a busy machine.
    constexpr int goesOnWithinMs = 500;
    tellable = false;
    responsesAfterDestruction = 0;
    const auto lookupsBefore = zeltest::hungLookupsBegun();
    auto fields = startupFields;
    if (step.large)
        fields["notes"] = juce::String::repeatedString ("x", requestThatStaysInItsSend);

    const auto posted = std::chrono::steady_clock::now();
    const auto msAfterThePost = [posted] (std::chrono::steady_clock::time_point t)
    {
        return (long long) std::chrono::duration_cast<std::chrono::milliseconds> (t - posted).count();
    };
    const auto pollsBefore = zeltest::HeldTransfers::pollsOfEveryThread();
    auto poster = std::make_unique<RecordingPoster>();
    poster->post ("", juce::URL (step.url), fields);
    ASSERT_TRUE (waitUntilStuck (step.url, pollsBefore, lookupsBefore)) << "the transfer never got stuck";

    pid_t thread = 0;
    zeltest::TransferCalls held;
    std::chrono::steady_clock::time_point holdEnded;
    {
        zeltest::HeldTransfers hold;
        ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (5000));
        thread = zeltest::HeldTransfers::latestHeldThread();
        poster.reset();
        held = zeltest::HeldTransfers::callsOf (thread);
        ASSERT_TRUE (zeltest::threadRuns (thread)) << "the release did not let the thread go";
        holdEnded = std::chrono::steady_clock::now();
    }

    ASSERT_TRUE (zeltest::pumpUntil ([&] { return zeltest::HeldTransfers::callsOf (thread).endings > held.endings; }, 10000))
        << "the transfer did not end";
    const auto ended = zeltest::HeldTransfers::callsOf (thread);
    tellable = msAfterThePost (holdEnded) < HttpPoster::POSTER_TRANSFER_DEADLINE_MS - goesOnWithinMs;
    std::printf ("stuck in the %s: held until %lld ms after the post, ended %lld ms after it%s\n", step.name,
                 msAfterThePost (holdEnded), msAfterThePost (ended.latestEnding),
                 tellable ? "" : ": too late to tell the cancel from the deadline");
    if (tellable)
    {
        EXPECT_EQ (ended.polls, held.polls) << "the transfer waited for the network " << ended.polls - held.polls
                                            << " times more after the stop had cancelled it";
        EXPECT_LT (msAfterThePost (ended.latestEnding), HttpPoster::POSTER_TRANSFER_DEADLINE_MS)
            << "the transfer ended by its deadline: nothing cancelled it";
    }

    EXPECT_TRUE (zeltest::pumpUntil ([&] { return ! zeltest::threadRuns (thread); }, 10000)) << "the thread let go did not end";
    zeltest::pumpMessages (100);
    EXPECT_EQ (responsesAfterDestruction.load(), 0);
    if (isLookup (step.url))
        endTheHungLookup (lookupsBefore);
}
}

TEST (PosterStop, TheStopCancelsATransferItLetGoInEveryStep)
{
    // A thread that the machine does not let run hears the stop's cancel only
    // after the release has let it go; when it goes on, it must end at once
    // instead of waiting for the network again.
    StuckSteps stuck;

    for (const auto& step : stuck.steps())
    {
        SCOPED_TRACE (step.name);
        constexpr int attempts = 5;
        bool tellable = false;
        for (int attempt = 0; attempt < attempts && ! tellable; ++attempt)
            ASSERT_NO_FATAL_FAILURE (releaseWhileHeld (step, tellable));
        EXPECT_TRUE (tellable) << attempts << " times the test was held until the transfer's deadline was near";
    }
    expectNothingLeaked();
}

TEST (PosterStop, IdlePostersAreReleasedAtOnce)
{
    // A host closing a session releases every instance; one whose check has
    // ended, or that never posted, has nothing to wait for.
    LocalHttpServer server;
    server.setReply ({ 200, zeltest::anotherVersion });
    int closedPort = 0;
    {
        LocalHttpServer probe;
        closedPort = probe.getPort();
    }

    struct Case { const char* name; juce::String url; };
    const Case cases[] = {
        { "never posted", {} },
        { "check answered", server.urlFor ("/pluginInit") },
        { "check refused", "http://127.0.0.1:" + juce::String (closedPort) + "/pluginInit" },
    };

    // A release that waits for the grace takes all of it, however idle the
    // machine; one that does not takes milliseconds, which load stretches
    // now and then but not for most of them.
    constexpr int instancesPerCase = 2;
    std::vector<int> releases;
    const auto timeRelease = [&releases] (auto& instance)
    {
        const auto start = juce::Time::getMillisecondCounter();
        instance.reset();
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        releases.push_back (elapsed);
        EXPECT_LT (elapsed, HttpPoster::POSTER_FINISH_GRACE_MS) << "an idle instance waited for the grace";
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int i = 0; i < instancesPerCase; ++i)
        {
            auto poster = std::make_unique<RecordingPoster>();
            if (c.url.isNotEmpty())
            {
                poster->post ("", juce::URL (c.url), startupFields);
                ASSERT_TRUE (zeltest::pumpUntil ([&] { return ! poster->responses.empty(); }, 5000));
            }
            zeltest::pumpMessages (50);
            timeRelease (poster);
        }
    }

    // Whole processors, as a host has them: the first of the process posts
    // its start-up check, which nothing answers here.
    for (int i = 0; i < instancesPerCase; ++i)
    {
        SCOPED_TRACE ("processor");
        auto processor = std::make_unique<Tarvx_zelAudioProcessor>();
        zeltest::pumpMessages (300);
        timeRelease (processor);
    }
    std::printf ("%d idle instances released in %d ms\n", (int) releases.size(), std::accumulate (releases.begin(), releases.end(), 0));
    std::nth_element (releases.begin(), releases.begin() + (long) releases.size() / 2, releases.end());
    EXPECT_LT (releases[releases.size() / 2], HttpPoster::POSTER_FINISH_GRACE_MS / 2) << "the median release";
}
