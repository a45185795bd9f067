// A set of integer and pointer properties attached to a component, a meter, a
// collection or a feature.
#pragma once

#include "AAX_Enums.h"
#include "ACFUnknown.h"

// Slots are reached by position, as the numbers mark.
class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;

    // Reads return AAX_CBoolean rather than AAX_Result and write their answer through the pointer.
    virtual AAX_CBoolean ReadProperty (int32_t propertyID, int32_t* value) const = 0;                         // 1
    virtual AAX_CBoolean ReadPointerProperty (int32_t propertyID, const void** value) const = 0;              // 2
    virtual AAX_Result WriteProperty (int32_t propertyID, int32_t value) = 0;                                 // 3
    // With two overloads, a const char* argument selects this one, and any other object pointer
    // converts to the const void* form below.
    virtual AAX_Result WritePointerProperty (int32_t propertyID, const char* value) = 0;                      // 4
    virtual AAX_Result WritePointerProperty (int32_t propertyID, const void* value) = 0;                      // 5
    virtual AAX_Result EraseProperty (int32_t propertyID) = 0;                                                // 6
    virtual AAX_Result RelayV2Slot6 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;      // 7
    virtual AAX_CBoolean RelayV2Slot7 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;    // 8
    virtual IACFUnknown* UnderlyingUnknown() const = 0;                                                       // 9

    // The names JUCE's AAX client uses.
    AAX_Result AddProperty (AAX_EProperty propertyID, AAX_CPropertyValue value)  { return WriteProperty (propertyID, value); }
    // Passing an AAX_CPropertyValue* where ReadProperty wants an int32_t* compiles only if
    // AAX_CPropertyValue is int32_t itself; AddProperty passes the AAX_EProperty as its int32_t
    // identifier.
    AAX_CBoolean GetProperty (AAX_EProperty propertyID, AAX_CPropertyValue* value) const { return ReadProperty (propertyID, value); }
};
