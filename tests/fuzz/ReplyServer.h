#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/*  A server on 127.0.0.1 that answers one connection at a time on a thread
    of its own: it reads the request, writes its reply and closes. After
    serveNext(reply, tail), the first connection gets reply, byte for byte,
    then tail again and again for as long as the client reads (at most
    MAX_ENDLESS_BYTES), and every later one a fixed small 200 reply and is
    recorded; the requests' targets never matter, so it can also stand as
    the proxy of every connection a client makes. It lives as long as the
    process. */
namespace zelfuzz
{
class ReplyServer
{
public:
    ReplyServer();   // aborts when it cannot listen

    int getPort() const { return port; }

    void serveNext (std::string_view reply, std::string_view tail = {});

    // What the first connection since serveNext was sent before it ended,
    // once it has (nothing when it did not end within a few seconds).
    std::optional<size_t> sentOnFirst();

    static constexpr size_t MAX_ENDLESS_BYTES = (size_t) 256 << 20;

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
    std::condition_variable firstEnded;
    std::string nextReply, nextTail;
    bool firstServed = true;
    std::optional<size_t> firstSent;
    std::vector<std::string> later;
};
}
