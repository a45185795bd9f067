// Plug-in scanners, AAX registration processes and DAWs on quit call exit()
// right after releasing their last instance. exit() runs the exit handlers
// of the process's libraries, OpenSSL's clean-up of its global state among
// them, and a poster thread that the release let go may still be inside
// OpenSSL or libcurl then: the exit must wait for it first.
// The module registers its exit handler once per process, at its first
// let-go, and a forked child inherits it where it was registered: only a
// process that let no thread go before can show the order. This program
// holds this one test for that reason: add no other test here.
#include "HeldTransfers.h"
#include "InChildProcess.h"
#include "LetGoThreadsAtExit.h"
#include "ThreadState.h"
#include "UpdateCheckSupport.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstdlib>
#include <optional>

namespace
{
// A listener on 127.0.0.1 that never accepts; 0 when none could be made.
int silentListenerPort()
{
    const int listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    if (listener < 0 || bind (listener, reinterpret_cast<sockaddr*> (&address), length) != 0 || listen (listener, 4) != 0
        || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return 0;
    return ntohs (address.sin_port);
}
}

TEST (PosterExit, AtOpenSslsCleanUpNoPosterThreadIsAlive)
{
    // The transfer is held where it cannot hear the cancel, so the release
    // lets the thread go; the process exits at once.
    zeltest::expectPassesInAChildProcess ([]
    {
        const int port = silentListenerPort();
        ASSERT_NE (port, 0);
        std::optional<zeltest::HeldTransfers> hold (std::in_place);
        auto poster = std::make_unique<zeltest::RecordingPoster>();
        poster->post ("", juce::URL ("http://127.0.0.1:" + juce::String (port) + "/pluginInit"), zeltest::startupFields);
        ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (10000)) << "the transfer did not start";
        const auto thread = zeltest::HeldTransfers::latestHeldThread();

        // curl has set OpenSSL up, which registered its clean-up: the check
        // runs right before it.
        zeltest::checkAtExitThatTheThreadHasEnded (thread, [&hold] { hold.reset(); });
        poster.reset();
        ASSERT_TRUE (zeltest::threadRuns (thread)) << "the release did not let the thread go";

        zeltest::endHoldOnceTheExitWaits();
        std::exit (0);
    });
}
