/*
 * Turns a value into one of two fixed words and back: any non-zero value shows the true word, and
 * zero shows the false word. A null word becomes empty text. Parsing needs an exact match of
 * either word.
 */
#pragma once

#include "AAX_IDisplayDelegate.h"

#include <cstring>
#include <string>

// Shows a two-state value as one of two words and reads either word back.
template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate (const char* falseText, const char* trueText)
        : mFalseText (falseText != nullptr ? falseText : ""), mTrueText (trueText != nullptr ? trueText : "") {}

    AAX_CBinaryDisplayDelegate* Clone() const override { return new AAX_CBinaryDisplayDelegate (*this); }

    bool FormatNumber (T value, AAX_CString* out) const override
    {
        out->AssignText (value != T (0) ? mTrueText.c_str() : mFalseText.c_str());
        return true;
    }

    bool FormatNumber (T value, int32_t lengthLimit, AAX_CString* out) const override
    {
        FormatNumber (value, out);
        // A zero or negative limit becomes 0, which erases the whole word; for example, "Bypassed"
        // with limit 3 becomes "Byp".
        const uint32_t n = lengthLimit > 0 ? (uint32_t) lengthLimit : 0u;

        if (out->TextLength() > n)
            out->Erase (n, out->TextLength() - n);

        return true;
    }

    bool ParseNumber (const AAX_CString& text, T* out) const override
    {
        // The true word is checked first, so if both words are equal, parsing gives 1. With no
        // match, out is left unwritten.
        if (mTrueText == text.TextPointer())  { *out = T (1); return true; }
        if (mFalseText == text.TextPointer()) { *out = T (0); return true; }
        return false;
    }

private:
    std::string mFalseText;
    std::string mTrueText;
};
