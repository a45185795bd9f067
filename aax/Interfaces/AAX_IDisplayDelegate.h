/*
 * Declares display delegates: a non-template base through which AAX_IParameter::ReplaceDisplay
 * accepts a delegate of any value type, and a typed template that clones itself, formats a value
 * to text with or without a length limit, and parses text back into a value, each reporting
 * success as a bool.
 */
#pragma once

#include "AAX_CString.h"

#include <cstdint>

// Converts between a parameter's real value and the text the host shows.
class AAX_IDisplayDelegateBase
{
public:
    virtual ~AAX_IDisplayDelegateBase() = default;

protected:
    AAX_IDisplayDelegateBase() = default;
    AAX_IDisplayDelegateBase (const AAX_IDisplayDelegateBase&) = default;
    AAX_IDisplayDelegateBase& operator= (const AAX_IDisplayDelegateBase&) = default;
};

template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    ~AAX_IDisplayDelegate() override = default;

    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool FormatNumber (T value, int32_t lengthLimit, AAX_CString* out) const = 0;
    virtual bool FormatNumber (T value, AAX_CString* out) const = 0;
    virtual bool ParseNumber (const AAX_CString& text, T* out) const = 0;

protected:
    AAX_IDisplayDelegate() = default;
    AAX_IDisplayDelegate (const AAX_IDisplayDelegate&) = default;
    AAX_IDisplayDelegate& operator= (const AAX_IDisplayDelegate&) = default;
};
