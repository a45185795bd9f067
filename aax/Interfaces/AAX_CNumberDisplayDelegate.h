#pragma once

#include "AAX_IDisplayDelegate.h"

#include <charconv>
#include <cstring>
#include <system_error>

// Shows a value as a fixed-point number with three decimals and reads such
// numbers back. The template arguments are kept for source compatibility.
template <typename T, int32_t Precision = 3, int32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate (*this); }

    bool FormatNumber (T value, AAX_CString* out) const override
    {
        out->AssignText ("");
        out->AppendNumber ((double) value);
        return true;
    }

    bool FormatNumber (T value, int32_t lengthLimit, AAX_CString* out) const override
    {
        FormatNumber (value, out);

        const uint32_t n = lengthLimit > 0 ? (uint32_t) lengthLimit : 0u;

        if (out->TextLength() > n)
            out->Erase (n, out->TextLength() - n);

        // "0." reads worse than "0" when the limit cuts right after the point.
        if (n != 0 && out->TextLength() == n && out->TextPointer()[n - 1] == '.')
            out->Erase (n - 1, 1);

        return true;
    }

    bool ParseNumber (const AAX_CString& text, T* out) const override
    {
        const char* start = text.TextPointer();

        while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
            ++start;

        const size_t length = decimalRunLength (start);

        if (length == 0)
        {
            *out = T (0);
            return false;
        }

        // from_chars on the run alone: it reads the point as a point in every
        // locale, as AppendNumber writes it, and cannot read on into
        // hexadecimal, "inf" or "nan" forms that are no display texts. It
        // takes no leading '+', which the run may have. A number beyond what
        // a double holds is refused.
        const char* first = *start == '+' ? start + 1 : start;
        double number = 0.0;
        const auto parsed = std::from_chars (first, start + length, number, std::chars_format::general);

        if (parsed.ec != std::errc())
        {
            *out = T (0);
            return false;
        }

        *out = (T) number;
        return true;
    }

private:
    static bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // Length of the longest prefix that is a decimal number: optional sign,
    // digits, optional fraction, optional exponent; 0 when there is none.
    static size_t decimalRunLength (const char* text)
    {
        const char* p = text;
        bool anyDigit = false;

        if (*p == '+' || *p == '-')
            ++p;

        while (isDigit (*p)) { ++p; anyDigit = true; }

        if (*p == '.')
        {
            ++p;
            while (isDigit (*p)) { ++p; anyDigit = true; }
        }

        if (! anyDigit)
            return 0;

        if (*p == 'e' || *p == 'E')
        {
            const char* q = p + 1;

            if (*q == '+' || *q == '-')
                ++q;

            if (isDigit (*q))
            {
                while (isDigit (*q))
                    ++q;

                p = q;
            }
        }

        return (size_t) (p - text);
    }
};
