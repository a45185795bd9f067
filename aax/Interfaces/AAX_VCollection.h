// The top of the plug-in description over the host's collection.
#pragma once

#include "AAX_ICollection.h"
#include "AAX_VDescriptionHost.h"
#include "AAX_HostInterfaces.h"

#include <set>

// Implements AAX_ICollection over the host's collection object. It can be neither copied nor
// moved, because the copy operations are deleted and no move operations are declared.
class AAX_VCollection : public AAX_ICollection
{
public:
    explicit AAX_VCollection (IACFUnknown* host);
    ~AAX_VCollection() override;

    AAX_VCollection (const AAX_VCollection&) = delete;
    AAX_VCollection& operator= (const AAX_VCollection&) = delete;

    AAX_IEffectDescriptor* MakeEffectDescriptor() override;
    AAX_Result DeclareEffect (const char* effectID, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result AssignMakerName (const char* name) override;
    AAX_Result AppendPackageTitle (const char* title) override;
    AAX_Result AssignPackageVersion (uint32_t version) override;
    AAX_IPropertyMap* MakePropertyMap() override;
    AAX_Result PassProperties (AAX_IPropertyMap* properties) override;
    AAX_Result FetchHostAttribute (uint32_t* value) override;
    // The const overload of the description-host accessor gives a const host, and the other
    // overload gives a mutable one.
    const AAX_IDescriptionHost* DescriptionHostPtr() const override;
    AAX_IDescriptionHost* DescriptionHostPtr() override;
    IACFUnknown* HostAttributesPtr() const override;

    // The host's collection object (no reference added), null without one.
    AAX_IACFCollection* CollectionInterface() const noexcept { return mICollection; }

private:
    IACFUnknown* mHostUnknown = nullptr;
    AAX_IACFCollection* mICollection = nullptr;
    // The description host is held by value. It is built with the collection and destroyed after
    // the two sets below, in reverse order of declaration.
    AAX_VDescriptionHost mDescriptionHost;
    // Because these are std::set members, each descriptor or map pointer is stored at most once,
    // however often it is inserted.
    std::set<AAX_IEffectDescriptor*> mEffectDescriptors;
    std::set<AAX_IPropertyMap*> mPropertyMaps;
};
