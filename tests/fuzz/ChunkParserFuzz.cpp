// The AAX controls chunk as a host hands it back: the input is the chunk's
// data, in a record that ends where the data end, read by the parser alone
// and restored into an effect.
//
// What must hold for any input: nothing is read outside the record; a chunk
// the parser accepts is written back whole and reads back the same; a
// restore leaves every parameter finite and in range, and what the effect
// then saves restores the same values elsewhere and compares as equal.
#include "AAX_Init.h"
#include "AaxTestEffect.h"
#include "FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The library's registration entry asks the plug-in for its descriptions;
// this target registers nothing.
AAX_Result GetEffectDescriptions (AAX_ICollection*) { return AAX_SUCCESS; }

namespace
{
constexpr AAX_CTypeID kControlsChunkID = 0x656C636B; // 'elck'
constexpr size_t kHeaderBytes = offsetof (AAX_SPlugInChunk, fData);

// A chunk record in a heap block of exactly its header and data size, so
// AddressSanitizer reports the first byte read or written past the data.
struct ExactRecord
{
    std::vector<uint8_t> bytes;

    explicit ExactRecord (size_t dataSize) : bytes (kHeaderBytes + dataSize, 0)
    {
        record()->fSize = (int32_t) dataSize;
        record()->fChunkID = kControlsChunkID;
    }

    ExactRecord (const uint8_t* data, size_t size) : ExactRecord (size)
    {
        if (size > 0)
            std::memcpy (bytes.data() + kHeaderBytes, data, size);
    }

    AAX_SPlugInChunk* record() { return reinterpret_cast<AAX_SPlugInChunk*> (bytes.data()); }
    std::vector<uint8_t> data() const { return { bytes.begin() + (ptrdiff_t) kHeaderBytes, bytes.end() }; }
};

bool sameItem (const AAX_SChunkItem& a, const AAX_SChunkItem& b)
{
    return a.kind == b.kind && a.identifier == b.identifier && a.number == b.number && a.text == b.text;
}

bool hasUnknownKind (const AAX_CChunkDataParser& parser)
{
    for (const auto& item : parser.Items())
        if (item.kind == AAX_eChunkItem_None)
            return true;
    return false;
}

// Writes the parser's entries into a record of exactly the measured size.
ExactRecord writeBack (const AAX_CChunkDataParser& parser, int32_t& result)
{
    const int32_t size = parser.MeasureChunkData();
    zelfuzz::check (size >= 4, "a measure covers at least the signature");
    ExactRecord out ((size_t) size);
    result = parser.GetChunkData (out.record());
    return out;
}

void checkParser (const uint8_t* data, size_t size)
{
    ExactRecord in (data, size);
    in.record()->fVersion = 7;

    AAX_CChunkDataParser parser;
    const bool accepted = parser.ParseChunk (in.record());

    zelfuzz::check (parser.Version() == 7, "the record's version is kept");
    zelfuzz::check (accepted || parser.Items().empty(), "a refused chunk leaves no entries");

    for (const auto& item : parser.Items())
    {
        const int32_t index = parser.LocateItem (item.identifier);
        zelfuzz::check (index >= 0 && parser.Items()[(size_t) index].identifier == item.identifier,
                        "every entry read is found by its identifier");
    }

    if (! accepted)
        return;

    int32_t written = 0;
    auto out = writeBack (parser, written);

    // Entries of a kind the reader does not know have no value to write.
    if (hasUnknownKind (parser))
    {
        zelfuzz::check (written == kChunkDataWriteError, "a chunk with entries of no known kind is not written");
        return;
    }

    zelfuzz::check (written == 0, "an accepted chunk is written back");
    zelfuzz::check (out.record()->fSize == parser.MeasureChunkData(), "the written size is the measured size");

    AAX_CChunkDataParser again;
    zelfuzz::check (again.ParseChunk (out.record()), "a written chunk reads back");
    zelfuzz::check (again.Items().size() == parser.Items().size(), "a written chunk reads back every entry");

    for (size_t i = 0; i < parser.Items().size(); ++i)
        zelfuzz::check (sameItem (again.Items()[i], parser.Items()[i]), "a written entry reads back the same");

    int32_t rewritten = 0;
    const auto second = writeBack (again, rewritten);
    zelfuzz::check (rewritten == 0 && second.data() == out.data(), "writing what was read gives the same bytes");
}

// Two effects with the same parameters at different values.
struct Effect : TestEffect
{
    explicit Effect (float offset)
        : TestEffect { { "Band1Threshold", 0.1f + offset }, { "WetMix", 0.5f + offset }, { "InputGain", 0.25f + offset },
                       { "NumBands", 1.0f - offset }, { "MasterBypassID", offset } } {}
};

const char* const kParameterIDs[] = { "Band1Threshold", "WetMix", "InputGain", "NumBands", "MasterBypassID" };

void checkParametersInRange (Effect& effect)
{
    for (const char* id : kParameterIDs)
    {
        const double value = effect.value (id);
        zelfuzz::check (std::isfinite (value) && value >= 0.0 && value <= 1.0, "a restored parameter is finite and in range");
    }
}

ExactRecord saveControls (Effect& effect)
{
    uint32_t size = 0;
    zelfuzz::check (effect.iface().MeasureChunk (kControlsChunkID, &size) == 0, "the controls chunk is measured");
    ExactRecord out (size);
    zelfuzz::check (effect.iface().FillChunk (kControlsChunkID, out.record()) == 0, "the controls chunk is filled");
    out.record()->fChunkID = kControlsChunkID;
    return out;
}

void checkEffect (const uint8_t* data, size_t size)
{
    ExactRecord in (data, size);
    Effect effect (0.0f);

    AAX_CBoolean equal = false;
    effect.iface().CompareActiveChunk (in.record(), &equal);
    effect.iface().SetChunk (kControlsChunkID, in.record());
    checkParametersInRange (effect);

    auto saved = saveControls (effect);
    Effect other (0.125f);
    zelfuzz::check (other.iface().SetChunk (kControlsChunkID, saved.record()) == 0, "a saved chunk restores");

    for (const char* id : kParameterIDs)
        if (std::strcmp (id, cDefaultMasterBypassID) != 0)
            zelfuzz::check (other.value (id) == effect.value (id), "a saved chunk restores the same values");

    zelfuzz::check (effect.iface().CompareActiveChunk (saved.record(), &equal) == 0 && equal,
                    "a saved chunk compares equal with the state it came from");
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkParser (data, size);
    checkEffect (data, size);
    return 0;
}
