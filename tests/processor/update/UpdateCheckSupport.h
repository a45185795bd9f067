// What the update-check tests share: a poster that records its replies and
// counts those that reach it after its destruction, the start-up fields, a
// reply offering another version, a request performed at once, and the
// thread of a new poster.
#pragma once

#include "HttpPoster.h"
#include "ProcessorTestSupport.h"
#include "ThreadState.h"
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace zeltest
{
inline std::atomic<int> responsesAfterDestruction { 0 };

class RecordingPoster : public HttpPoster
{
public:
    ~RecordingPoster() override
    {
        stopPoster();
        alive = false;
    }

    void handleResponse (const HttpResponse& response) override
    {
        if (! alive)
            ++responsesAfterDestruction;
        responses.push_back (response);
    }

    std::vector<HttpResponse> responses;
    bool alive = true;
};

inline const std::map<juce::String, juce::String> startupFields {
    { "product", "zel" }, { "version", "Version 1.1.5.0" }, { "host", "SomeHost.exe" },
};

// text again and again until it takes at least atLeastBytes.
inline std::string repeated (const std::string& text, size_t atLeastBytes)
{
    std::string result;
    while (result.size() < atLeastBytes)
        result += text;
    return result;
}

// The kernel's id of the thread of a poster made after the poster threads
// were listed in before; 0 when none has appeared within the time.
inline pid_t posterThreadMadeSince (const std::vector<pid_t>& before, int timeoutMs = 5000)
{
    pid_t made = 0;
    pumpUntil ([&] { return (made = threadNamedSince ("Http poster", before)) != 0; }, timeoutMs);
    return made;
}

inline const juce::String anotherVersion = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}";

// A small JSON POST to url, performed on the calling thread without a poster.
inline HttpResponse performPost (const juce::URL& url)
{
    HttpRequest request (url);
    request.headers.set ("Content-Type", "application/json");
    request.method = "POST";
    request.body.setProperty ("product", "zel");
    HttpResponse response;
    HttpPoster::performRequest (request, response);
    return response;
}
}
