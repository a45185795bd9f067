#include "JsonText.h"

#include <algorithm>

namespace zel
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

int hexDigitValue (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the escape \uXXXX at data[i], or -1 when none is there.
long unicodeEscapeAt (const char* data, size_t size, size_t i)
{
    if (i > size || size - i < 6 || data[i] != '\\' || data[i + 1] != 'u')
        return -1;

    long unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k)
    {
        const int digit = hexDigitValue (data[k]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate (long unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate (long unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }

// Copies the string whose opening quote is at data[i]; i := past its closing
// quote (or the end of a string cut short, which jsoncpp then refuses).
bool copyString (const char* data, size_t size, JsonSyntax syntax, size_t& i, std::string& out)
{
    const size_t start = i++;
    while (i < size)
    {
        const auto c = (unsigned char) data[i];
        if (c == '"')
        {
            ++i;
            break;
        }
        if (c < 0x20 && syntax == JsonSyntax::strict)
            return false;   // JSON escapes every control character in a string

        if (c != '\\')
        {
            ++i;
            continue;
        }

        if (syntax == JsonSyntax::strict)
        {
            const long unit = unicodeEscapeAt (data, size, i);
            if (isLowSurrogate (unit))
                return false;   // no high half before it
            if (isHighSurrogate (unit))
            {
                if (! isLowSurrogate (unicodeEscapeAt (data, size, i + 6)))
                    return false;
                i += 12;
                continue;
            }
        }
        i = std::min (i + 2, size);   // the backslash and what it escapes
    }
    out.append (data + start, i - start);
    return true;
}

// Copies the comment at data[i] as jsoncpp reads one: "//" to the end of the
// line, "/*" to "*/". A lone slash is copied for jsoncpp to refuse.
void copyComment (const char* data, size_t size, size_t& i, std::string& out)
{
    const size_t start = i++;
    if (i < size && data[i] == '/')
    {
        while (i < size && data[i] != '\n' && data[i] != '\r')
            ++i;
    }
    else if (i < size && data[i] == '*')
    {
        const char* const end = data + size;
        static constexpr char closer[] = "*/";
        const char* const close = std::search (data + i + 1, end, closer, closer + 2);
        i = close == end ? size : (size_t) (close - data) + 2;
    }
    out.append (data + start, i - start);
}

// Copies the number at data[i] (a minus sign or a digit), a fraction written
// without its point; i := past it. False when it breaks JSON's grammar:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool copyNumber (const char* data, size_t size, size_t& i, std::string& out)
{
    std::string digits;
    size_t j = i;
    if (data[j] == '-')
        digits += data[j++];
    if (j >= size || ! isDigit (data[j]))
        return false;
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
    return true;
}
}

bool jsonTextForAnyLocale (const char* data, size_t size, JsonSyntax syntax, std::string& out)
{
    out.clear();
    out.reserve (size + 32);
    const bool strict = syntax == JsonSyntax::strict;

    for (size_t i = 0; i < size;)
    {
        const char c = data[i];
        if (c == '"')
        {
            if (! copyString (data, size, syntax, i, out))
                return false;
        }
        else if (c == '/')
        {
            if (strict)
                return false;   // jsoncpp skips comments inside objects even in strict mode
            copyComment (data, size, i, out);
        }
        else if (c == '+')
        {
            // jsoncpp reads "+.5" through the locale; "+5" it reads alike everywhere.
            if (strict || i + 1 >= size || ! isDigit (data[i + 1]))
                return false;
            out += c;
            ++i;
        }
        else if (c == '-' || isDigit (c))
        {
            if (! copyNumber (data, size, i, out))
                return false;
        }
        else if (c == '\0' && strict)
        {
            return false;   // jsoncpp would stop there and never see what follows
        }
        else
        {
            out += c;
            ++i;
        }
    }
    return true;
}
}
