#pragma once

#include "HttpConnections.h"

#include <juce_core/juce_core.h>
#include <curl/curl.h>

#include <string>

/*  The reply of one HTTP exchange as curl hands it over: the header lines of
    every reply, interim 1xx replies included, counted against their caps
    (see HttpExchange.h), the final reply's lines kept, and the body up to
    its cap. Past a cap, or once the connections passed a limit of theirs,
    curl is told to stop. */
namespace zel
{
class HttpReplyReader
{
public:
    HttpReplyReader (size_t maxBodyBytes, const HttpConnections& connections);

    // Sets the header and body callbacks on easy, whose transfer this object
    // must outlive. False when one could not be set.
    bool applyTo (CURL* easy);

    // True once the body or a reply's lines passed a cap.
    bool passedACap() const { return overCap; }

    // The final reply's header lines as name and value: a name that comes
    // more than once (in any case) gets its values joined by commas, and a
    // line that starts with a space or a tab continues the value before it.
    // A header whose name or value is not UTF-8 is left out.
    juce::StringPairArray finalHeaders() const;

    juce::MemoryBlock takeBody() { return std::move (body); }

    HttpReplyReader (const HttpReplyReader&) = delete;
    HttpReplyReader& operator= (const HttpReplyReader&) = delete;

private:
    static size_t writeBody (char* data, size_t size, size_t count, void* self);
    static size_t countHeader (char* data, size_t size, size_t count, void* self);

    bool mustStop() const { return overCap || connections.passedALimit(); }

    const size_t maxBodyBytes;
    const HttpConnections& connections;
    CURL* easy = nullptr;
    juce::MemoryBlock body;
    bool overCap = false;

    // The reply's header lines as they arrive, one line per call of
    // countHeader. Interim 1xx replies may come before the final one.
    enum class Place { statusLine, headerLines, afterFinalHeaders };
    Place place = Place::statusLine;
    bool interim = false;          // the current reply is a 1xx
    size_t replyBytes = 0;         // of the current reply's lines after its status line
    size_t interimBytes = 0;       // of every interim reply so far, status lines included
    std::string finalLines;        // the final reply's lines after its status line
};
}
