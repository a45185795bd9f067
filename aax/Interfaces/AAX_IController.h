// The host's controller of one effect instance.
#pragma once

#include "AAX_Enums.h"

class AAX_IPageTable;

// Declares a const pure virtual that returns AAX_Result and takes up to four AAX_RelayArg values,
// each defaulting to 0, so a caller may pass none to four; each use fills one slot with an untyped
// entry that keeps its position.
#define AAX_CONTROLLER_RELAY(name) \
    virtual AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) const = 0;

// Slots are reached by position, as the running numbers on the right mark, so adding, removing or
// reordering any virtual declaration shifts every later slot; the non-virtual wrappers at the end
// take no slot.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;

    AAX_CONTROLLER_RELAY (RelayV1Slot3)                                                            // 1
    virtual AAX_Result FetchSampleRate (AAX_CSampleRate* sampleRate) const = 0;                    // 2
    virtual AAX_Result FetchInputFormat (int32_t* format) const = 0;                               // 3
    virtual AAX_Result FetchOutputFormat (int32_t* format) const = 0;                              // 4
    AAX_CONTROLLER_RELAY (RelayV1Slot7)                                                            // 5
    AAX_CONTROLLER_RELAY (RelayV1Slot8)                                                            // 6
    AAX_CONTROLLER_RELAY (RelayV1Slot9)                                                            // 7
    virtual AAX_Result ReportLatency (int32_t samples) const = 0;                                  // 8
    AAX_CONTROLLER_RELAY (RelayV1Slot11)                                                           // 9
    virtual AAX_Result SendPacket (AAX_CFieldIndex fieldIndex, const void* data, uint32_t size) const = 0;   // 10
    virtual AAX_Result PostNotification (AAX_CTypeID type) const = 0;                              // 11
    virtual AAX_Result PostNotification (AAX_CTypeID type, const void* data, uint32_t size) const = 0;       // 12
    // The seven relays from here fill slots 13 to 19, which is why the next numbered entry is 20;
    // their name suffixes do not follow that order, and only the declaration order counts.
    AAX_CONTROLLER_RELAY (RelayV1Slot13)                                                           // 13
    AAX_CONTROLLER_RELAY (RelayV1Slot14)
    AAX_CONTROLLER_RELAY (RelayV1Slot15)
    AAX_CONTROLLER_RELAY (RelayV1Slot18)
    AAX_CONTROLLER_RELAY (RelayV1Slot16)
    AAX_CONTROLLER_RELAY (RelayV1Slot17)
    AAX_CONTROLLER_RELAY (RelayV1Slot19)
    AAX_CONTROLLER_RELAY (RelayV2Slot21)                                                           // 20
    virtual AAX_Result RelayV2Slot22 (int64_t* value, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) const = 0;   // 21
    AAX_CONTROLLER_RELAY (RelayV2Slot23)                                                           // 22
    AAX_CONTROLLER_RELAY (RelayV3Slot24)                                                           // 23
    virtual AAX_Result RelayV3Slot25 (AAX_CBoolean* flag) const = 0;                               // 24
    virtual AAX_IPageTable* MakePageTable1 (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) const = 0;                 // 25
    virtual AAX_IPageTable* MakePageTable2 (uint64_t a, uint64_t b, uint32_t c, uint32_t d) const = 0;                            // 26
    virtual AAX_IPageTable* MakePageTable3 (uint64_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g) const = 0;   // 27
    virtual AAX_IPageTable* MakePageTable4 (uint64_t a, uint32_t b, uint64_t c, uint32_t d, uint32_t e) const = 0;                // 28

    // The names JUCE's AAX client uses.
    AAX_Result GetSampleRate (AAX_CSampleRate* sampleRate) const    { return FetchSampleRate (sampleRate); }
    // The cast requires AAX_EStemFormat to occupy exactly the four bytes of an int32_t, since the
    // host writes an int32_t through the pointer; GetOutputStemFormat relies on the same.
    AAX_Result GetInputStemFormat (AAX_EStemFormat* format) const    { return FetchInputFormat (reinterpret_cast<int32_t*> (format)); }
    AAX_Result GetOutputStemFormat (AAX_EStemFormat* format) const   { return FetchOutputFormat (reinterpret_cast<int32_t*> (format)); }
    AAX_Result SetSignalLatency (int32_t samples) const              { return ReportLatency (samples); }
    AAX_Result GetIsAudioSuite (AAX_CBoolean* flag) const            { return RelayV3Slot25 (flag); }
};

#undef AAX_CONTROLLER_RELAY
