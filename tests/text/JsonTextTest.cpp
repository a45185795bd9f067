// The preparation of JSON text for jsoncpp: fractions rewritten so that they
// read alike in every locale, and what each of the two syntaxes lets through.
#include "JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace
{
std::optional<std::string> prepared (const std::string& text, zel::JsonSyntax syntax)
{
    std::string out;
    if (! zel::jsonTextForAnyLocale (text.data(), text.size(), syntax, out))
        return std::nullopt;
    return out;
}

const std::nullopt_t refused = std::nullopt;
}

TEST (JsonText, WhatEachSyntaxMakesOfAText)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::optional<std::string> strict;   // refused: the text is refused
        std::optional<std::string> lenient;
    };

    const std::string nulAfterTheValue ("{}\0garbage", 10);
    const std::string rawNul ("[\"a\0z\"]", 7);

    const Case cases[] = {
        { "fraction", "[1.5, -0.25]", "[15e-1, -025e-2]", "[15e-1, -025e-2]" },
        { "fraction with an exponent", "-2.5E+3", "-25e2", "-25e2" },
        { "integers and exponents without a point", "[65798, 0, -1, 1e5]", "[65798, 0, -1, 1e5]", "[65798, 0, -1, 1e5]" },
        { "numbers inside a string", R"(["1.5 +2 // /*"])", R"(["1.5 +2 // /*"])", R"(["1.5 +2 // /*"])" },
        { "leading zero", "01", refused, refused },
        { "bare minus", "[-]", refused, refused },
        { "point without digits", "1.", refused, refused },
        { "exponent without digits", "1.5e", refused, refused },

        // Comments: jsoncpp's two forms, copied as they are; a quote or a
        // number inside one is neither a string nor a number.
        { "block comment", "{\"a\": 1.5 /* \"2.5 */, \"b\": 2.5}", refused, "{\"a\": 15e-1 /* \"2.5 */, \"b\": 25e-1}" },
        { "line comment", "[1.5, // \"x 01\n2.5]", refused, "[15e-1, // \"x 01\n25e-1]" },
        { "line comment ended by a carriage return", "[// \"\r1.5]", refused, "[// \"\r15e-1]" },
        { "block comment cut short", "[1 /* \"", refused, "[1 /* \"" },

        // A plus sign: only directly before the digits of a number.
        { "plus sign", "[+1.5, +2]", refused, "[+15e-1, +2]" },
        { "plus sign before a point", "+.5", refused, refused },
        { "plus sign before a minus", "+-1", refused, refused },
        { "plus sign at the end", "[1, +", refused, refused },

        // What follows the value.
        { "NUL after the value", nulAfterTheValue, refused, nulAfterTheValue },
        { "text after the value", "{} x", "{} x", "{} x" },

        // Inside strings.
        { "raw control character", "[\"a\x01z\"]", refused, "[\"a\x01z\"]" },
        { "raw unit separator, the last control character", "[\"a\x1fz\"]", refused, "[\"a\x1fz\"]" },
        { "raw tab", "[\"a\tz\"]", refused, "[\"a\tz\"]" },
        { "raw NUL", rawNul, refused, rawNul },
        { "tab and line break between values", "[1,\t\r\n2]", "[1,\t\r\n2]", "[1,\t\r\n2]" },
        { "DEL", "[\"\x7f\"]", "[\"\x7f\"]", "[\"\x7f\"]" },
        { "escaped control characters", R"(["\u0001\t\n"])", R"(["\u0001\t\n"])", R"(["\u0001\t\n"])" },
        { "escaped quote then a number", R"(["\"", 1.5])", R"(["\"", 15e-1])", R"(["\"", 15e-1])" },
        { "surrogate pair", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])" },
        { "surrogate pair in capitals", R"(["\uD83D\uDE00"])", R"(["\uD83D\uDE00"])", R"(["\uD83D\uDE00"])" },
        { "lone low surrogate", R"(["\udc00"])", refused, R"(["\udc00"])" },
        { "lone high surrogate", R"(["\ud800"])", refused, R"(["\ud800"])" },
        { "high surrogate at the end of the text", R"("\ud800)", refused, R"("\ud800)" },
        { "high surrogate before another escape", R"(["\ud800\u0041"])", refused, R"(["\ud800\u0041"])" },
        { "last high surrogate before another escape", R"(["\udbff\u0041"])", refused, R"(["\udbff\u0041"])" },
        { "last high surrogate in capitals before another escape", R"(["\uDBFF\u0041"])", refused, R"(["\uDBFF\u0041"])" },
        { "last surrogate pair", R"(["\udbff\udfff"])", R"(["\udbff\udfff"])", R"(["\udbff\udfff"])" },
        { "two high surrogates", R"(["\ud800\ud800"])", refused, R"(["\ud800\ud800"])" },
        { "surrogates in the wrong order", R"(["\udc00\ud800"])", refused, R"(["\udc00\ud800"])" },
        { "high surrogate before a cut escape", R"(["\ud800\udc0"])", refused, R"(["\ud800\udc0"])" },
        { "escaped backslash before u", R"(["\\udc00"])", R"(["\\udc00"])", R"(["\\udc00"])" },
        { "backslash at the end of the text", "\"\\", "\"\\", "\"\\" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto strict = prepared (c.text, zel::JsonSyntax::strict);
        const auto lenient = prepared (c.text, zel::JsonSyntax::lenient);

        EXPECT_EQ (strict.value_or ("<refused>"), c.strict.value_or ("<refused>"));
        EXPECT_EQ (lenient.value_or ("<refused>"), c.lenient.value_or ("<refused>"));
    }
}

// An exponent is read into a bounded number: one that 64 bits would wrap
// around must still put the value beyond double's range, or below it.
TEST (JsonText, HugeExponentsStayOutOfRange)
{
    struct Case
    {
        const char* number;
        bool huge;   // else tiny: it reads as zero, if at all
    };

    const Case cases[] = {
        { "1.5e18446744073709551617", true },    // two to the 64, plus one
        { "1.5e18446744073709551616", true },
        { "1.5e9223372036854775808", true },     // two to the 63
        { "1.5e99999999999999999999", true },
        { "1.5e1000001", true },
        { "1.5e-18446744073709551617", false },
        { "1.5e-18446744073709551614", false },  // would wrap to 2
    };

    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode (&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader (builder.newCharReader());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        const auto text = prepared (std::string ("[") + c.number + "]", zel::JsonSyntax::strict);
        ASSERT_TRUE (text.has_value());

        // jsoncpp refuses a number beyond double's range, or reads it as infinite.
        Json::Value array;
        std::string errors;
        if (! reader->parse (text->data(), text->data() + text->size(), &array, &errors))
            continue;
        const double value = array[0].asDouble();
        if (c.huge)
            EXPECT_TRUE (std::isinf (value)) << *text << " reads as " << value;
        else
            EXPECT_EQ (value, 0.0) << *text;
    }
}
