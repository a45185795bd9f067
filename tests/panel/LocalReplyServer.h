#pragma once

#include <juce_core/juce_core.h>

/*  A tiny HTTP server on 127.0.0.1 standing in for the update service: it
    answers every request with one fixed JSON body until it is destroyed, and
    remembers the request lines it saw. Port 0 picks a free port.
*/
class LocalReplyServer : public juce::Thread
{
public:
    LocalReplyServer (int port, juce::String replyBody)
        : juce::Thread ("local update server"), body (std::move (replyBody))
    {
        // The port may still be held by a test that just ended.
        for (int attempt = 0; attempt < 100 && ! listener.createListener (port, "127.0.0.1"); ++attempt)
            juce::Thread::sleep (100);
        startThread();
    }

    ~LocalReplyServer() override
    {
        // The thread is stopped before the socket is closed, so run() is no longer waiting on the
        // listener when it goes.
        stopThread (3000);
        listener.close();
    }

    // getBoundPort gives the port actually bound, so a server made with port 0 reports the free
    // port the system chose.
    bool isListening() const { return listener.getBoundPort() > 0; }
    int port() const { return listener.getBoundPort(); }

    juce::StringArray requestLines() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            // The 50 ms wait lets the loop check threadShouldExit regularly instead of blocking in
            // accept.
            if (listener.waitUntilReady (true, 50) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr)
                answer (*client);
        }
    }

private:
    void answer (juce::StreamingSocket& client)
    {
        juce::MemoryOutputStream request;
        char buffer[2048];

        // Reading ends after about two seconds of 20 ms waits, on a closed or failed read, or once
        // the headers and the declared body are in.
        for (int waited = 0; waited < 2000 && ! threadShouldExit(); waited += 20)
        {
            if (client.waitUntilReady (true, 20) != 1)
                continue;

            const int n = client.read (buffer, (int) sizeof (buffer), false);
            if (n <= 0)
                break;

            request.write (buffer, (size_t) n);
            const auto text = request.toString();
            const int headerEnd = text.indexOf ("\r\n\r\n");
            if (headerEnd >= 0)
            {
                // The header name is matched ignoring case; if it is absent the empty remainder
                // reads as 0, so a request without a body ends at the blank line.
                const int length = text.fromFirstOccurrenceOf ("content-length:", false, true)
                                       .upToFirstOccurrenceOf ("\r\n", false, false).trim().getIntValue();
                // For example, with the header ending at index 100 and a length of 10, the request
                // is complete at 100 + 4 + 10 = 114 characters.
                if (text.length() >= headerEnd + 4 + length)
                    break;
            }
        }

        {
            const juce::ScopedLock sl (lock);
            lines.add (request.toString().upToFirstOccurrenceOf ("\r\n", false, false));
        }

        const juce::String reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                 + juce::String (body.getNumBytesAsUTF8())
                                 + "\r\nConnection: close\r\n\r\n" + body;
        client.write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        // A short pause before the socket is closed, when the client pointer in run() is
        // destroyed, gives the peer time to read the reply.
        juce::Thread::sleep (20);
    }

    juce::StreamingSocket listener;
    juce::String body;
    juce::CriticalSection lock;
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE (LocalReplyServer)
};
