/*
 * Declares the effect-parameters interface the host calls, its four versions and their IDs, and
 * the chunk record used in the chunk calls. Parameters are named by AAX_CParamID and carry
 * normalized double values. Text passes through AAX_IString, and results come back through
 * out-pointers alongside an AAX_Result. An implementation derives from the newest version it
 * supports and must define every pure member of the chain, spares included, since each one holds a
 * slot.
 */
#pragma once

// The effect-parameters interface as the host calls it. The order of the
// operations is the binary interface with the host: each version adds its
// operations after those of the version before, and the host finds each
// version under its own interface ID.

#include "ACFUnknown.h"
#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_GUID.h"

#include <cstddef>

class AAX_IString;
class AAX_IParameter;

// A saved chunk as the host hands it over: a header in the machine's byte
// order, then fSize bytes of data.
struct AAX_SPlugInChunk
{
    // The fSize bytes of data start at fData and run past the declared end of the struct.
    int32_t fSize;           // number of bytes in fData
    int32_t fVersion;
    uint32_t fHostFields[3]; // the host's own; neither read nor written here
    AAX_CTypeID fChunkID;
    char fName[32];
    // Declared with one element, but the record extends past it. A chunk of 100 data bytes needs a
    // block of 56 + 100 = 156 bytes, counted from the record's start.
    char fData[1];
};

// These checks pin the header to the host's layout: fSize at 0, fVersion at 4, three 4-byte host
// fields at 8 to 19, fChunkID at 20, and 32 name bytes at 24 to 55. A padding or type change fails
// the build instead of shifting the fields.
static_assert (offsetof (AAX_SPlugInChunk, fVersion) == 4, "chunk header layout");
static_assert (offsetof (AAX_SPlugInChunk, fChunkID) == 20, "chunk header layout");
static_assert (offsetof (AAX_SPlugInChunk, fName) == 24, "chunk header layout");
// The data starts right after the 56-byte header.
static_assert (offsetof (AAX_SPlugInChunk, fData) == 56, "chunk header layout");

// {964E333D-334C-533F-C2C7-3834C3C23E3E} and the IDs of the later versions.
constexpr acfIID kEffectParametersIID   = ACF_UID (0x964E333D, 0x334C, 0x533F, 0xC2, 0xC7, 0x38, 0x34, 0xC3, 0xC2, 0x3E, 0x3E);
constexpr acfIID kEffectParametersV2IID = ACF_UID (0xF1F47D06, 0x308F, 0x4CC5, 0x9C, 0x7C, 0x50, 0xA8, 0x3F, 0x8A, 0xB8, 0x13);
constexpr acfIID kEffectParametersV3IID = ACF_UID (0xD2540E9D, 0x9163, 0x42BB, 0xA6, 0xFD, 0x81, 0xE1, 0x0E, 0xA3, 0x24, 0x98);
constexpr acfIID kEffectParametersV4IID = ACF_UID (0x2E485536, 0x31A3, 0x4697, 0x9C, 0x16, 0xE5, 0x9B, 0xF6, 0xB2, 0x8A, 0x41);

#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

