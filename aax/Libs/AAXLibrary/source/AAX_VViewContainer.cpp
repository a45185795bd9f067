/*
 * Wraps a host view container reached through up to three interface versions. Version-1 calls
 * forward to mIViewContainer and fall back to 0, nullptr or AAX_ERROR_UNIMPLEMENTED when it is
 * absent. RequestViewSize instead falls back to AAX_SUCCESS. Numbered relay slots go to V2 or V3
 * through a macro.
 */
#include "AAX_VViewContainer.h"
#include "AAX_Assert.h"
#include "AAX_Errors.h"

AAX_VViewContainer::AAX_VViewContainer (IACFUnknown* viewContainer)
{
    // A version the object lacks leaves its member for the methods to test against null.
    ACFQueryInto (viewContainer, kHostViewContainerIID, mIViewContainer);
    ACFQueryInto (viewContainer, kHostViewContainerV2IID, mIViewContainerV2);
    ACFQueryInto (viewContainer, kHostViewContainerV3IID, mIViewContainerV3);
}

AAX_VViewContainer::~AAX_VViewContainer()
{
    // The references taken by the queries stay with the host: detach without Release.
    mIViewContainer = nullptr;
    // Every member is nulled, so a call reaching this object during destruction takes the fallback
    // paths.
    mIViewContainerV2 = nullptr;
    mIViewContainerV3 = nullptr;
}

int32_t AAX_VViewContainer::FetchContainerKind()
{
    return mIViewContainer != nullptr ? mIViewContainer->GetType() : 0;
}

void* AAX_VViewContainer::FetchNativeView()
{
    return mIViewContainer != nullptr ? mIViewContainer->GetPtr() : nullptr;
}

AAX_Result AAX_VViewContainer::RelayV1Slot5 (uint32_t* modifiers)
{
    if (mIViewContainer == nullptr)
    {
        // Modifiers are zeroed so that a caller ignoring the error sees no keys held.
        if (modifiers != nullptr)
            *modifiers = 0;

        return AAX_ERROR_UNIMPLEMENTED;
    }

    return mIViewContainer->GetModifiers (modifiers);
}

AAX_Result AAX_VViewContainer::RequestViewSize (const AAX_Point& size)
{
    // With no container, a resize request reports success rather than an error, so the caller
    // carries on as if the host had applied it.
    return mIViewContainer != nullptr ? mIViewContainer->SetViewSize (size) : AAX_SUCCESS;
}

AAX_Result AAX_VViewContainer::RelayV1Slot7 (AAX_CParamID identifier, uint32_t modifiers)
{
    return mIViewContainer != nullptr ? mIViewContainer->HandleParameterMouseDown (identifier, modifiers) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VViewContainer::RelayV1Slot8 (AAX_CParamID identifier, uint32_t modifiers)
{
    return mIViewContainer != nullptr ? mIViewContainer->HandleParameterMouseDrag (identifier, modifiers) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VViewContainer::RelayV1Slot9 (AAX_CParamID identifier, uint32_t modifiers)
{
    return mIViewContainer != nullptr ? mIViewContainer->HandleParameterMouseUp (identifier, modifiers) : AAX_ERROR_UNIMPLEMENTED;
}

// Generates pass-through relays such as RelayV3Slot13, which calls mIViewContainerV3->RelaySlot13
// or returns AAX_ERROR_UNIMPLEMENTED when that version is absent.
#define AAX_VIEW_RELAY_IMPL(version, member, slot)                                                              \
    AAX_Result AAX_VViewContainer::RelayV##version##Slot##slot (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c,  \
                                                                AAX_RelayArg d)                                 \
    {                                                                                                           \
        return member != nullptr ? member->RelaySlot##slot (a, b, c, d) : AAX_ERROR_UNIMPLEMENTED;              \
    }

AAX_VIEW_RELAY_IMPL (3, mIViewContainerV3, 13)
AAX_VIEW_RELAY_IMPL (3, mIViewContainerV3, 14)
AAX_VIEW_RELAY_IMPL (2, mIViewContainerV2, 10)
AAX_VIEW_RELAY_IMPL (2, mIViewContainerV2, 11)
AAX_VIEW_RELAY_IMPL (2, mIViewContainerV2, 12)

#undef AAX_VIEW_RELAY_IMPL
