// One effect over the host's effect-descriptor interfaces.
#pragma once

#include "AAX_IEffectDescriptor.h"
#include "AAX_HostInterfaces.h"

#include <set>

// A forward declaration is enough here, because the class uses AAX_IComponentDescriptor only
// through pointers.
class AAX_IComponentDescriptor;

// Implements AAX_IEffectDescriptor over the first two versions of the host's effect-descriptor
// interface. Its copy operations are deleted, so it cannot be copied or moved.
class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    explicit AAX_VEffectDescriptor (IACFUnknown* host);
    ~AAX_VEffectDescriptor() override;

    AAX_VEffectDescriptor (const AAX_VEffectDescriptor&) = delete;
    AAX_VEffectDescriptor& operator= (const AAX_VEffectDescriptor&) = delete;

    // Makes and appends components by raw pointer. mComponentDescriptors holds the component
    // pointers as a set.
    AAX_IComponentDescriptor* MakeComponentDescriptor() override;
    AAX_Result AppendComponent (AAX_IComponentDescriptor* component) override;
    AAX_Result AppendName (const char* name) override;
    AAX_Result AppendCategory (uint32_t category) override;
    AAX_Result RelayV1Slot6 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    // The creation function is passed as an untyped pointer, and kind is passed with it.
    AAX_Result AppendCreator (void* creationFunction, int32_t kind) override;
    AAX_IPropertyMap* MakePropertyMap() override;
    AAX_Result PassProperties (AAX_IPropertyMap* properties) override;
    AAX_Result AppendResource (int32_t resourceType, const char* fileName) override;
    // A meter is described by its type ID, a name and an optional property map pointer.
    AAX_Result DescribeMeter (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties) override;
    AAX_Result RelayV2Slot11 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;

    // The first-version host interface, as the collection passes it on.
    IACFUnknown* HostInterface() const noexcept { return mIEffectDescriptor; }

private:
    // The unknown and both interface versions start as null.
    IACFUnknown* mHostUnknown = nullptr;
    AAX_IACFEffectDescriptor* mIEffectDescriptor = nullptr;
    AAX_IACFEffectDescriptor_V2* mIEffectDescriptorV2 = nullptr;
    // Being sets, these hold each component or map pointer at most once.
    std::set<AAX_IComponentDescriptor*> mComponentDescriptors;
    std::set<AAX_IPropertyMap*> mPropertyMaps;
};
