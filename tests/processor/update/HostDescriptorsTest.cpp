// The update check runs inside the host's process: it must never act on a
// descriptor that is not its own connection. curl closes a connection
// attempt that lost the race between two addresses, or that it gave up,
// without telling, and the host may open its next file under that number
// while the transfer goes on. A cut at the cap on what the transfer reads
// must then leave that file alone.
#include "HttpExchange.h"
#include "FileAtANumber.h"
#include "HostileReplies.h"
#include "HttpPoster.h"
#include "ListedNames.h"
#include "SilentListener.h"
#include "SocketReads.h"
#include "SharedLibraryInspection.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace
{
// The transfer's connection attempts on the thread since a count of its
// sockets, in order.
std::vector<zeltest::OpenedSocket> attemptsSince (pid_t thread, size_t before)
{
    std::vector<zeltest::OpenedSocket> attempts;
    const auto opened = zeltest::socketsOpenedBy (thread);
    for (auto i = before; i < opened.size(); ++i)
        if (opened[i].type == SOCK_STREAM)
            attempts.push_back (opened[i]);
    return attempts;
}

// A descriptor below every number a transfer would take, given back once the
// transfer's first attempt is under way: the attempt after it then takes this
// one, and the first one's number stays free when curl closes it. Without
// it the next attempt takes that very number again at once.
class LowerNumberForTheNextAttempt
{
public:
    LowerNumberForTheNextAttempt (pid_t client, const size_t& openedBefore)
    {
        placeholder = open ("/dev/null", O_RDONLY | O_CLOEXEC);
        watcher = std::thread ([this, client, &openedBefore]
        {
            const bool started = zeltest::eventually ([&] { return ! attemptsSince (client, openedBefore).empty(); }, 10000);
            close (placeholder);
            firstAttemptSeen = started;
        });
    }

    ~LowerNumberForTheNextAttempt() { sawTheFirstAttempt(); }

    bool sawTheFirstAttempt()
    {
        if (watcher.joinable())
            watcher.join();
        return firstAttemptSeen;
    }

private:
    int placeholder = -1;
    std::atomic<bool> firstAttemptSeen { false };
    std::thread watcher;
};
}

TEST (UpdateCheck, ACutLeavesAloneTheFileTheHostOpensAtTheNumberOfALostConnectionAttempt)
{
    // The name's first address never completes a connection; the second is a
    // server that sends past the cap, but only once the host's file is open
    // at the number of the first attempt.
    struct Case { const char* name; const char* silentAddress; bool givenUp; };
    const Case cases[] = {
        // curl closes the loser once the winner connects: no socket of the
        // transfer's is opened after that.
        { "[::1] never connects, 127.0.0.1 wins the race", "::1", false },
        // curl closes the attempt given up when it opens the next.
        { "127.0.0.2 never connects and is given up, then 127.0.0.1", "127.0.0.2", true },
    };
    const std::string name = "two-addresses.invalid";
    const auto client = zeltest::currentThreadId();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        size_t openedBefore = SIZE_MAX;   // the test's own servers open sockets on this thread too
        zeltest::FileAtANumber hostFile;
        std::mutex lock;
        std::string placing = "the server never read the request";

        auto options = zeltest::plainReply ("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=", std::string (64 * 1024, 'a'));
        options.afterHead = [&]
        {
            const std::lock_guard<std::mutex> l (lock);
            const auto attempts = attemptsSince (client, openedBefore);
            placing = attempts.size() == 2 ? hostFile.openAt (attempts.front().number)
                                           : std::to_string (attempts.size()) + " connection attempts instead of 2";
        };
        EndlessReplyServer server (options);
        zeltest::SilentListener silent (zeltest::SilentListener::Queue::full, c.silentAddress, server.getPort());
        ASSERT_TRUE (server.isListening() && silent.isListening());
        ASSERT_TRUE (silent.holdsNewConnections());
        const zeltest::ScopedListedName twoAddresses (name, { c.silentAddress, "127.0.0.1" });
        {
            const std::lock_guard<std::mutex> l (lock);
            openedBefore = zeltest::socketsOpenedBy (client).size();
        }
        std::optional<LowerNumberForTheNextAttempt> lowerNumber;
        if (c.givenUp)
            lowerNumber.emplace (client, openedBefore);

        zel::HttpExchange request;
        request.method = "POST";
        request.url = "http://" + name + ":" + std::to_string (server.getPort()) + "/pluginInit/";
        const std::atomic<bool> cancelled { false };
        const auto reply = zel::performHttpExchange (request, HttpPoster::posterConnectTimeoutMs,
                                                     juce::Time::getMillisecondCounter() + 10000, 16 * 1024, cancelled);

        if (lowerNumber.has_value())
        {
            ASSERT_TRUE (lowerNumber->sawTheFirstAttempt()) << "the transfer made no first attempt";
        }
        const std::lock_guard<std::mutex> l (lock);
        ASSERT_EQ (placing, "") << "the host's file could not be opened at the number of the lost attempt";
        EXPECT_EQ (reply.outcome, zel::HttpExchangeReply::Outcome::tooLong);
        EXPECT_EQ (hostFile.checkIntact(), "");
    }
}
