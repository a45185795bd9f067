// One processing component over the host's component-descriptor interfaces.
#pragma once

#include "AAX_IComponentDescriptor.h"
#include "AAX_HostInterfaces.h"

#include <set>

// Implements AAX_IComponentDescriptor over three versions of the host's component-descriptor
// interface, each held in its own pointer. It can be neither copied nor moved.
class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    explicit AAX_VComponentDescriptor (IACFUnknown* host);
    ~AAX_VComponentDescriptor() override;

    AAX_VComponentDescriptor (const AAX_VComponentDescriptor&) = delete;
    AAX_VComponentDescriptor& operator= (const AAX_VComponentDescriptor&) = delete;

    // Each relay slot takes four untyped arguments that default to zero.
    AAX_Result RelayV1Slot3 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_Result DeclareAudioInput (AAX_CFieldIndex fieldIndex) override;
    AAX_Result DeclareAudioOutput (AAX_CFieldIndex fieldIndex) override;
    AAX_Result DeclareBufferLength (AAX_CFieldIndex fieldIndex) override;
    AAX_Result RelayV1Slot8 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_Result RelayV1Slot9 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_Result DeclareSideChainInput (AAX_CFieldIndex fieldIndex) override;
    AAX_Result DeclareDataPort (AAX_CFieldIndex fieldIndex, uint32_t packetSize, int32_t portType) override;
    AAX_Result DeclareAuxOutput (AAX_CFieldIndex fieldIndex, uint32_t stemFormat, const char* name) override;
    AAX_Result DeclarePrivateBlock (AAX_CFieldIndex fieldIndex, uint32_t dataSize, uint32_t options) override;
    AAX_Result RelayV2Slot19 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_Result RelayV1Slot14 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    // meterIDs and count travel together as a pointer and an element count.
    AAX_Result DeclareMeterField (AAX_CFieldIndex fieldIndex, const AAX_CTypeID* meterIDs, uint32_t count) override;
    AAX_Result RelayV1Slot15 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_Result RelayV1Slot4 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    // Both property-map makers return raw pointers. CopyPropertyMap takes its source by const
    // reference, so it never receives a null source.
    AAX_IPropertyMap* MakePropertyMap() override;
    AAX_IPropertyMap* CopyPropertyMap (const AAX_IPropertyMap& source) override;
    // procID is an out pointer that receives the registered procedure's ID. The instance-init and
    // background routines are passed as untyped pointers.
    AAX_Result RegisterNativeProc (AAX_CProcessProc proc, AAX_IPropertyMap* properties, void* instanceInit,
                                   void* background, int32_t* procID) override;
    // Registers a procedure by file name and procedure name instead of by function pointer.
    // Instance-init and background are named by text here, not passed as pointers.
    AAX_Result RegisterTIProc (const char* dllFileName, const char* procName, AAX_IPropertyMap* properties,
                               const char* instanceInit, const char* background, int32_t* procID) override;
    // procIDs and capacity describe the caller's output array. ManuallyAddProcessProcs takes the
    // same pair.
    AAX_Result RegisterProcs (AAX_IPropertyMap* properties, int32_t* procIDs, uint32_t capacity) override;

    // Registers the process procedures named in the map one by one through the oldest
    // interface, for hosts without the newest one.
    AAX_Result ManuallyAddProcessProcs (const AAX_IPropertyMap& properties, int32_t* procIDs, uint32_t capacity);

    // The first-version host interface, as the effect descriptor passes it on.
    IACFUnknown* HostInterface() const noexcept { return mIComponentDescriptor; }

private:
    // The host's unknown and each interface version start as null.
    IACFUnknown* mHostUnknown = nullptr;
    AAX_IACFComponentDescriptor* mIComponentDescriptor = nullptr;
    AAX_IACFComponentDescriptor_V2* mIComponentDescriptorV2 = nullptr;
    AAX_IACFComponentDescriptor_V3* mIComponentDescriptorV3 = nullptr;
    // Because this is a set, a property map pointer is held at most once.
    std::set<AAX_IPropertyMap*> mPropertyMaps;
};
