// The host side of parameter automation.
#pragma once

#include "AAX_IAutomationDelegate.h"
#include "AAX_HostInterfaces.h"

// Implements AAX_IAutomationDelegate over host interface pointers. Its copy operations are deleted
// and no move operations are declared, so an instance can be neither copied nor moved.
class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    explicit AAX_VAutomationDelegate (IACFUnknown* controller);
    ~AAX_VAutomationDelegate() override;

    AAX_VAutomationDelegate (const AAX_VAutomationDelegate&) = delete;
    AAX_VAutomationDelegate& operator= (const AAX_VAutomationDelegate&) = delete;

    AAX_Result AnnounceParameter (AAX_CParamID identifier) override;
    AAX_Result WithdrawParameter (AAX_CParamID identifier) override;
    AAX_Result ForwardValueRequest (AAX_CParamID identifier, double normalized) override;
    AAX_Result ForwardCurrentValue (AAX_CParamID identifier, double normalized) override;
    AAX_Result ForwardBeginChange (AAX_CParamID identifier) override;
    AAX_Result ForwardEndChange (AAX_CParamID identifier) override;
    // Every relay slot takes four untyped arguments, each defaulting to zero, so a caller may pass
    // none of them.
    AAX_Result RelayV1Slot9 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_Result ForwardNameChange (AAX_CParamID identifier) override;

    // Size of a parameter identifier buffer, terminating NUL included.
    static constexpr int kIdentifierBufferSize = 32;

private:
    // Both host interface pointers start as null.
    AAX_IACFAutomationDelegate* mIAutomationDelegate = nullptr;
    AAX_IACFController_V2* mIControllerV2 = nullptr;
};
