#pragma once

// Saving, restoring and comparing whole processor states in the tests.
#include "Tarvx_zelAudioProcessor.h"
#include "../common/StateBlob.h"
#include "../common/ScopedProcessLocale.h"

namespace zeltest
{
inline juce::MemoryBlock saveState (Tarvx_zelAudioProcessor& p)
{
    juce::MemoryBlock block ("stale", 5);   // earlier contents must go
    p.getStateInformation (block);
    return block;
}

inline void restoreState (Tarvx_zelAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// The XML text of a saved state (the plug-in's own output, so trusted).
inline juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 5);
    return juce::String::fromUTF8 (bytes + 9, (int) n);
}

inline juce::MemoryBlock blobWithBytes (const std::string& utf8) { return stateBlobWithBytes (utf8); }

inline juce::MemoryBlock blobWithXml (const juce::String& xml) { return blobWithBytes (xml.toStdString()); }

// A saved state as JUCE's own writer makes it from a tree whose values are
// numbers, while the process runs under the given locale (as an earlier
// version did, and any JUCE plug-in does in a host that sets the C++
// global locale): under de_DE 2000 is written "2.000,0". Empty when the
// locale is missing.
inline juce::MemoryBlock blobAsJuceWritesIt (const juce::ValueTree& state, const char* locale)
{
    const ScopedProcessLocale scope (locale);
    if (! scope.active)
        return {};
    const auto xml = state.createXml();
    juce::MemoryBlock xmlBlock;
    juce::AudioProcessor::copyXmlToBinary (*xml, xmlBlock);

    juce::MemoryBlock blob;
    const juce::uint8 version = 1;
    blob.append (&version, 1);
    blob.append (xmlBlock.getData(), xmlBlock.getSize());
    return blob;
}

// Every parameter's normalised value, in host order.
inline juce::Array<float> allValues (Tarvx_zelAudioProcessor& p)
{
    juce::Array<float> values;
    for (auto* parameter : p.getParameters())
        values.add (parameter->getValue());
    return values;
}

inline void setNonDefaults (Tarvx_zelAudioProcessor& p)
{
    p.setInputGain (-3.5f);
    p.setOutputGain (6.25f);
    p.setNumBands (3);
    p.setWetMix (62.0f);
    p.setCrossover (0, 150.0f);
    p.setCrossover (2, 12345.67f);
    p.setBandThreshold (1, -40.5f);
    p.setBandRatio (3, 7.5f);
    p.setBandAttack (0, 1.5f);
    p.setBandSolo (2, true);
    p.setBandBypass (0, true);
}
}
