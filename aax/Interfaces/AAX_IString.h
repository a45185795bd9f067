// The string interface that the host interfaces exchange.
#pragma once

#include "AAX.h"

class AAX_IString
{
public:
    virtual ~AAX_IString() = default;

    virtual uint32_t TextLength() const = 0;
    virtual uint32_t LengthLimit() const = 0;
    virtual const char* TextPointer() const = 0;
    virtual void ReplaceText (const char* text) = 0;
    virtual AAX_IString& AssignText (const char* text) = 0;
    virtual AAX_IString& AssignFrom (const AAX_IString& other) = 0;

    // The names JUCE's AAX client uses.
    const char* Get() const         { return TextPointer(); }
    void Set (const char* text)     { ReplaceText (text); }

protected:
    AAX_IString() = default;
    AAX_IString (const AAX_IString&) = default;
    AAX_IString& operator= (const AAX_IString&) = default;
};
