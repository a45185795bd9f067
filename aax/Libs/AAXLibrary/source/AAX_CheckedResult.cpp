/*
 * Holds a result code and throws ResultError whenever it is set to a code outside mAcceptedCodes.
 */
#include "AAX_CheckedResult.h"
#include "AAX_Assert.h"
#include "AAX_Exception.h"

AAX_CheckedResult::AAX_CheckedResult() = default;

AAX_CheckedResult::AAX_CheckedResult (AAX_Result value)
    : mValue (value)
{
    Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator= (AAX_Result value)
{
    mValue = value;
    Check();
    return *this;
}

void AAX_CheckedResult::Check()
{
    if (mAcceptedCodes.count (mValue) != 0)
        return;

    // Before throwing, the failing code is kept in mLastError and mValue is reset to success.
    AAX::Exception::ResultError error (mValue);
    mLastError = mValue;
    mValue = AAX_SUCCESS;
    AAX_EmitTrace (kAAX_Trace_Priority_CheckedResult, "AAX_CheckedResult - throwing %s", error.Description().c_str());
    throw error;
}
