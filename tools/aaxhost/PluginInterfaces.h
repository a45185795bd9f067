// The plug-in's effect-parameters and GUI interfaces as the host calls them,
// declared here from the published slot tables (not taken from the plug-in's
// headers), so that a plug-in with a slot out of place fails these tests.
#pragma once

#include "HostGuid.h"
#include "Module.h"

#include <cstdint>

namespace aaxhost
{
#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// A string the host passes to the plug-in: the plug-in fills it through these slots.
struct PluginString
{
    // Under the Itanium C++ ABI a virtual destructor takes two table slots ahead of TextLength, so
    // the plug-in's own string table must place its destructor the same way for the slots below to
    // line up.
    virtual ~PluginString() = default;
    virtual uint32_t TextLength() const = 0;
    // HostString reports 0xFFFFFFFE here. A plug-in that fits text to this limit never truncates
    // for it.
    virtual uint32_t LengthLimit() const = 0;
    virtual const char* TextPointer() const = 0;
    // ReplaceText returns nothing, while AssignText and AssignFrom return the string for chaining.
    // They are separate slots, so each must stay where it is even though HostString routes all
    // three to one copy.
    virtual void ReplaceText (const char* text) = 0;
    virtual PluginString& AssignText (const char* text) = 0;
    virtual PluginString& AssignFrom (const PluginString& other) = 0;
};

// Chunk record header as the host lays it out (the data follows at offset 56).
struct ChunkHeader
{
    // The fields are 4 + 4 + 12 + 4 + 32 bytes with no padding, since every member is 4-byte
    // aligned and the name ends on a 4-byte boundary. That gives the 56 checked below, after which
    // the chunk data starts.
    int32_t size;
    int32_t version;
    uint32_t hostFields[3];
    uint32_t chunkID;
    char name[32];
};
static_assert (sizeof (ChunkHeader) == 56, "chunk header layout");

// The vtable index of each slot is its declaration position after PluginUnknown's three. The Spare
// entries only hold places the host never calls, so removing or reordering any entry, spare or
// not, shifts every later slot and calls the wrong function.
struct EffectParameters : PluginUnknown
{
    // Instance passes a controller object here, and the plug-in queries it through PluginUnknown
    // for the host services it needs.
    virtual int32_t Initialize (void* controller) = 0;
    virtual int32_t Uninitialize() = 0;
    virtual int32_t AcceptNotification (uint32_t type, const void* data, uint32_t size) = 0;
    virtual int32_t CountParameters (int32_t* out) const = 0;
    virtual int32_t FetchMasterBypassID (PluginString* out) const = 0;
    virtual int32_t FetchParameterAutomatable (const char* id, bool* out) const = 0;
    virtual int32_t FetchParameterStepCount (const char* id, int32_t* out) const = 0;
    virtual int32_t FetchParameterName (const char* id, PluginString* out) const = 0;
    virtual int32_t FetchParameterNameFitting (const char* id, PluginString* out, int32_t limit) const = 0;
    virtual int32_t FetchParameterDefault (const char* id, double* out) const = 0;
    virtual int32_t AssignParameterDefault (const char* id, double value) = 0;
    virtual int32_t FetchParameterKind (const char* id, int32_t* out) const = 0;
    virtual int32_t FetchParameterOrientation (const char* id, int32_t* out) const = 0;
    virtual int32_t LookupParameter (const char* id, void** out) = 0;
    virtual int32_t FindParameterPosition (const char* id, int32_t* out) const = 0;
    virtual int32_t FetchParameterIDAt (int32_t index, PluginString* out) const = 0;
    virtual int32_t SpareQueryA (const void*, const void*, int32_t* out) const = 0;
    virtual int32_t ParseParameterText (const char* id, double* out, const PluginString& text) const = 0;
    virtual int32_t FormatParameterValue (const char* id, double value, PluginString* out, int32_t limit) const = 0;
    virtual int32_t FormatParameterCurrent (const char* id, PluginString* out, int32_t limit) const = 0;
    virtual int32_t FetchParameterNormalized (const char* id, double* out) const = 0;
    // The Request slots go through the controller rather than setting the value. Instance's
    // automation delegate can apply them back with the Apply slots below, depending on
    // applyValueRequests.
    virtual int32_t RequestParameterNormalized (const char* id, double value) = 0;
    virtual int32_t RequestParameterDelta (const char* id, double delta) = 0;
    virtual int32_t BeginParameterChange (const char* id) = 0;
    virtual int32_t EndParameterChange (const char* id) = 0;
    virtual int32_t SpareCallA() = 0;
    virtual int32_t ApplyParameterNormalized (const char* id, double value, int32_t source) = 0;
    virtual int32_t ApplyParameterDelta (const char* id, double delta, int32_t source) = 0;
    // Instance calls this before each processed block, so packets posted since the last block
    // reach the data ports before the audio runs.
    virtual int32_t SendPendingPackets() = 0;
    virtual int32_t PrepareFieldBlock (int32_t field, void* block, uint32_t size) const = 0;
    virtual int32_t CountChunks (int32_t* out) const = 0;
    virtual int32_t FetchChunkID (int32_t index, uint32_t* out) const = 0;
    // MeasureChunk gives the size of the whole record, header included. FillChunk then writes the
    // header and data into a buffer of at least that size, and SetChunk reads one back in the same
    // layout.
    virtual int32_t MeasureChunk (uint32_t chunkID, uint32_t* out) const = 0;
    virtual int32_t FillChunk (uint32_t chunkID, ChunkHeader* record) const = 0;
    virtual int32_t SetChunk (uint32_t chunkID, const ChunkHeader* record) = 0;
    virtual int32_t CompareActiveChunk (const ChunkHeader* record, bool* equal) const = 0;
    virtual int32_t FetchChangeCount (int32_t* out) const = 0;
    virtual int32_t SpareCallB() = 0;
    virtual int32_t EvaluateCurve (uint32_t curve, const float* in, uint32_t count, float* out) const = 0;
    virtual int32_t SpareQueryB (const void*, const void*, const void*, int32_t* out) const = 0;
    virtual int32_t SpareCallC() = 0;
    virtual int32_t SpareCallD() = 0;
    virtual int32_t SpareCallE() = 0;
    virtual int32_t SpareCallF() = 0;
    virtual int32_t SpareCallG() = 0;
    virtual int32_t FetchCurveMeterIDs (uint32_t curve, uint32_t* x, uint32_t* y) const = 0;
    virtual int32_t FetchCurveRange (uint32_t curve, float* xMin, float* xMax, float* yMin, float* yMax) const = 0;
    virtual int32_t FillPageTable (uint32_t a, uint32_t b, const void* ignored, void* hostPageTable) const = 0;
};

struct ViewSize
{
    // vert comes before horz because the plug-in writes through a ViewSize pointer, so the member
    // order is part of the contract.
    float vert;
    float horz;
};

// This is the GUI table, again indexed by declaration position after PluginUnknown's three slots.
// BindViewContainer receives the host's container that the editor mounts into.
struct EffectGUI : PluginUnknown
{
    virtual int32_t Initialize (void* controller) = 0;
    virtual int32_t Uninitialize() = 0;
    virtual int32_t SpareCallA() = 0;
    virtual int32_t BindViewContainer (void* viewContainer) = 0;
    virtual int32_t FetchViewSize (ViewSize* size) const = 0;
    virtual int32_t SpareCallB() = 0;
    virtual int32_t SpareCallC() = 0;
    virtual int32_t RefreshParameter (const char* id) = 0;
    virtual int32_t SpareCallD() = 0;
    // The flag is a byte, not a bool, so the host can pass any byte and test how the plug-in reads
    // it. InstanceSettings::trueByte picks the value written for true.
    virtual int32_t ShowControlHighlight (const char* id, uint8_t highlighted, int32_t colour) = 0;   // any non-zero byte is true
};

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

namespace ids
{
    // These are the identifiers passed to QueryInterface to reach the tables above. They must
    // match byte for byte, so they are given as literals.
    constexpr Guid effectParameters { 0x964E333D, 0x334C, 0x533F, { 0xC2, 0xC7, 0x38, 0x34, 0xC3, 0xC2, 0x3E, 0x3E } };
    constexpr Guid effectParametersV2 { 0xF1F47D06, 0x308F, 0x4CC5, { 0x9C, 0x7C, 0x50, 0xA8, 0x3F, 0x8A, 0xB8, 0x13 } };
    constexpr Guid effectParametersV3 { 0xD2540E9D, 0x9163, 0x42BB, { 0xA6, 0xFD, 0x81, 0xE1, 0x0E, 0xA3, 0x24, 0x98 } };
    constexpr Guid effectParametersV4 { 0x2E485536, 0x31A3, 0x4697, { 0x9C, 0x16, 0xE5, 0x9B, 0xF6, 0xB2, 0x8A, 0x41 } };
    constexpr Guid effectGUI { 0x964E323D, 0x424C, 0x5E1A, { 0x22, 0x27, 0x28, 0x24, 0x23, 0x22, 0x2E, 0x1E } };
}
} // namespace aaxhost
