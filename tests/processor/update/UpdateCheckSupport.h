// What the update-check tests share: a poster that records its replies and
// counts those that reach it after its destruction, the start-up fields, and
// a reply offering another version.
#pragma once

#include "HttpPoster.h"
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

inline const juce::String anotherVersion = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}";
}
