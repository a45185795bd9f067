/*
 * Declares the pure interface the host calls on an effect's GUI object, found under kEffectGUIIID.
 * An implementation derives from it and defines every member, the spares included.
 */
#pragma once

// The GUI interface as the host calls it; the order of the operations is the
// binary interface with the host.

#include "ACFUnknown.h"
#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_GUID.h"

// {964E323D-424C-5E1A-2227-282423222E1E}
constexpr acfIID kEffectGUIIID = ACF_UID (0x964E323D, 0x424C, 0x5E1A, 0x22, 0x27, 0x28, 0x24, 0x23, 0x22, 0x2E, 0x1E);

#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

class AAX_IACFEffectGUI : public IACFUnknown
{
public:
    virtual AAX_Result Initialize (IACFUnknown* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // Each SpareCall holds one slot so that the members after it land where the host calls them.
    // Removing one shifts every later member.
    virtual AAX_Result SpareCallA() = 0;
    virtual AAX_Result BindViewContainer (IACFUnknown* viewContainer) = 0;
    virtual AAX_Result FetchViewSize (AAX_Point* size) const = 0;
    virtual AAX_Result SpareCallB() = 0;
    virtual AAX_Result SpareCallC() = 0;
    virtual AAX_Result RefreshParameter (AAX_CParamID identifier) = 0;
    virtual AAX_Result SpareCallD() = 0;
    virtual AAX_Result ShowControlHighlight (AAX_CParamID identifier, AAX_CHostBoolean highlighted, AAX_EHighlightColor colour) = 0;
};

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif
