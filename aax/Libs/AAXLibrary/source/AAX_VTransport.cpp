/*
 * Wraps a host transport object that may offer up to six interface versions. Each Fetch method
 * forwards to the version that declares its call. If that version is missing, every output pointer
 * is zeroed and the method returns AAX_ERROR_NULL_OBJECT for the base interface or
 * AAX_ERROR_UNIMPLEMENTED for the newer ones. Boolean answers pass through AAX_RelayHostBoolean,
 * so the host writes its own boolean type. Macros generate pass-through relays that forward four
 * opaque arguments unchanged.
 */
#include "AAX_VTransport.h"
#include "AAX_Errors.h"
#include "AAX_HostInput.h"

namespace
{
    // A fallback answers without the host, but callers read its outputs: zero them first.
    template <typename... Outputs>
    void ClearOutputs (Outputs*... outputs)
    {
        ((outputs != nullptr ? (void) (*outputs = Outputs {}) : (void) 0), ...);
    }
}

AAX_VTransport::AAX_VTransport (IACFUnknown* transport)
{
    // Each version is queried on its own, so a host may supply any subset, and each method checks
    // only the member it calls.
    ACFQueryInto (transport, kHostTransportIID, mITransport);
    ACFQueryInto (transport, kHostTransportV2IID, mITransportV2);
    ACFQueryInto (transport, kHostTransportV3IID, mITransportV3);
    ACFQueryInto (transport, kHostTransportV4IID, mITransportV4);
    ACFQueryInto (transport, kHostTransportV5IID, mITransportV5);
    ACFQueryInto (transport, kHostTransportV6IID, mITransportV6);
}

AAX_VTransport::~AAX_VTransport()
{
    // Released from newest to oldest, the reverse of the order in which they were queried.
    ACFReleaseAndClear (mITransportV6);
    ACFReleaseAndClear (mITransportV5);
    ACFReleaseAndClear (mITransportV4);
    ACFReleaseAndClear (mITransportV3);
    ACFReleaseAndClear (mITransportV2);
    ACFReleaseAndClear (mITransport);
}

// The macro expands to a return on both paths, so it must form the whole method body. Arguments
// after call list the output pointers to clear. For example, FetchMeter with no mITransport sets
// numerator and denominator to 0 and returns AAX_ERROR_NULL_OBJECT; otherwise the host's result is
// returned untouched.
#define AAX_TRANSPORT_FORWARD(member, fallback, call, ...)   \
    if (member == nullptr)                                   \
    {                                                        \
        ClearOutputs (__VA_ARGS__);                          \
        return fallback;                                     \
    }                                                        \
    return member->call;

AAX_Result AAX_VTransport::FetchTempo (double* bpm) const
{
    AAX_TRANSPORT_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTempo (bpm), bpm)
}

AAX_Result AAX_VTransport::FetchMeter (int32_t* numerator, int32_t* denominator) const
{
    AAX_TRANSPORT_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentMeter (numerator, denominator), numerator, denominator)
}

AAX_Result AAX_VTransport::FetchPlaying (AAX_CBoolean* playing) const
{
    if (mITransport == nullptr)
    {
        ClearOutputs (playing);
        return AAX_ERROR_NULL_OBJECT;
    }

    // The host call receives an AAX_CHostBoolean pointer from AAX_RelayHostBoolean rather than
    // playing itself; playing is handed to the relay helper together with the call.
    return AAX_RelayHostBoolean (playing, [this] (AAX_CHostBoolean* byte) { return mITransport->IsTransportPlaying (byte); });
}

AAX_Result AAX_VTransport::FetchTickPosition (int64_t* ticks) const
{
    AAX_TRANSPORT_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTickPosition (ticks), ticks)
}

