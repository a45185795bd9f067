#pragma once

#include "ReplyStream.h"
#include "TlsTestServer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/*  A server on 127.0.0.1 that answers every connection, one at a time, with
    a head and then its tail again and again, as fast as the client reads or
    in pieces at a pace, until the client goes (or, so that it always stops
    by itself, until it has sent 4 GiB or spent 20 s on one connection). An
    empty tail ends the reply after the head. Over TLS it can choose HTTP/2
    and pad its records, choose its versions, suites, groups and chain, and
    flood the client with handshake messages between request and reply
    (TlsTestServer.h), and it can start sending without waiting for a
    request, as an HTTP/2 server sends its settings. It never listens on any
    other address. */
class EndlessReplyServer
{
public:
    struct Options
    {
        zeltest::ReplyPlan reply;
        bool waitForRequest = true;
        bool tls = false;
        zeltest::TlsServerOptions tlsOptions {};
        int port = 0;   // 0: a free one
        std::function<void()> afterHead {};   // when set: on the server's thread, once the reply's head is out
    };

    // What a connection that has ended saw.
    struct Served
    {
        unsigned long long sent = 0;     // bytes the socket took, TLS records whole
        zeltest::TlsHandshake handshake;
        int postHandshakeMessages = 0;   // of the flood (TlsServerOptions::flood) that the socket took
    };

    EndlessReplyServer (std::string head, std::string tail);   // plain, at full speed
    explicit EndlessReplyServer (Options options);
    ~EndlessReplyServer();

    bool isListening() const { return listener >= 0; }
    int getPort() const { return port; }
    std::string url() const;   // http:// or https://, path /pluginInit/

    // Waits for the connection after the ones already waited for to end.
    bool waitForServed (Served& served, int timeoutMs);

private:
    void run();
    void serve (int connection);

    const Options options;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::mutex lock;
    std::condition_variable ended;
    std::vector<Served> served;
    size_t taken = 0;
    std::thread thread;
};
