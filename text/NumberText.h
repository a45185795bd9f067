#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <string_view>

/*  Numbers as text, the same in every locale.

    The C library's number functions follow the process locale
    (setlocale), and JUCE's String (double, places) formats through an
    ostream that follows the C++ global locale (std::locale::global): under
    de_DE 2000.5 becomes "2.000,5". Hosts and toolkits set either at
    start-up, so every number the plug-in reads or writes as text goes
    through here instead.
*/
namespace zel
{
// The value of a plain decimal number: an optional sign, digits, optionally
// a point followed by digits, optionally an exponent (e or E, an optional
// sign, digits). Anything else, including surrounding spaces, hexadecimal,
// "inf", "nan" and values beyond the range of a double, gives nothing.
std::optional<double> parsePlainDecimal (std::string_view text);

// The value of a number in a saved state: a plain decimal as above, or the
// text JUCE's number writer gives while a host has set the C++ global locale
// ("-24,0", "0,", "1,e-6", "9,999999974752427e-7", "2.000,0", "2 000,0",
// "2'000.0", "2,000.0", "1,2000.0" in Taiwan's groups of four, "1 00.0" in
// unm_US's groups of two). There the last '.' or ',' before any exponent is
// the decimal separator; after a ',' the digits may be missing, as JUCE drops
// trailing zeros up to it. The integer digits may be parted into groups of
// any size by one other separator, the same throughout: '.', ',', ' ', '\'',
// U+00A0, U+202F or U+2019. Every text that parsePlainDecimal reads gives the
// same value here. Anything else gives nothing: mixed separators, and a
// separator that JUCE's writer turned into a control character, among it.
std::optional<double> readSavedNumber (std::string_view text);

// The number a user typed into a host's field for a parameter, read as
// JUCE's own reader reads it (leading and trailing text ignored, "5 dB" is
// 5, ".5" is 0.5, text without a number is 0) but without its faults: "nan"
// and "inf" are no numbers here, and an exponent of any length gives a
// finite value (the largest float, or 0) instead of undefined behaviour.
float readTypedNumber (std::string_view text);

// value with exactly decimalPlaces (1 or more) digits after the point, as
// JUCE's String (value, decimalPlaces) writes it in the C locale.
juce::String formatFixed (double value, int decimalPlaces);

// value as JUCE's XML writer writes a number property in the C locale
// ("30.0", "-3.5", "12345.669921875", "1.5e-6"), so saved states keep the
// bytes they always had. Not a number gives "0.0".
juce::String formatSavedNumber (double value);
}
