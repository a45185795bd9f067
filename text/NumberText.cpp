/*
 * Reads and writes numbers as text without consulting any locale: output goes through
 * std::to_chars and input through std::from_chars, which are both locale-independent. Each reader
 * first checks the text against its own grammar and builds a plain decimal string, then hands that
 * string to from_chars. Each writer prints with to_chars and then trims the result (trailing
 * zeros, the exponent's plus sign and its padding) into the forms the header shows. Every text
 * formatSavedNumber writes is a plain decimal, so parsePlainDecimal, and through it
 * readSavedNumber, reads it back.
 */
#include "NumberText.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zel
{
namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// The C locale's printf form of value ("%.*f" or "%.*e"), from to_chars,
// which never looks at a locale.
std::string printed (double value, std::chars_format format, int precision)
{
    // Holds a fixed double's 309 integer digits with room for the sign, the point and about 89
    // places; a larger request makes to_chars report that the buffer is too small.
    char buffer[400];   // a fixed double needs at most 309 digits before the point
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    jassert (result.ec == std::errc());
    // On failure, after the debug assertion, the result is empty rather than some partial buffer
    // bytes.
    return std::string (buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// Trailing zeros after the point go, but one digit stays after it.
std::string withoutTrailingZeros (std::string digits)
{
    const auto point = digits.find ('.');
    if (point == std::string::npos)
        return digits;
    auto end = digits.size();
    // Stops with one digit left after the point: "2.000" becomes "2.0" and "1.500" becomes "1.5".
    // Text without a point comes back unchanged.
    while (end > point + 2 && digits[end - 1] == '0')
        --end;
    digits.resize (end);
    return digits;
}

// "1.500000000000000e+06" -> "1.5e6", "2.000000000000000e-06" -> "2.0e-6",
// "0.000000000000000e+00" -> "0.0".
std::string shortScientific (const std::string& text)
{
    const auto e = text.find ('e');
    auto mantissa = withoutTrailingZeros (text.substr (0, e));
    if (e == std::string::npos)
        return mantissa;

    size_t i = e + 1;
    std::string exponent;
    // A '+' exponent sign is dropped and a '-' is kept, then leading zeros are skipped: "e-06"
    // becomes "e-6".
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        if (text[i++] == '-')
            exponent = "-";
    while (i < text.size() && text[i] == '0')
        ++i;
    // An all-zero exponent disappears along with its e, which is how zero comes out as "0.0".
    if (i == text.size())
        return mantissa;
    return mantissa + "e" + exponent + text.substr (i);
}

// Gives fixed places so that about 16 significant digits print in each decade: 1.0e4 to 1.0e5 gets
// 11 places (5 + 11), and 0.01 to 0.1 gets 17 (one zero after the point, then 16).
// formatSavedNumber sends magnitudes at or below 1.0e-5 and at or above 1.0e6 to scientific, so 20
// and 10 cover the two outer decades.
int decimalPlacesFor (double magnitude) noexcept
{
    if (magnitude < 1.0)
    {
        if (magnitude >= 1.0e-1) return 16;
        if (magnitude >= 1.0e-2) return 17;
        if (magnitude >= 1.0e-3) return 18;
        if (magnitude >= 1.0e-4) return 19;
        return 20;
    }
    if (magnitude < 1.0e1) return 15;
    if (magnitude < 1.0e2) return 14;
    if (magnitude < 1.0e3) return 13;
    if (magnitude < 1.0e4) return 12;
    if (magnitude < 1.0e5) return 11;
    return 10;
}

juce::String asString (const std::string& ascii) { return juce::String (ascii.data(), ascii.size()); }
}

std::optional<double> parsePlainDecimal (std::string_view text)
{
    size_t i = 0;
    auto digits = [&]
    {
        const auto start = i;
        while (i < text.size() && isDigit (text[i]))
            ++i;
        return i > start;
    };

    // The grammar is checked by hand first because from_chars would also accept "inf", "nan", ".5"
    // and "1.", and this grammar allows none of them.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (! digits())
        return std::nullopt;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        if (! digits())
            return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (! digits())
            return std::nullopt;
    }
    // Past this point the text holds at least one digit, so text[0] below exists.
    if (i != text.size())
        return std::nullopt;

    // from_chars takes no leading plus.
    const auto* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars (first, text.data() + text.size(), value, std::chars_format::general);
    // A value beyond a double's range, such as "1e400", comes back as an error from from_chars and
    // gives nothing.
    if (error != std::errc() || end != text.data() + text.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<double> readSavedNumber (std::string_view text)
{
    // Plain decimals are tried first, so "2.000" reads as two, not two thousand. Only texts that
    // fail the plain grammar reach the separator rules below.
    if (auto plain = parsePlainDecimal (text))
        return plain;

    // What a group separator may be: the bytes JUCE writes under glibc's
    // locales (libstdc++ writes U+202F as ' ' and U+2019 as '\''), and the
    // characters themselves, which other writers and hand edits use.
    static constexpr std::string_view groupSeparators[] = { ".", ",", " ", "'", "\xc2\xa0", "\xe2\x80\xaf", "\xe2\x80\x99" };
    // Returns the separator that starts at byte at, matching a multi-byte separator whole, or an
    // empty view when none starts there.
    auto separatorAt = [text] (size_t at) -> std::string_view
    {
        for (const auto separator : groupSeparators)
            if (text.substr (at, separator.size()) == separator)
                return separator;
        return {};
    };

    // The plain decimal this text stands for, built up for from_chars.
    std::string plain;
    plain.reserve (text.size());
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        if (text[i++] == '-')
            plain += '-';

    // The decimal separator is the last '.' or ',' before any e or E; without one, integerEnd
    // equals mantissaEnd. In "2 000,0", mantissaEnd is 7 and decimalAt is 5, so the integer part
    // is "2 000".
    const auto mantissaEnd = std::min (text.find_first_of ("eE", i), text.size());
    const auto decimalAt = text.substr (0, mantissaEnd).find_last_of (".,");
    const auto integerEnd = decimalAt != std::string_view::npos && decimalAt >= i ? decimalAt : mantissaEnd;

    // The integer digits, in groups of any size (locales group by three, by
    // four, by two and by mixes of these), all parted by the same separator.
    // The decimal separator is the last '.' or ',', so the groups before it
    // read one way only.
    std::string_view separator;
    size_t groupDigits = 0;
    // Each separator must follow at least one digit and match the first separator seen: "2.000,0"
    // builds "2000", while "1.000 000,0" (mixed) and "1..000,0" (an empty group) give nothing.
    while (i < integerEnd)
    {
        if (isDigit (text[i]))
        {
            plain += text[i++];
            ++groupDigits;
            continue;
        }
        const auto next = separatorAt (i);
        if (next.empty() || (! separator.empty() && next != separator) || groupDigits == 0)
            return std::nullopt;
        // Rejects "1,000,5": its last ',' is the decimal separator, so the earlier ',' cannot be a
        // group separator.
        if (integerEnd != mantissaEnd && next == text.substr (integerEnd, 1))
            return std::nullopt;   // the decimal separator never groups
        separator = next;
        i += next.size();
        groupDigits = 0;
    }
    // No digits in the last group means a separator just before the decimal one, or no integer
    // digits at all, as in ",5".
    if (groupDigits == 0)
        return std::nullopt;

    if (integerEnd != mantissaEnd)
    {
        // i sits on the decimal separator here. After a ',' the fraction may be empty ("0," reads
        // as 0); after a '.' it may not. Either way its digits must run exactly to mantissaEnd.
        const bool comma = text[i++] == ',';
        const auto fractionStart = i;
        while (i < mantissaEnd && isDigit (text[i]))
            ++i;
        if (i != mantissaEnd || (i == fractionStart && ! comma))
            return std::nullopt;
        if (i > fractionStart)
            plain.append (".").append (text.substr (fractionStart, i - fractionStart));
    }

    // Whatever remains starts with the e or E at mantissaEnd. The exponent needs digits and must
    // end the text, so "1,e-6" becomes "1e-6" and "1,e" gives nothing. A ',' decimal with digits
    // makes "2,000" read as 2.0.
    if (i < text.size())
    {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            if (text[i++] == '-')
                plain += '-';
        const auto exponentStart = i;
        while (i < text.size() && isDigit (text[i]))
            plain += text[i++];
        if (i == exponentStart || i != text.size())
            return std::nullopt;
    }

    // plain now holds only a sign, digits, '.' and an exponent, which from_chars reads the same in
    // every locale.
    double value = 0.0;
    const auto* end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars (plain.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

float readTypedNumber (std::string_view text)
{
    size_t i = 0;
    // Only these four whitespace characters are skipped before the number; whatever follows the
    // number is ignored.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    const auto start = i;
    auto digitsFrom = [&] (size_t& at)
    {
        const auto first = at;
        while (at < text.size() && isDigit (text[at]))
            ++at;
        return at - first;
    };

    // The sign is remembered for the out-of-range case below, where there is no parsed value to
    // take it from.
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const auto mantissaStart = i;
    const auto integerDigits = digitsFrom (i);
    size_t fractionDigits = 0;
    // The point belongs to the number only when a digit sits on at least one side of it: "5." and
    // ".5" take it, while a lone "." leaves i before it.
    if (i < text.size() && text[i] == '.')
    {
        auto afterPoint = i + 1;
        fractionDigits = digitsFrom (afterPoint);
        if (integerDigits + fractionDigits > 0)
            i = afterPoint;
    }
    // No digit at all, as in "dB", "nan" or "inf", reads as 0. This also guarantees that
    // text[start] below exists.
    if (integerDigits + fractionDigits == 0)
        return 0.0f;
    const auto mantissaEnd = i;

    // Only an exponent with digits belongs to the number.
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        auto at = i + 1;
        const bool negativeExponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const auto first = at;
        for (; at < text.size() && isDigit (text[at]); ++at)
            exponent = std::min (exponent * 10 + (text[at] - '0'), 100000L);   // saturates: far beyond any double
        // Without digits, as in "5e" or "5e+", the e is left out and i stays at the mantissa's
        // end, so "5e" reads as 5.
        if (at > first)
        {
            i = at;
            exponent = negativeExponent ? -exponent : exponent;
        }
        else
        {
            exponent = 0;
        }
    }

    // from_chars takes no leading '+', so it is skipped. Parsing stops at i, which leaves trailing
    // text such as " dB" out.
    const auto* first = text.data() + start + (text[start] == '+' ? 1 : 0);
    double value = 0.0;
    const auto error = std::from_chars (first, text.data() + i, value, std::chars_format::general).ec;
    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: which one follows from where
        // the first significant digit sits, shifted by the exponent.
        const auto mantissa = text.substr (mantissaStart, mantissaEnd - mantissaStart);
        // magnitude is the power of ten just above the leading significant digit. "123.4" gives 3
        // (point at 3, first significant digit at 0); "0.001" gives -2 (point at 1, first
        // significant digit at 4).
        const auto point = std::min (mantissa.find ('.'), mantissa.size());
        const auto firstSignificant = mantissa.find_first_not_of ("0.");
        if (firstSignificant == std::string_view::npos)
            return 0.0f;
        const auto magnitude = firstSignificant < point ? (long) (point - firstSignificant)          // digits before the point
                                                        : -(long) (firstSignificant - point - 1);    // zeros after it
        // A sum of 0 or less means the value is below one and underflowed: "0.001e-400" gives -402
        // and reads as 0, while "1e400" gives 401 and reads as the largest float with the text's
        // sign.
        if (magnitude + exponent <= 0)
            return 0.0f;
        return negative ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    if (error != std::errc() || ! std::isfinite (value))
        return 0.0f;
    // A finite double beyond float's range, such as 1e300, is clamped to the largest float of its
    // sign instead of becoming infinite in the cast.
    return (float) juce::jlimit (-(double) std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::max(), value);
}

juce::String formatFixed (double value, int decimalPlaces)
{
    jassert (decimalPlaces > 0);
    // Fixed format with a precision pads with zeros to exactly that many places: formatFixed (2.5,
    // 3) gives "2.500".
    return asString (printed (value, std::chars_format::fixed, decimalPlaces));
}

juce::String formatSavedNumber (double value)
{
    // Infinity and NaN have no saved form, so they save as zero.
    if (! std::isfinite (value))
        return "0.0";

    const auto magnitude = std::abs (value);
    // Zero takes this branch too (magnitude 0 is at most 1.0e-5) and comes out as "0.0" through
    // shortScientific. 1.5e-6 gives "1.5e-6" and 2.0e6 gives "2.0e6".
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return asString (shortScientific (printed (value, std::chars_format::scientific, 15)));
    // Whole values print with one place, as "30.0". The int cast stays in range because magnitudes
    // of 1.0e6 and more have already left above.
    if ((double) (int) value == value)
        return asString (printed (value, std::chars_format::fixed, 1));
    // Other values print with decimalPlacesFor's places and then lose trailing zeros:
    // 12345.669921875 at 11 places prints "12345.66992187500", trimmed to "12345.669921875".
    return asString (withoutTrailingZeros (printed (value, std::chars_format::fixed, decimalPlacesFor (magnitude))));
}
}
