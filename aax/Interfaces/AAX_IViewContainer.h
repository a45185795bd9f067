// The host window area in which the plug-in's GUI mounts its view.
#pragma once

#include "AAX_Enums.h"

// Unlike the controller and transport relays, these are non-const, as is every operation of this
// container, so none can be called through a const container.
#define AAX_VIEW_RELAY(name) \
    virtual AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;

// Slots are reached by position, as the numbers mark; keep the declaration order, including the
// five untyped relays at 8 to 12, whose name suffixes run out of order.
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;

    // The container kind comes back as a plain int32_t, and the native view as an untyped pointer.
    virtual int32_t FetchContainerKind() = 0;                                                 // 1
    virtual void* FetchNativeView() = 0;                                                      // 2
    virtual AAX_Result RelayV1Slot5 (uint32_t* modifiers) = 0;                               // 3
    virtual AAX_Result RequestViewSize (const AAX_Point& size) = 0;                           // 4
    // Three relays take a parameter identifier and modifier bits, reached below as the mouse-down,
    // drag and up handlers; the host's result is returned unchanged.
    virtual AAX_Result RelayV1Slot7 (AAX_CParamID identifier, uint32_t modifiers) = 0;        // 5
    virtual AAX_Result RelayV1Slot8 (AAX_CParamID identifier, uint32_t modifiers) = 0;        // 6
    virtual AAX_Result RelayV1Slot9 (AAX_CParamID identifier, uint32_t modifiers) = 0;        // 7
    AAX_VIEW_RELAY (RelayV3Slot13)                                                            // 8
    AAX_VIEW_RELAY (RelayV3Slot14)                                                            // 9
    AAX_VIEW_RELAY (RelayV2Slot10)                                                            // 10
    AAX_VIEW_RELAY (RelayV2Slot11)                                                            // 11
    AAX_VIEW_RELAY (RelayV2Slot12)                                                            // 12

    // The names JUCE's AAX client uses.
    int32_t GetType()                                                      { return FetchContainerKind(); }
    void* GetPtr()                                                         { return FetchNativeView(); }
    // Writes the modifiers through the pointer and returns the host's result.
    AAX_Result GetModifiers (uint32_t* modifiers)                          { return RelayV1Slot5 (modifiers); }
    AAX_Result SetViewSize (const AAX_Point& size)                         { return RequestViewSize (size); }
    AAX_Result HandleParameterMouseDown (AAX_CParamID id, uint32_t mods)   { return RelayV1Slot7 (id, mods); }
    AAX_Result HandleParameterMouseDrag (AAX_CParamID id, uint32_t mods)   { return RelayV1Slot8 (id, mods); }
    AAX_Result HandleParameterMouseUp (AAX_CParamID id, uint32_t mods)     { return RelayV1Slot9 (id, mods); }
};

#undef AAX_VIEW_RELAY
