// The host transport: tempo, meter, play state, positions, loop and frame rate.
#pragma once

#include "AAX_Enums.h"

// Declares a const pure virtual returning AAX_Result with four AAX_RelayArg parameters defaulting
// to 0, holding one slot with no typed signature.
#define AAX_TRANSPORT_RELAY(name) \
    virtual AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) const = 0;

// Slots are reached by position, as the numbers on the right mark; the relay name suffixes do not
// match positions (RelayV6Slot3 sits at 16), so only declaration order counts.
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;

    virtual AAX_Result FetchTempo (double* beatsPerMinute) const = 0;                                        // 1
    virtual AAX_Result FetchMeter (int32_t* numerator, int32_t* denominator) const = 0;                      // 2
    virtual AAX_Result FetchPlaying (AAX_CBoolean* playing) const = 0;                                       // 3
    virtual AAX_Result FetchTickPosition (int64_t* ticks) const = 0;                                         // 4
    // Three outputs in one call: the looping flag and the loop's start and end in ticks.
    virtual AAX_Result FetchLoopPosition (AAX_CBoolean* looping, int64_t* startTicks, int64_t* endTicks) const = 0;   // 5
    virtual AAX_Result FetchSamplePosition (int64_t* samples) const = 0;                                     // 6
    // The sample position is an input here, placed after the output, unlike the fetches above,
    // which take no position.
    virtual AAX_Result FetchTickAtSample (int64_t* ticks, int64_t samplePosition) const = 0;                 // 7
    virtual AAX_Result FetchBarBeat (int32_t* bars, int32_t* beats, int64_t* displayTicks, int64_t samplePosition) const = 0;   // 8
    AAX_TRANSPORT_RELAY (RelayV1Slot11)                                                                      // 9
    AAX_TRANSPORT_RELAY (RelayV1Slot12)                                                                      // 10
    virtual AAX_Result RelayV2Slot13 (int64_t* samples) const = 0;                                           // 11
    // Both frame-rate fetches write the rate as an int32_t; this one writes a 32-bit offset,
    // FetchFrameRateWide a 64-bit one.
    virtual AAX_Result FetchFrameRate (int32_t* frameRate, int32_t* offset) const = 0;                       // 12
    AAX_TRANSPORT_RELAY (RelayV2Slot15)                                                                      // 13
    AAX_TRANSPORT_RELAY (RelayV2Slot16)                                                                      // 14
    virtual AAX_Result FetchFrameRateWide (int32_t* frameRate, int64_t* offset) const = 0;                   // 15
    AAX_TRANSPORT_RELAY (RelayV6Slot3)                                                                       // 16
    AAX_TRANSPORT_RELAY (RelayV6Slot4)                                                                       // 17
    AAX_TRANSPORT_RELAY (RelayV4Slot18)                                                                      // 18
    AAX_TRANSPORT_RELAY (RelayV5Slot19)                                                                      // 19

    // The names JUCE's AAX client uses.
    AAX_Result GetCurrentTempo (double* bpm) const                                   { return FetchTempo (bpm); }
    AAX_Result GetCurrentMeter (int32_t* numerator, int32_t* denominator) const      { return FetchMeter (numerator, denominator); }
    AAX_Result IsTransportPlaying (AAX_CBoolean* playing) const                      { return FetchPlaying (playing); }
    AAX_Result GetCurrentTickPosition (int64_t* ticks) const                         { return FetchTickPosition (ticks); }
    AAX_Result GetCurrentLoopPosition (AAX_CBoolean* looping, int64_t* start, int64_t* end) const { return FetchLoopPosition (looping, start, end); }
    AAX_Result GetCurrentNativeSampleLocation (int64_t* samples) const               { return FetchSamplePosition (samples); }
    AAX_Result GetCustomTickPosition (int64_t* ticks, int64_t samplePosition) const  { return FetchTickAtSample (ticks, samplePosition); }
    AAX_Result GetBarBeatPosition (int32_t* bars, int32_t* beats, int64_t* displayTicks, int64_t samplePosition) const
    {
        return FetchBarBeat (bars, beats, displayTicks, samplePosition);
    }
    AAX_Result GetTimelineSelectionStartPosition (int64_t* samples) const            { return RelayV2Slot13 (samples); }
    AAX_Result GetTimeCodeInfo (AAX_EFrameRate* frameRate, int32_t* offset) const
    {
        // The cast requires AAX_EFrameRate to be exactly as wide as int32_t, since the host writes
        // an int32_t through the pointer; GetHDTimeCodeInfo relies on the same.
        return FetchFrameRate (reinterpret_cast<int32_t*> (frameRate), offset);
    }
    AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* frameRate, int64_t* offset) const
    {
        return FetchFrameRateWide (reinterpret_cast<int32_t*> (frameRate), offset);
    }
};

#undef AAX_TRANSPORT_RELAY
