// The host window area of the GUI. The wrapper gives its host references up without
// releasing them: they stay with the host.
#pragma once

#include "AAX_IViewContainer.h"
#include "AAX_HostInterfaces.h"

// Declares a non-const relay override with four zero-default arguments. The macro is undefined at
// the end of the header.
#define AAX_V_VIEW_RELAY(name) \
    AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;

// Implements AAX_IViewContainer over three versions of the host's view-container interface. It
// cannot be copied or moved.
class AAX_VViewContainer : public AAX_IViewContainer
{
public:
    explicit AAX_VViewContainer (IACFUnknown* viewContainer);
    ~AAX_VViewContainer() override;

    AAX_VViewContainer (const AAX_VViewContainer&) = delete;
    AAX_VViewContainer& operator= (const AAX_VViewContainer&) = delete;

    // These two return their results directly rather than as an AAX_Result with an out pointer, so
    // they carry no separate error code.
    int32_t FetchContainerKind() override;
    void* FetchNativeView() override;
    // modifiers is an out pointer, which is the only typed argument of this slot.
    AAX_Result RelayV1Slot5 (uint32_t* modifiers) override;
    AAX_Result RequestViewSize (const AAX_Point& size) override;
    // Slots seven to nine share one signature: a parameter identifier and a modifiers value.
    AAX_Result RelayV1Slot7 (AAX_CParamID identifier, uint32_t modifiers) override;
    AAX_Result RelayV1Slot8 (AAX_CParamID identifier, uint32_t modifiers) override;
    AAX_Result RelayV1Slot9 (AAX_CParamID identifier, uint32_t modifiers) override;
    AAX_V_VIEW_RELAY (RelayV3Slot13)
    AAX_V_VIEW_RELAY (RelayV3Slot14)
    AAX_V_VIEW_RELAY (RelayV2Slot10)
    AAX_V_VIEW_RELAY (RelayV2Slot11)
    AAX_V_VIEW_RELAY (RelayV2Slot12)

private:
    // All three versions start as null.
    AAX_IACFViewContainer* mIViewContainer = nullptr;
    AAX_IACFViewContainer_V2* mIViewContainerV2 = nullptr;
    AAX_IACFViewContainer_V3* mIViewContainerV3 = nullptr;
};

#undef AAX_V_VIEW_RELAY
