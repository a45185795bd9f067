// The host transport.
#pragma once

#include "AAX_ITransport.h"
#include "AAX_HostInterfaces.h"

// Declares a const relay override with four zero-default arguments. The macro is undefined at the
// end of the header.
#define AAX_V_TRANSPORT_RELAY(name) \
    AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) const override;

// Implements AAX_ITransport with const overrides only, so a const transport can still be queried.
// It cannot be copied or moved.
class AAX_VTransport : public AAX_ITransport
{
public:
    explicit AAX_VTransport (IACFUnknown* transport);
    ~AAX_VTransport() override;

    AAX_VTransport (const AAX_VTransport&) = delete;
    AAX_VTransport& operator= (const AAX_VTransport&) = delete;

    AAX_Result FetchTempo (double* beatsPerMinute) const override;
    AAX_Result FetchMeter (int32_t* numerator, int32_t* denominator) const override;
    AAX_Result FetchPlaying (AAX_CBoolean* playing) const override;
    AAX_Result FetchTickPosition (int64_t* ticks) const override;
    // All three results come back through out pointers: the loop flag, then the start tick and the
    // end tick.
    AAX_Result FetchLoopPosition (AAX_CBoolean* looping, int64_t* startTicks, int64_t* endTicks) const override;
    AAX_Result FetchSamplePosition (int64_t* samples) const override;
    // samplePosition is the only input. The tick result comes back through the first argument.
    AAX_Result FetchTickAtSample (int64_t* ticks, int64_t samplePosition) const override;
    // This works like FetchTickAtSample: the sample position goes in, and bars, beats and display
    // ticks come out.
    AAX_Result FetchBarBeat (int32_t* bars, int32_t* beats, int64_t* displayTicks, int64_t samplePosition) const override;
    AAX_V_TRANSPORT_RELAY (RelayV1Slot11)
    AAX_V_TRANSPORT_RELAY (RelayV1Slot12)
    AAX_Result RelayV2Slot13 (int64_t* samples) const override;
    // The offset here is 32 bits wide.
    AAX_Result FetchFrameRate (int32_t* frameRate, int32_t* offset) const override;
    AAX_V_TRANSPORT_RELAY (RelayV2Slot15)
    AAX_V_TRANSPORT_RELAY (RelayV2Slot16)
    AAX_Result FetchFrameRateWide (int32_t* frameRate, int64_t* offset) const override;
    AAX_V_TRANSPORT_RELAY (RelayV6Slot3)
    AAX_V_TRANSPORT_RELAY (RelayV6Slot4)
    AAX_V_TRANSPORT_RELAY (RelayV4Slot18)
    AAX_V_TRANSPORT_RELAY (RelayV5Slot19)

private:
    // One pointer for each transport interface version, from the first to the sixth, all starting
    // as null.
    AAX_IACFTransport* mITransport = nullptr;
    AAX_IACFTransport_V2* mITransportV2 = nullptr;
    AAX_IACFTransport_V3* mITransportV3 = nullptr;
    AAX_IACFTransport_V4* mITransportV4 = nullptr;
    AAX_IACFTransport_V5* mITransportV5 = nullptr;
    AAX_IACFTransport_V6* mITransportV6 = nullptr;
};

#undef AAX_V_TRANSPORT_RELAY