AAX_Result AAX_VTransport::FetchLoopPosition (AAX_CBoolean* looping, int64_t* startTicks, int64_t* endTicks) const
{
    if (mITransport == nullptr)
    {
        ClearOutputs (looping, startTicks, endTicks);
        return AAX_ERROR_NULL_OBJECT;
    }

    // The lambda captures by reference, so startTicks and endTicks go straight to the host; only
    // looping passes through the boolean relay.
    return AAX_RelayHostBoolean (looping, [&] (AAX_CHostBoolean* byte)
                                 { return mITransport->GetCurrentLoopPosition (byte, startTicks, endTicks); });
}

AAX_Result AAX_VTransport::FetchSamplePosition (int64_t* samples) const
{
    AAX_TRANSPORT_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentNativeSampleLocation (samples), samples)
}

AAX_Result AAX_VTransport::FetchTickAtSample (int64_t* ticks, int64_t samplePosition) const
{
    // samplePosition is an input, so only ticks is listed for zeroing when the base interface is
    // missing.
    AAX_TRANSPORT_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCustomTickPosition (ticks, samplePosition), ticks)
}

AAX_Result AAX_VTransport::FetchBarBeat (int32_t* bars, int32_t* beats, int64_t* displayTicks, int64_t samplePosition) const
{
    AAX_TRANSPORT_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetBarBeatPosition (bars, beats, displayTicks, samplePosition),
                           bars, beats, displayTicks)
}

AAX_Result AAX_VTransport::RelayV2Slot13 (int64_t* samples) const
{
    AAX_TRANSPORT_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, RelaySlot13 (samples), samples)
}

AAX_Result AAX_VTransport::FetchFrameRate (int32_t* frameRate, int32_t* offset) const
{
    // Frame-rate queries need V2, so a host with only the base interface gets
    // AAX_ERROR_UNIMPLEMENTED and zeroed outputs.
    AAX_TRANSPORT_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetTimeCodeInfo (frameRate, offset), frameRate, offset)
}

AAX_Result AAX_VTransport::FetchFrameRateWide (int32_t* frameRate, int64_t* offset) const
{
    // The 64-bit offset variant lives on V3 and is independent of V2 being present.
    AAX_TRANSPORT_FORWARD (mITransportV3, AAX_ERROR_UNIMPLEMENTED, GetHDTimeCodeInfo (frameRate, offset), frameRate, offset)
}

#undef AAX_TRANSPORT_FORWARD

// Generates, for example, RelayV6Slot3, which calls mITransportV6->RelaySlot3. Nothing is zeroed,
// because the arguments are opaque.
#define AAX_TRANSPORT_RELAY_IMPL(version, member, slot, fallback)                                             \
    AAX_Result AAX_VTransport::RelayV##version##Slot##slot (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c,    \
                                                            AAX_RelayArg d) const                            \
    {                                                                                                         \
        return member != nullptr ? member->RelaySlot##slot (a, b, c, d) : fallback;                           \
    }

// Relays on the base interface fail with AAX_ERROR_NULL_OBJECT, like the Fetch methods on it;
// relays on newer versions fail with AAX_ERROR_UNIMPLEMENTED.
AAX_TRANSPORT_RELAY_IMPL (1, mITransport, 11, AAX_ERROR_NULL_OBJECT)
AAX_TRANSPORT_RELAY_IMPL (1, mITransport, 12, AAX_ERROR_NULL_OBJECT)
AAX_TRANSPORT_RELAY_IMPL (2, mITransportV2, 15, AAX_ERROR_UNIMPLEMENTED)
AAX_TRANSPORT_RELAY_IMPL (2, mITransportV2, 16, AAX_ERROR_UNIMPLEMENTED)
AAX_TRANSPORT_RELAY_IMPL (6, mITransportV6, 3, AAX_ERROR_UNIMPLEMENTED)
AAX_TRANSPORT_RELAY_IMPL (6, mITransportV6, 4, AAX_ERROR_UNIMPLEMENTED)
AAX_TRANSPORT_RELAY_IMPL (4, mITransportV4, 18, AAX_ERROR_UNIMPLEMENTED)
AAX_TRANSPORT_RELAY_IMPL (5, mITransportV5, 19, AAX_ERROR_UNIMPLEMENTED)

#undef AAX_TRANSPORT_RELAY_IMPL
