// One processing component of an effect: its context fields and process procedures.
#pragma once

#include "AAX_Enums.h"
#include "ACFUnknown.h"

#include <atomic>

class AAX_IPropertyMap;

// The host calls every process procedure through AAX_CProcessProc. A procedure
// that takes its own context type is registered as Process, which calls it
// through that type: a call through another function type is undefined. One
// procedure per context type (JUCE's client registers its one procedure for
// every component).
template <typename Context>
struct AAX_CProcessTrampoline
{
    using Procedure = void (AAX_CALLBACK*) (Context* const instancesBegin[], const void* const instancesEnd);

    // The atomic is a function-local static, so each Context instantiation gets its own, and it
    // starts as null on first use. A store in AddProcessProc_Native is seen by a later load in
    // Process on any thread.
    static std::atomic<Procedure>& Target()
    {
        static std::atomic<Procedure> target { nullptr };
        return target;
    }

    // Matches AAX_CProcessProc, so its address can be registered with the host. It reads the
    // instance array as an array of Context pointers and passes it on unchanged, with instancesEnd
    // as given.
    static void AAX_CALLBACK Process (void* const instancesBegin[], const void* const instancesEnd)
    {
        // Before any store the target is null, and the call then does nothing.
        if (const Procedure procedure = Target().load())
            procedure (reinterpret_cast<Context* const*> (instancesBegin), instancesEnd);
    }
};

// A plain abstract class with its own order of operations, numbered from 1 in the trailing
// comments. The inline wrappers below add no vtable entries.
class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;

    // Every relay operation defaults its four arguments to 0, so it can be called with none.
    virtual AAX_Result RelayV1Slot3 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;   // 1
    virtual AAX_Result DeclareAudioInput (AAX_CFieldIndex fieldIndex) = 0;                                           // 2
    virtual AAX_Result DeclareAudioOutput (AAX_CFieldIndex fieldIndex) = 0;                                          // 3
    virtual AAX_Result DeclareBufferLength (AAX_CFieldIndex fieldIndex) = 0;                                         // 4
    virtual AAX_Result RelayV1Slot8 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;   // 5
    virtual AAX_Result RelayV1Slot9 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;   // 6
    virtual AAX_Result DeclareSideChainInput (AAX_CFieldIndex fieldIndex) = 0;                                       // 7
    virtual AAX_Result DeclareDataPort (AAX_CFieldIndex fieldIndex, uint32_t packetSize, int32_t portType) = 0;     // 8
    virtual AAX_Result DeclareAuxOutput (AAX_CFieldIndex fieldIndex, uint32_t stemFormat, const char* name) = 0;    // 9
    virtual AAX_Result DeclarePrivateBlock (AAX_CFieldIndex fieldIndex, uint32_t dataSize, uint32_t options) = 0;   // 10
    virtual AAX_Result RelayV2Slot19 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;  // 11
    virtual AAX_Result RelayV1Slot14 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;  // 12
    virtual AAX_Result DeclareMeterField (AAX_CFieldIndex fieldIndex, const AAX_CTypeID* meterIDs, uint32_t count) = 0;   // 13
    virtual AAX_Result RelayV1Slot15 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;  // 14
    virtual AAX_Result RelayV1Slot4 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;   // 15
    virtual AAX_IPropertyMap* MakePropertyMap() = 0;                                                                 // 16
    // Makes a new map from an existing one, where MakePropertyMap starts from nothing.
    virtual AAX_IPropertyMap* CopyPropertyMap (const AAX_IPropertyMap& source) = 0;                                  // 17
    virtual AAX_Result RegisterNativeProc (AAX_CProcessProc proc, AAX_IPropertyMap* properties, void* instanceInit,
                                           void* background, int32_t* procID) = 0;                                   // 18
    virtual AAX_Result RegisterTIProc (const char* dllFileName, const char* procName, AAX_IPropertyMap* properties,
                                       const char* instanceInit, const char* background, int32_t* procID) = 0;       // 19
    // procIDs must have room for capacity entries.
    virtual AAX_Result RegisterProcs (AAX_IPropertyMap* properties, int32_t* procIDs, uint32_t capacity) = 0;       // 20

    // The names JUCE's AAX client uses.
    AAX_Result AddAudioIn (AAX_CFieldIndex fieldIndex)                 { return DeclareAudioInput (fieldIndex); }
    AAX_Result AddAudioOut (AAX_CFieldIndex fieldIndex)                { return DeclareAudioOutput (fieldIndex); }
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex fieldIndex)       { return DeclareBufferLength (fieldIndex); }
    AAX_Result AddSideChainIn (AAX_CFieldIndex fieldIndex)             { return DeclareSideChainInput (fieldIndex); }
    // The port type defaults to the buffered kind when it is left out.
    AAX_Result AddDataInPort (AAX_CFieldIndex fieldIndex, uint32_t packetSize,
                              int32_t portType = AAX_eDataInPortType_Buffered)
    {
        return DeclareDataPort (fieldIndex, packetSize, portType);
    }
    // stemFormat is taken as int32 and converted to uint32 for DeclareAuxOutput. A value of -1,
    // for example, arrives as 4294967295.
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex fieldIndex, int32_t stemFormat, const char* name)
    {
        return DeclareAuxOutput (fieldIndex, static_cast<uint32_t> (stemFormat), name);
    }
    // Uses the default private-data options when none are given.
    AAX_Result AddPrivateData (AAX_CFieldIndex fieldIndex, uint32_t dataSize,
                               uint32_t options = AAX_ePrivateDataOptions_DefaultOptions)
    {
        return DeclarePrivateBlock (fieldIndex, dataSize, options);
    }
    AAX_Result AddMeters (AAX_CFieldIndex fieldIndex, const AAX_CTypeID* meterIDs, uint32_t count)
    {
        return DeclareMeterField (fieldIndex, meterIDs, count);
    }
    AAX_IPropertyMap* NewPropertyMap() { return MakePropertyMap(); }

    // Stores proc as this Context's trampoline target first, so the procedure is in place before
    // the host has the registration. It then registers the trampoline, not proc, with null init,
    // background and procID. A second call with the same Context replaces the target for every
    // registration of that type.
    template <typename Context>
    AAX_Result AddProcessProc_Native (void (AAX_CALLBACK *proc) (Context* const instancesBegin[], const void* const instancesEnd),
                                      AAX_IPropertyMap* properties = nullptr)
    {
        AAX_CProcessTrampoline<Context>::Target().store (proc);
        return RegisterNativeProc (&AAX_CProcessTrampoline<Context>::Process, properties, nullptr, nullptr, nullptr);
    }
};
