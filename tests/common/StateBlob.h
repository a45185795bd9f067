#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace zeltest
{
// A saved state as the plug-in writes it: the version byte, then JUCE's
// binary XML framing ("VC2!", little-endian length, the text, a zero byte)
// around the given bytes, which need not be valid XML.
inline juce::MemoryBlock stateBlobWithBytes (const std::string& utf8)
{
    juce::MemoryBlock blob;
    const juce::uint8 version = 1;
    blob.append (&version, 1);
    blob.append ("VC2!", 4);
    const auto n = juce::ByteOrder::swapIfBigEndian ((juce::uint32) utf8.size());
    blob.append (&n, 4);
    blob.append (utf8.data(), utf8.size());
    const char zero = 0;
    blob.append (&zero, 1);
    return blob;
}
}
