/*
 * Copies JSON text through in one pass, tracking only whether it is inside a string. Outside
 * strings, a number with a decimal point is re-spelt as all its digits plus an exponent lowered by
 * its fraction length. For example, "-1.25e3" gives digits "-125", two fraction digits and
 * exponent 3, so it becomes "-125e1". Numbers without a point, structural characters and string
 * contents are copied as written.
 */
#include "JsonText.h"

namespace zel
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }
}

bool jsonTextForAnyLocale (const char* data, size_t size, std::string& out)
{
    out.clear();
    // Rewriting can lengthen a number, "1.5" becoming "15e-1", so a little room is reserved beyond
    // the input size.
    out.reserve (size + 32);
    bool inString = false;

    for (size_t i = 0; i < size;)
    {
        const char c = data[i];
        if (inString)
        {
            out += c;
            ++i;
            // The byte after a backslash is copied unexamined, so an escaped quote does not end
            // the string.
            if (c == '\\' && i < size)
                out += data[i++];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
        {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '/')
            return false;   // a comment: jsoncpp skips those inside objects even in strict mode
        if (c == '+')
            return false;   // JSON numbers have no plus sign; jsoncpp reads "+.5" through the locale
        if (c != '-' && ! isDigit (c))
        {
            out += c;
            ++i;
            continue;
        }

        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        std::string digits;
        size_t j = i;
        if (data[j] == '-')
            digits += data[j++];
        if (j >= size || ! isDigit (data[j]))
            return false;
        // A leading zero must stand alone: "0.5" passes, "01" is refused.
        if (data[j] == '0')
        {
            digits += data[j++];
            if (j < size && isDigit (data[j]))
                return false;
        }
        else
        {
            while (j < size && isDigit (data[j]))
                digits += data[j++];
        }

        long long fractionDigits = 0;
        const bool hasPoint = j < size && data[j] == '.';
        if (hasPoint)
        {
            ++j;
            while (j < size && isDigit (data[j]))
            {
                digits += data[j++];
                ++fractionDigits;
            }
            // A point must be followed by a digit, so "1." and "1.e2" are refused.
            if (fractionDigits == 0)
                return false;
        }

        // An exponent beyond JSON_TEXT_EXACT_BYTES puts any value of fewer
        // digits out of double's range either way: it saturates there.
        long long exponent = 0;
        if (j < size && (data[j] == 'e' || data[j] == 'E'))
        {
            ++j;
            bool negative = false;
            if (j < size && (data[j] == '+' || data[j] == '-'))
                negative = data[j++] == '-';
            if (j >= size || ! isDigit (data[j]))
                return false;
            while (j < size && isDigit (data[j]))
            {
                if (exponent < (long long) JSON_TEXT_EXACT_BYTES)
                    exponent = exponent * 10 + (data[j] - '0');
                ++j;
            }
            if (negative)
                exponent = -exponent;
        }

        if (hasPoint)
            out += digits + "e" + std::to_string (exponent - fractionDigits);
        else
            out.append (data + i, j - i);
        i = j;
    }
    return true;
}
}
