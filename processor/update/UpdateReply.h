#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/*  Reading the update service's reply. The reply comes from the network and
    is untrusted: its size and nesting are bounded, numbers read the same in
    every locale, and nothing here touches the network or any shared state,
    so every function can be given any bytes on any thread. */
namespace zel
{
constexpr int UPDATE_REPLY_MAX_BYTES = 16 * 1024;   // longest reply body read
constexpr int UPDATE_REPLY_MAX_DEPTH = 16;          // deepest a value nests, counting itself

// Parses a reply body as strict JSON (double-quoted strings, no comments,
// nothing after the value, not even after a NUL, no raw control character
// in a string, surrogate escapes only in pairs, no key twice in one object)
// into json. Fails, leaving json void, on a body over UPDATE_REPLY_MAX_BYTES,
// on nesting deeper than UPDATE_REPLY_MAX_DEPTH, on a number outside
// double's range and on a string or key that is not strict UTF-8 or holds a
// NUL. The failure text is always UTF-8.
juce::Result parseUpdateReply (const void* data, size_t size, juce::var& json);

// The version text the editors should offer, from a reply's status and
// parsed body: nothing unless the status is 2xx and the body is an object
// whose integer "latestVersionInt" differs from runningVersionCode and whose
// "latestVersion" is one to four dot-separated numbers of up to five digits.
std::optional<juce::String> versionToOffer (int statusCode, const juce::var& json, int runningVersionCode);

// Both steps from the raw bytes of a reply: what the reply handler needs.
std::optional<juce::String> versionToOfferFromReply (const void* data, size_t size, int statusCode, int runningVersionCode);
}
