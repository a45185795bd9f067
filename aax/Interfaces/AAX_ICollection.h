// The top of the plug-in description: the effects, maker, package names and version.
#pragma once

#include "AAX_Enums.h"
#include "ACFUnknown.h"

class AAX_IEffectDescriptor;
class AAX_IPropertyMap;
class AAX_IDescriptionHost;

// A plain abstract class whose trailing numbers count its pure operations from 1. The inline
// members at the end forward one to one to those operations and add no vtable entries.
class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;

    // Returns a descriptor that the caller fills and then passes to DeclareEffect together with an
    // effect ID.
    virtual AAX_IEffectDescriptor* MakeEffectDescriptor() = 0;                                              // 1
    virtual AAX_Result DeclareEffect (const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;        // 2
    virtual AAX_Result AssignMakerName (const char* name) = 0;                                             // 3
    virtual AAX_Result AppendPackageTitle (const char* title) = 0;                                         // 4
    virtual AAX_Result AssignPackageVersion (uint32_t version) = 0;                                        // 5
    virtual AAX_IPropertyMap* MakePropertyMap() = 0;                                                        // 6
    virtual AAX_Result PassProperties (AAX_IPropertyMap* properties) = 0;                                  // 7
    // Writes the attribute through the pointer and reports the outcome as an AAX_Result.
    virtual AAX_Result FetchHostAttribute (uint32_t* value) = 0;                                           // 8
    virtual const AAX_IDescriptionHost* DescriptionHostPtr() const = 0;                                     // 9
    // The const and non-const overloads are separate pure operations, and each needs its own
    // definition.
    virtual AAX_IDescriptionHost* DescriptionHostPtr() = 0;                                                 // 10
    // Hands out the host's attribute object as a bare IACFUnknown.
    virtual IACFUnknown* HostAttributesPtr() const = 0;                                                     // 11

    // The names JUCE's AAX client uses.
    AAX_IEffectDescriptor* NewDescriptor()                                      { return MakeEffectDescriptor(); }
    AAX_Result AddEffect (const char* effectID, AAX_IEffectDescriptor* descriptor) { return DeclareEffect (effectID, descriptor); }
    AAX_Result SetManufacturerName (const char* name)                           { return AssignMakerName (name); }
    AAX_Result AddPackageName (const char* name)                                { return AppendPackageTitle (name); }
    AAX_Result SetPackageVersion (uint32_t version)                             { return AssignPackageVersion (version); }
    AAX_IPropertyMap* NewPropertyMap()                                          { return MakePropertyMap(); }
    // Takes a map from MakePropertyMap.
    AAX_Result SetProperties (AAX_IPropertyMap* properties)                     { return PassProperties (properties); }
    const AAX_IDescriptionHost* DescriptionHost() const                         { return DescriptionHostPtr(); }
    // The const or non-const DescriptionHostPtr is chosen by the constness of the collection the
    // wrapper is called on.
    AAX_IDescriptionHost* DescriptionHost()                                     { return DescriptionHostPtr(); }
};
