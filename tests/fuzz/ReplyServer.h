#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

/*  A server on 127.0.0.1 that answers one connection at a time on a thread
    of its own: it reads the request, writes its reply and closes. After
    serveNext(reply), the first connection gets reply, byte for byte, and
    every later one a fixed small 200 reply and is recorded; the requests'
    targets never matter, so it can also stand as the proxy of every
    connection a client makes. It lives as long as the process. */
namespace zelfuzz
{
class ReplyServer
{
public:
    ReplyServer();   // aborts when it cannot listen

    int getPort() const { return port; }

    void serveNext (std::string_view reply);

    // The request lines of the connections after the first since serveNext.
    std::vector<std::string> laterRequests();

    static constexpr const char* FIXED_REPLY =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

private:
    void run();
    void serve (int connection);

    int listener = -1;
    int port = 0;

    std::mutex lock;
    std::string nextReply;
    bool firstServed = true;
    std::vector<std::string> later;
};
}