class AAX_IACFEffectParameters : public IACFUnknown
{
public:
    virtual AAX_Result Initialize (IACFUnknown* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result AcceptNotification (AAX_CTypeID type, const void* data, uint32_t size) = 0;
    virtual AAX_Result CountParameters (int32_t* out) const = 0;
    virtual AAX_Result FetchMasterBypassID (AAX_IString* out) const = 0;
    virtual AAX_Result FetchParameterAutomatable (AAX_CParamID identifier, AAX_CBoolean* out) const = 0;
    virtual AAX_Result FetchParameterStepCount (AAX_CParamID identifier, int32_t* out) const = 0;
    virtual AAX_Result FetchParameterName (AAX_CParamID identifier, AAX_IString* out) const = 0;
    virtual AAX_Result FetchParameterNameFitting (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const = 0;
    virtual AAX_Result FetchParameterDefault (AAX_CParamID identifier, double* out) const = 0;
    virtual AAX_Result AssignParameterDefault (AAX_CParamID identifier, double normalized) = 0;
    virtual AAX_Result FetchParameterKind (AAX_CParamID identifier, AAX_EParameterType* out) const = 0;
    virtual AAX_Result FetchParameterOrientation (AAX_CParamID identifier, AAX_EParameterOrientation* out) const = 0;
    virtual AAX_Result LookupParameter (AAX_CParamID identifier, AAX_IParameter** out) = 0;
    virtual AAX_Result FindParameterPosition (AAX_CParamID identifier, int32_t* out) const = 0;
    virtual AAX_Result FetchParameterIDAt (int32_t index, AAX_IString* out) const = 0;
    // Spare members keep their positions even though they take placeholder parameters, so that the
    // named members after them stay in their slots.
    virtual AAX_Result SpareQueryA (const void* a, const void* b, int32_t* out) const = 0;
    virtual AAX_Result ParseParameterText (AAX_CParamID identifier, double* out, const AAX_IString& text) const = 0;
    virtual AAX_Result FormatParameterValue (AAX_CParamID identifier, double normalized, AAX_IString* out, int32_t limit) const = 0;
    virtual AAX_Result FormatParameterCurrent (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const = 0;
    virtual AAX_Result FetchParameterNormalized (AAX_CParamID identifier, double* out) const = 0;
    virtual AAX_Result RequestParameterNormalized (AAX_CParamID identifier, double normalized) = 0;
    virtual AAX_Result RequestParameterDelta (AAX_CParamID identifier, double delta) = 0;
    virtual AAX_Result BeginParameterChange (AAX_CParamID identifier) = 0;
    virtual AAX_Result EndParameterChange (AAX_CParamID identifier) = 0;
    virtual AAX_Result SpareCallA() = 0;
    virtual AAX_Result ApplyParameterNormalized (AAX_CParamID identifier, double normalized, AAX_EUpdateSource source) = 0;
    virtual AAX_Result ApplyParameterDelta (AAX_CParamID identifier, double delta, AAX_EUpdateSource source) = 0;
    virtual AAX_Result SendPendingPackets() = 0;
    virtual AAX_Result PrepareFieldBlock (AAX_CFieldIndex field, void* block, uint32_t size) const = 0;
    virtual AAX_Result CountChunks (int32_t* out) const = 0;
    virtual AAX_Result FetchChunkID (int32_t index, AAX_CTypeID* out) const = 0;
    virtual AAX_Result MeasureChunk (AAX_CTypeID chunkID, uint32_t* out) const = 0;
    // FillChunk writes into a record the caller allocates, and SetChunk and CompareActiveChunk
    // read one. Each record's block must cover the 56-byte header plus fSize bytes.
    virtual AAX_Result FillChunk (AAX_CTypeID chunkID, AAX_SPlugInChunk* record) const = 0;
    virtual AAX_Result SetChunk (AAX_CTypeID chunkID, const AAX_SPlugInChunk* record) = 0;
    virtual AAX_Result CompareActiveChunk (const AAX_SPlugInChunk* record, AAX_CBoolean* equal) const = 0;
    virtual AAX_Result FetchChangeCount (int32_t* out) const = 0;
    virtual AAX_Result SpareCallB() = 0;
    virtual AAX_Result EvaluateCurve (AAX_CTypeID curve, const float* in, uint32_t count, float* out) const = 0;
    virtual AAX_Result SpareQueryB (const void* a, const void* b, const void* c, int32_t* out) const = 0;
};

// V2 appends only two spares after SpareQueryB, so the V3 members start after them.
class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters
{
public:
    virtual AAX_Result SpareCallC() = 0;
    virtual AAX_Result SpareCallD() = 0;
};

class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2
{
public:
    virtual AAX_Result SpareCallE() = 0;
    virtual AAX_Result SpareCallF() = 0;
    virtual AAX_Result SpareCallG() = 0;
    // These take a curve type ID, like EvaluateCurve, and report that curve's two meter IDs and
    // its x and y ranges.
    virtual AAX_Result FetchCurveMeterIDs (AAX_CTypeID curve, uint32_t* xMeter, uint32_t* yMeter) const = 0;
    virtual AAX_Result FetchCurveRange (AAX_CTypeID curve, float* xMin, float* xMax, float* yMin, float* yMax) const = 0;
};

class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3
{
public:
    // FillPageTable takes the host page table as an IACFUnknown.
    virtual AAX_Result FillPageTable (uint32_t a, uint32_t b, const void* ignored, IACFUnknown* hostPageTable) const = 0;
};

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif
