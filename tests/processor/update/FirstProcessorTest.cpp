// The start-up update check goes out once per loaded module and process, so
// only a process in which no processor was constructed yet can show it. This
// program holds this one test for that reason: add no other test here.
#include "Tarvx_zelAudioProcessor.h"
#include "LocalHttpServer.h"
#include "ProcessorTestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace
{
// The host name this program should report: its file name as built, or what
// a run of a copy names in ZEL_EXPECTED_HOST (run-copied). Not asked of JUCE,
// which fails on the very paths the copies sit in.
juce::String thisExecutable()
{
    if (const char* expected = std::getenv ("ZEL_EXPECTED_HOST"))
        return juce::String::fromUTF8 (expected, (int) std::strlen (expected));
    return ZEL_TEST_PROGRAM_NAME;
}

// The requests of this test program only: other test programs may post to
// the same local port.
std::vector<LocalHttpServer::Received> requestsFromThisProgram (LocalHttpServer& server)
{
    std::vector<LocalHttpServer::Received> mine;
    for (auto& r : server.getRequests())
        if (r.body.toString().contains ("\"host\": \"" + thisExecutable() + "\""))
            mine.push_back (r);
    return mine;
}
}

TEST (UpdateCheck, FirstProcessorOfTheModulePostsItsHostsFileNameOnce)
{
    const juce::URL configured (ZEL_TEST_UPDATE_URL);
    ASSERT_EQ (configured.getDomain(), "127.0.0.1") << "tests must only ever post to this machine";
    LocalHttpServer server (configured.getPort());
    ASSERT_TRUE (server.isListening()) << "port " << configured.getPort() << " is taken";
    server.setReply ({ 200, "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}" });

    {
        Tarvx_zelAudioProcessor first;
        EXPECT_TRUE (first.getLatestVersion().isEmpty()) << "no reply has named another version yet";
        Tarvx_zelAudioProcessor second;
        ASSERT_TRUE (zeltest::pumpUntil ([&] { return first.getLatestVersion() == "1.1.6"; }, 5000));
        EXPECT_EQ (second.getLatestVersion(), "1.1.6");   // one text for every editor
    }
    Tarvx_zelAudioProcessor third;
    zeltest::pumpMessages (300);

    const auto requests = requestsFromThisProgram (server);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].target, "/pluginInit/");
    EXPECT_EQ (requests[0].headers["Content-Type"], "application/json");
    EXPECT_EQ (requests[0].body.toString(),
               "{\r\n  \"host\": \"" + thisExecutable() + "\",\r\n  \"product\": \"zel\",\r\n  \"version\": \"Version 1.1.5.0\"\r\n}");
    EXPECT_FALSE (thisExecutable().containsChar ('/'));
}
