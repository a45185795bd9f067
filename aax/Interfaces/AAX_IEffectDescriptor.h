// One effect of the plug-in: names, category, creation functions, meters and components.
//
// A creation function of kind kAAX_ProcPtrID_Create_EffectParameters has the
// type AAX_CEffectParameters* (), one of kind kAAX_ProcPtrID_Create_EffectGUI
// the type AAX_IEffectGUI* () (as JUCE's client defines them); the library
// calls them through exactly these types.
#pragma once

#include "AAX_Enums.h"

class AAX_IComponentDescriptor;
class AAX_IPropertyMap;

// Slots are reached by position, as the running numbers mark, so keep the order of the virtual
// declarations; the non-virtual wrappers below take no slot.
class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;

    // AppendComponent takes a component descriptor of the type this factory returns; JUCE's names
    // for the pair are NewComponentDescriptor and AddComponent.
    virtual AAX_IComponentDescriptor* MakeComponentDescriptor() = 0;                                                 // 1
    virtual AAX_Result AppendComponent (AAX_IComponentDescriptor* component) = 0;                                   // 2
    virtual AAX_Result AppendName (const char* name) = 0;                                                           // 3
    virtual AAX_Result AppendCategory (uint32_t category) = 0;                                                      // 4
    // Untyped placeholder that holds slot 5; its four arguments default to 0.
    virtual AAX_Result RelayV1Slot6 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;   // 5
    // The pointer is untyped, so nothing checks that the function matches kind: registering a
    // function whose real type differs from the one the library uses for that kind makes the later
    // call undefined behaviour.
    virtual AAX_Result AppendCreator (void* creationFunction, int32_t kind) = 0;                                    // 6
    // Same pattern as components: a map from this factory is filled with properties and then
    // handed to PassProperties for the effect, or to DescribeMeter for one meter.
    virtual AAX_IPropertyMap* MakePropertyMap() = 0;                                                                 // 7
    virtual AAX_Result PassProperties (AAX_IPropertyMap* properties) = 0;                                           // 8
    virtual AAX_Result AppendResource (int32_t resourceType, const char* fileName) = 0;                             // 9
    // The meter is named by meterID and name, and its properties travel in a map of the type
    // MakePropertyMap returns.
    virtual AAX_Result DescribeMeter (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties) = 0;     // 10
    virtual AAX_Result RelayV2Slot11 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;  // 11

    // The names JUCE's AAX client uses.
    AAX_IComponentDescriptor* NewComponentDescriptor()                      { return MakeComponentDescriptor(); }
    AAX_Result AddComponent (AAX_IComponentDescriptor* component)          { return AppendComponent (component); }
    AAX_Result AddName (const char* name)                                   { return AppendName (name); }
    AAX_Result AddCategory (uint32_t category)                              { return AppendCategory (category); }
    AAX_Result AddProcPtr (void* creationFunction, int32_t kind)            { return AppendCreator (creationFunction, kind); }
    AAX_IPropertyMap* NewPropertyMap()                                      { return MakePropertyMap(); }
    AAX_Result SetProperties (AAX_IPropertyMap* properties)                 { return PassProperties (properties); }
    AAX_Result AddResourceInfo (int32_t resourceType, const char* fileName) { return AppendResource (resourceType, fileName); }
    AAX_Result AddMeterDescription (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties)
    {
        return DescribeMeter (meterID, name, properties);
    }
};
