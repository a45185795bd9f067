// The host side of parameter automation.
#pragma once

#include "AAX.h"

// A plain abstract class, not an IACFUnknown. The trailing numbers count its operations from 1 in
// declaration order.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;

    virtual AAX_Result AnnounceParameter (AAX_CParamID identifier) = 0;                         // 1
    virtual AAX_Result WithdrawParameter (AAX_CParamID identifier) = 0;                         // 2
    virtual AAX_Result ForwardValueRequest (AAX_CParamID identifier, double normalized) = 0;    // 3
    virtual AAX_Result ForwardCurrentValue (AAX_CParamID identifier, double normalized) = 0;    // 4
    virtual AAX_Result ForwardBeginChange (AAX_CParamID identifier) = 0;                        // 5
    virtual AAX_Result ForwardEndChange (AAX_CParamID identifier) = 0;                          // 6
    // The defaults of 0 let callers leave out all four relay arguments. Default arguments bind to
    // the static type of the call, not to the override.
    virtual AAX_Result RelayV1Slot9 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;   // 7
    virtual AAX_Result ForwardNameChange (AAX_CParamID identifier) = 0;                         // 8
};
