#pragma once

#include <atomic>
#include <string>
#include <thread>

/*  A server on 127.0.0.1 that answers every connection with a head and then
    its tail again and again, as fast as the client reads, until the client
    goes (or, so that it always stops by itself, until it has sent 4 GiB or
    spent 20 s on one connection). An empty tail ends the reply after the
    head. It never listens on any other address. */
class EndlessReplyServer
{
public:
    EndlessReplyServer (std::string head, std::string tail);   // port 0: a free port
    ~EndlessReplyServer();

    bool isListening() const { return listener >= 0; }
    std::string url() const;

private:
    void run();
    void serve (int connection);

    const std::string head, tail;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread thread;
};
