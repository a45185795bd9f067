#include "LocalHttpServer.h"

LocalHttpServer::LocalHttpServer (int requestedPort) : juce::Thread ("Local HTTP server")
{
    // If the listener cannot be made, the thread is never started and port keeps its initial
    // value.
    if (listener.createListener (requestedPort, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    // Closing the listener makes waitForNextConnection return, and run then sees the exit flag
    // that was set just before.
    listener.close();
    stopThread (10000);
}

juce::String LocalHttpServer::urlFor (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void LocalHttpServer::setReply (const Reply& r)
{
    const juce::ScopedLock sl (lock);
    reply = r;
}

void LocalHttpServer::setReplyFor (const juce::String& target, const Reply& r)
{
    const juce::ScopedLock sl (lock);
    repliesByTarget[target] = r;
}

LocalHttpServer::Reply LocalHttpServer::redirectTo (int status, const juce::String& location, const juce::String& body)
{
    Reply r;
    r.status = status;
    r.body = body;
    r.headers.set ("Location", location);
    return r;
}

LocalHttpServer::Reply LocalHttpServer::rawReply (int status, const std::string& lines, const juce::String& body)
{
    Reply r;
    r.body = body;
    // The given lines go before the standard ones; r has no headers, so headerLines adds only
    // Content-Type, Content-Length and Connection, and serve writes raw as it is.
    r.raw = "HTTP/1.1 " + std::to_string (status) + " Test\r\n" + lines + headerLines (r).toStdString() + body.toStdString();
    return r;
}

juce::String LocalHttpServer::headerLines (const Reply& r)
{
    juce::String lines;
    for (int i = 0; i < r.headers.size(); ++i)
        lines << r.headers.getAllKeys()[i] << ": " << r.headers.getAllValues()[i] << "\r\n";
    lines << "Content-Type: application/json\r\n"
          << "Content-Length: " << (int) r.body.getNumBytesAsUTF8() << "\r\n"
          << "Connection: close\r\n\r\n";
    return lines;
}

LocalHttpServer::Reply LocalHttpServer::withHeaderBytes (Reply r, int bytes)
{
    r.headers.set ("X-Pad", {});
    // The empty X-Pad header is counted first, so the fill makes the header block exact: for bytes
    // 200 and a measured 80, it adds 120 x's.
    const auto padding = bytes - (int) headerLines (r).getNumBytesAsUTF8();
    jassert (padding >= 0);
    r.headers.set ("X-Pad", juce::String::repeatedString ("x", padding));
    return r;
}

std::vector<LocalHttpServer::Received> LocalHttpServer::getRequests()
{
    const juce::ScopedLock sl (lock);
    return requests;
}

std::vector<juce::MemoryBlock> LocalHttpServer::getConnections()
{
    const juce::ScopedLock sl (lock);
    return connections;
}

bool LocalHttpServer::waitForRequests (size_t count, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (requests.size() >= count)
                return true;
        }
        // The counter is a wrapping uint32, and the difference read as int32 stays right across
        // the wrap.
        const auto left = (juce::int32) (end - juce::Time::getMillisecondCounter());
        if (left <= 0)
            return false;
        // Each round waits at most 50 ms and then rechecks the count, so a signal already used up
        // by an earlier request costs only one recheck.
        requestArrived.wait (juce::jmin (left, 50));
    }
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection == nullptr || threadShouldExit())
            break;
        // Connections are served one after another, so a delayed or trickled reply holds up the
        // next connection.
        serve (*connection);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryBlock raw;
    char buffer[4096];
    int headerEnd = -1;
    size_t contentLength = 0;

    // Headers, then as much body as Content-Length announces.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (juce::Time::getMillisecondCounter() < giveUp && ! threadShouldExit())
    {
        // A time-out or an error goes round again until giveUp.
        if (connection.waitUntilReady (true, 50) != 1)
            continue;
        const auto n = connection.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            break;
        if (raw.isEmpty())
        {
            const juce::ScopedLock sl (lock);
            // Only the first read of each connection is kept, which shows how the client opened
            // it, such as a TLS handshake instead of a request.
            connections.emplace_back (buffer, (size_t) n);
        }
        raw.append (buffer, (size_t) n);

        // A request opens with its method's capitals; anything else gets no
        // HTTP answer and no wait for a header end that never comes.
        if (raw[0] < 'A' || raw[0] > 'Z')
            return;

        if (headerEnd < 0)
        {
            const auto text = raw.toString();
            headerEnd = text.indexOf ("\r\n\r\n");
            if (headerEnd >= 0)
            {
                const auto head = text.substring (0, headerEnd);
                const auto lengthLine = juce::StringArray::fromLines (head);
                for (auto& line : lengthLine)
                    if (line.startsWithIgnoreCase ("Content-Length:"))
                        contentLength = (size_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
            }
        }
        // For example, with headerEnd 100 and Content-Length 20, reading stops at 124 bytes.
        if (headerEnd >= 0 && raw.getSize() >= (size_t) headerEnd + 4 + contentLength)
            break;
    }
    // If the peer closed, time ran out or the thread was told to exit before the headers ended,
    // nothing is recorded and nothing is answered.
    if (headerEnd < 0)
        return;

    Received received;
    const auto lines = juce::StringArray::fromLines (raw.toString().substring (0, headerEnd));
    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", "");
    received.method = requestLine[0];
    received.target = requestLine[1];
    received.version = requestLine[2];
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].contains (":"))
            received.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                  lines[i].fromFirstOccurrenceOf (":", false, false).trim());
    received.body.append (static_cast<const char*> (raw.getData()) + headerEnd + 4,
                          juce::jmin (contentLength, raw.getSize() - (size_t) headerEnd - 4));

    Reply answer;
    {
        const juce::ScopedLock sl (lock);
        requests.push_back (received);
        const auto specific = repliesByTarget.find (received.target);
        // The target is matched exactly, query included.
        answer = specific != repliesByTarget.end() ? specific->second : reply;
    }
    requestArrived.signal();

    // The delay runs in 10 ms steps, so the destructor's exit request cuts it short.
    for (int waited = 0; waited < answer.delayMs && ! threadShouldExit(); waited += 10)
        juce::Thread::sleep (10);

    if (! answer.raw.empty())
    {
        connection.write (answer.raw.data(), (int) answer.raw.size());
        return;
    }

    const auto body = answer.body.toStdString();
    juce::String head;
    if (answer.interimStatus > 0)
    {
        head << "HTTP/1.1 " << answer.interimStatus << " Interim\r\n";
        for (int i = 0; i < answer.interimHeaders.size(); ++i)
            head << answer.interimHeaders.getAllKeys()[i] << ": " << answer.interimHeaders.getAllValues()[i] << "\r\n";
        head << "\r\n";
    }
    head << "HTTP/1.1 " << answer.status << " Test\r\n" << headerLines (answer);
    connection.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

    if (answer.trickleMs <= 0)
    {
        connection.write (body.data(), (int) body.size());
        return;
    }
    constexpr size_t chunk = 16;
    // For a 40-byte body, the pieces are 16, 16 and 8 bytes, with a sleep after each; a short
    // write or an exit request ends it.
    for (size_t i = 0; i < body.size() && ! threadShouldExit(); i += chunk)
    {
        const auto n = (int) juce::jmin (chunk, body.size() - i);
        if (connection.write (body.data() + i, n) != n)
            break;
        juce::Thread::sleep (answer.trickleMs);
    }
}
