#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <string>
#include <vector>

/*  A real HTTP server on 127.0.0.1 for the update-check tests: it records
    every request and answers each with the reply configured for its target,
    or else the default reply (status, headers, body, a delay before
    answering, or a body trickled out slowly), or with raw bytes. It also
    records the bytes every connection opened with, and closes one that does
    not open as an HTTP request (a TLS handshake, say) without an answer. It
    never listens on any other address. */
class LocalHttpServer : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body = "{}";
        int delayMs = 0;        // wait before answering
        int trickleMs = 0;      // when > 0, send the body 16 bytes per interval
        juce::StringPairArray headers {};   // sent first, right after the status line
        int interimStatus = 0;              // when > 0, an interim 1xx reply goes first
        juce::StringPairArray interimHeaders {};
        std::string raw {};                 // when not empty, sent as it is in place of all the above
    };

    // A reply with the status and a Location header, sent before any other.
    static Reply redirectTo (int status, const juce::String& location, const juce::String& body = {});

    // A raw reply: the status line, then headerLines as they are (each with
    // its CR LF), the usual headers, and body.
    static Reply rawReply (int status, const std::string& headerLines, const juce::String& body);

    // The reply with a padding header added, so that its header lines after
    // the status line, the blank line that ends them included, take exactly
    // the given number of bytes.
    static Reply withHeaderBytes (Reply reply, int bytes);

    struct Received
    {
        juce::String method, target, version;
        juce::StringPairArray headers;   // keys compared without case
        juce::MemoryBlock body;
    };

    // Port 0 picks a free port.
    explicit LocalHttpServer (int port = 0);
    ~LocalHttpServer() override;

    bool isListening() const { return listener.isConnected(); }
    int getPort() const { return port; }
    juce::String urlFor (const juce::String& path) const;

    void setReply (const Reply& reply);
    void setReplyFor (const juce::String& target, const Reply& reply);
    std::vector<Received> getRequests();
    bool waitForRequests (size_t count, int timeoutMs);

    // What the first read of every connection gave, in the order they were
    // accepted, whether or not they made a request (one that sent nothing is
    // not here).
    std::vector<juce::MemoryBlock> getConnections();

private:
    static juce::String headerLines (const Reply& reply);
    void run() override;
    void serve (juce::StreamingSocket& connection);

    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    Reply reply;
    std::map<juce::String, Reply> repliesByTarget;
    std::vector<Received> requests;
    std::vector<juce::MemoryBlock> connections;
    juce::WaitableEvent requestArrived;
};
