/*
 * Wraps two host interfaces queried from the controller at construction: the automation delegate
 * and the version 2 controller. Both are released at destruction. Parameter calls are forwarded to
 * the delegate and return AAX_ERROR_NULL_OBJECT when the host did not provide it, while name
 * changes go through the version 2 controller.
 */
#include "AAX_VAutomationDelegate.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"


AAX_VAutomationDelegate::AAX_VAutomationDelegate (IACFUnknown* controller)
{
    ACFQueryInto (controller, kHostAutomationDelegateIID, mIAutomationDelegate);
    ACFQueryInto (controller, kHostControllerV2IID, mIControllerV2);
}

AAX_VAutomationDelegate::~AAX_VAutomationDelegate()
{
    // ACFReleaseAndClear also sets each pointer to null.
    ACFReleaseAndClear (mIControllerV2);
    ACFReleaseAndClear (mIAutomationDelegate);
}

// Forwards to the delegate only when it exists, giving AAX_ERROR_NULL_OBJECT otherwise.
#define AAX_DELEGATE_FORWARD(call) \
    (mIAutomationDelegate != nullptr ? mIAutomationDelegate->call : AAX_ERROR_NULL_OBJECT)

AAX_Result AAX_VAutomationDelegate::AnnounceParameter (AAX_CParamID identifier)
{
    return AAX_DELEGATE_FORWARD (RegisterParameter (identifier));
}

AAX_Result AAX_VAutomationDelegate::WithdrawParameter (AAX_CParamID identifier)
{
    return AAX_DELEGATE_FORWARD (UnregisterParameter (identifier));
}

AAX_Result AAX_VAutomationDelegate::ForwardValueRequest (AAX_CParamID identifier, double normalized)
{
    return AAX_DELEGATE_FORWARD (PostSetValueRequest (identifier, normalized));
}

AAX_Result AAX_VAutomationDelegate::ForwardCurrentValue (AAX_CParamID identifier, double normalized)
{
    return AAX_DELEGATE_FORWARD (PostCurrentValue (identifier, normalized));
}

AAX_Result AAX_VAutomationDelegate::ForwardBeginChange (AAX_CParamID identifier)
{
    return AAX_DELEGATE_FORWARD (PostTouchRequest (identifier));
}

AAX_Result AAX_VAutomationDelegate::ForwardEndChange (AAX_CParamID identifier)
{
    return AAX_DELEGATE_FORWARD (PostReleaseRequest (identifier));
}

AAX_Result AAX_VAutomationDelegate::RelayV1Slot9 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_DELEGATE_FORWARD (RelaySlot9 (a, b, c, d));
}

#undef AAX_DELEGATE_FORWARD

AAX_Result AAX_VAutomationDelegate::ForwardNameChange (AAX_CParamID identifier)
{
    // A host without the version 2 controller cannot take name notifications.
    if (mIControllerV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    if (identifier == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // Stop at the first NUL: the identifier may be shorter than its buffer.
    uint32_t length = 0;

    // The scan never reads past kIdentifierBufferSize characters.
    while (length < kIdentifierBufferSize && identifier[length] != 0)
        ++length;

    // An empty identifier, or one with no NUL inside the buffer size, is rejected.
    if (length == kIdentifierBufferSize || length == 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // The size passed includes the terminating NUL, so "Gain" is sent as 5 bytes.
    return mIControllerV2->SendNotification (AAX_eNotificationEvent_ParameterNameChanged, identifier, length + 1);
}
