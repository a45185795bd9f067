// A saved state as a host hands it back: the input is the whole blob given
// to the plug-in's own processor, which then saves again.
//
// What must hold for any input: the restore returns (bounded work, no crash);
// a blob the state reader takes, JUCE's own XML parser reads as the same
// tree (the same PARAMs with the same decoded ids and values, nothing else),
// whatever spelling it uses; every parameter is finite and on its range;
// the next save names every parameter and every id once, with its value;
// and that save restores into another processor as the same parameters and
// saves as the same bytes. The process runs under a decimal-comma locale, as
// a host that calls setlocale (LC_ALL, "") does in Germany, so text numbers
// must not follow it.
#include "Tarvx_zelAudioProcessor.h"
#include "SavedStateReader.h"
#include "ZelParameterTable.h"
#include "FuzzCheck.h"
#include "common/MessagePump.h"

#include <set>

#include <clocale>
#include <cmath>
#include <cstdio>

namespace
{
struct Fixture
{
    Fixture()
    {
        if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr)
            std::fprintf (stderr, "fuzz: de_DE.UTF-8 is not installed; running in the C locale\n");
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Tarvx_zelAudioProcessor restored;
    Tarvx_zelAudioProcessor reloaded;
    const juce::ValueTree initial = restored.getValueTreeState().copyState();
};

// Never destroyed: libFuzzer ends the process with JUCE's threads running.
Fixture& fixture()
{
    static auto* f = new Fixture();
    return *f;
}

juce::RangedAudioParameter& parameter (Tarvx_zelAudioProcessor& p, int index)
{
    auto* param = p.getValueTreeState().getParameter (zel::parameterTable()[(size_t) index].id);
    zelfuzz::check (param != nullptr, "every parameter of the table exists");
    return *param;
}

float plainValue (Tarvx_zelAudioProcessor& p, int index)
{
    return p.getValueTreeState().getRawParameterValue (zel::parameterTable()[(size_t) index].id)->load();
}

// The same state before every input, so that no input depends on the one
// before: the tree of a new processor, every parameter set to its default
// (or, shifted, away from it) and the tree state's tree written from them,
// as its timer does soon after any change.
void reset (Tarvx_zelAudioProcessor& p, float shift)
{
    p.getValueTreeState().replaceState (fixture().initial.createCopy());

    for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
    {
        auto& param = parameter (p, i);
        param.setValueNotifyingHost (std::fmod (param.getDefaultValue() + shift, 1.0f));
    }

    p.getValueTreeState().copyState();
}

void checkParametersOnRange (Tarvx_zelAudioProcessor& p)
{
    for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
    {
        const auto& range = parameter (p, i).getNormalisableRange();
        const float value = plainValue (p, i);
        zelfuzz::check (std::isfinite (value), "every parameter is finite after a restore");
        zelfuzz::check (value >= range.start && value <= range.end, "every parameter is on its range after a restore");
    }
}

juce::String textOf (const std::string& utf8) { return juce::String::fromUTF8 (utf8.data(), (int) utf8.size()); }

// Only for blobs the state reader took, so never one of the inputs on which
// JUCE's parser hangs or overflows its stack. JUCE's reader takes no byte
// order mark in a string, so the text goes to it without one.
void checkJuceReadsTheSameTree (const uint8_t* data, size_t size, const std::vector<zel::SavedParameter>& scanned)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto declared = (size_t) juce::ByteOrder::littleEndianInt (bytes + 5);
    auto text = std::string_view (bytes + 9, std::min (declared, size - 9));
    text = text.substr (0, text.find ('\0'));
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    zelfuzz::check (xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS"), "JUCE reads a state the reader takes");
    zelfuzz::check (xml->getNumAttributes() == 0 && xml->getNumChildElements() == (int) scanned.size(),
                    "JUCE reads as many PARAMs as the reader, and nothing else");

    size_t i = 0;
    for (auto* child : xml->getChildIterator())
    {
        const auto& entry = scanned[i++];
        zelfuzz::check (child->hasTagName ("PARAM") && child->getNumChildElements() == 0, "JUCE reads each PARAM as the reader does");
        zelfuzz::check (child->getNumAttributes() == (entry.value.has_value() ? 2 : 1), "JUCE reads the same attributes");
        zelfuzz::check (child->getStringAttribute ("id") == textOf (entry.id), "JUCE decodes the same id");
        zelfuzz::check (child->hasAttribute ("value") == entry.value.has_value()
                            && (! entry.value.has_value() || child->getStringAttribute ("value") == textOf (*entry.value)),
                        "JUCE decodes the same value");
    }
}

void checkSaveIsComplete (Tarvx_zelAudioProcessor& p, const juce::MemoryBlock& saved)
{
    zelfuzz::check (saved.getSize() > 1 && saved[0] == 1, "a save starts with its version byte");
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.begin() + 1, (int) saved.getSize() - 1);
    zelfuzz::check (xml != nullptr && xml->hasTagName ("PARAMETERS"), "a save holds the tree state");

    std::set<juce::String> ids;
    for (auto* child : xml->getChildIterator())
        zelfuzz::check (ids.insert (child->getStringAttribute ("id")).second, "a save names every id once");

    for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
    {
        const juce::String id (zel::parameterTable()[(size_t) i].id);
        const juce::XmlElement* entry = nullptr;
        int count = 0;

        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
            {
                entry = child;
                ++count;
            }

        zelfuzz::check (count == 1, "a save names every parameter once");
        zelfuzz::check (entry->hasAttribute ("value"), "a save gives every parameter its value");
        if ((float) entry->getDoubleAttribute ("value") != plainValue (p, i))
            std::fprintf (stderr, "fuzz: %s is %.9g, saved as %s\n", id.toRawUTF8(), plainValue (p, i),
                          entry->getStringAttribute ("value").toRawUTF8());
        zelfuzz::check ((float) entry->getDoubleAttribute ("value") == plainValue (p, i),
                        "a save gives every parameter its current value");
    }
}

void pumpMessages()
{
    for (int i = 0; i < 8 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    if (const auto scanned = zel::readSavedState (data, (int) std::min (size, (size_t) INT32_MAX)))
        checkJuceReadsTheSameTree (data, size, *scanned);

    reset (f.restored, 0.0f);
    f.restored.setStateInformation (data, (int) std::min (size, (size_t) INT32_MAX));
    checkParametersOnRange (f.restored);

    juce::MemoryBlock saved;
    f.restored.getStateInformation (saved);
    checkSaveIsComplete (f.restored, saved);

    // Away from the defaults, so that a save that restores nothing shows.
    reset (f.reloaded, 0.37f);
    f.reloaded.setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
    {
        const float before = plainValue (f.restored, i), after = plainValue (f.reloaded, i);
        if (after != before)
            std::fprintf (stderr, "fuzz: %s saved as %.9g, restored as %.9g from\n%s\n", zel::parameterTable()[(size_t) i].id,
                          before, after, juce::String::fromUTF8 (saved.begin() + 9, (int) saved.getSize() - 10).toRawUTF8());
        zelfuzz::check (after == before, "a save restores the same parameters");
    }

    juce::MemoryBlock again;
    f.reloaded.getStateInformation (again);
    zelfuzz::check (again == saved, "a restored save saves the same bytes");

    pumpMessages();
    return 0;
}
