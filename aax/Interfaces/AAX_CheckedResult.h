// Turns a result code that is not accepted into an AAX::Exception::ResultError.
#pragma once

#include "AAX_Errors.h"

#include <set>

class AAX_CheckedResult
{
public:
    AAX_CheckedResult();
    AAX_CheckedResult (AAX_Result value);   // checks the value: may throw

    AAX_CheckedResult& operator= (AAX_Result value);   // checks the value: may throw

    // Throws a ResultError (after one trace) when the current value is not accepted;
    // the instance then holds 0 and remembers the rejected value as its last error.
    void Check();

    AAX_Result Value() const noexcept     { return mValue; }
    AAX_Result LastError() const noexcept { return mLastError; }

private:
    AAX_Result mValue = AAX_SUCCESS;
    AAX_Result mLastError = AAX_SUCCESS;
    std::set<AAX_Result> mAcceptedCodes { AAX_SUCCESS };
};
