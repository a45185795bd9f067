// One POST on the calling thread to a server of the tests' own, and what it
// cost: time, the thread's CPU, what it read from its sockets, and how often
// it ran curl.
#pragma once

#include "EndlessReplyServer.h"
#include "HeldTransfers.h"
#include "SocketReads.h"
#include "UpdateCheckSupport.h"

#include <ctime>

namespace zeltest
{
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

struct MeasuredTransfer
{
    HttpResponse response;
    int wallMs = 0;
    double cpuMs = 0;
    size_t bytesRead = 0;      // from the sockets, TLS records whole
    int curlCalls = 0;         // of curl_multi_perform
    bool served = false;       // the server listened, and saw the connection end
    EndlessReplyServer::Served connection;

    // To a server of its own with these options; served stays false when it
    // could not listen.
    static MeasuredTransfer postToAServerWith (const EndlessReplyServer::Options& options)
    {
        MeasuredTransfer t;
        EndlessReplyServer server (options);
        if (! server.isListening())
            return t;
        const auto thread = currentThreadId();
        const auto readsBefore = SocketReads::of (thread).bytes;
        const auto callsBefore = HeldTransfers::callsOf (thread).performs;
        const auto cpuStart = threadCpuMs();
        const auto wallStart = juce::Time::getMillisecondCounter();

        t.response = performPost (juce::URL (juce::String (server.url())));

        t.wallMs = (int) (juce::Time::getMillisecondCounter() - wallStart);
        t.cpuMs = threadCpuMs() - cpuStart;
        t.bytesRead = SocketReads::of (thread).bytes - readsBefore;
        t.curlCalls = HeldTransfers::callsOf (thread).performs - callsBefore;
        t.served = server.waitForServed (t.connection, 25000);
        return t;
    }

    juce::String outcome() const { return response.result.wasOk() ? juce::String ("read") : response.result.getErrorMessage(); }
};
}
