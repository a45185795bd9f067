#pragma once

#include <cstddef>
#include <string>

/*  JSON text prepared for jsoncpp so that it reads the same in every locale.

    jsoncpp reads a number with a fraction through a string stream in the
    process-wide C++ locale: once a host selects a locale whose decimal point
    is a comma, "1.5" no longer reads. A number written with an exponent and
    without a point (15e-1) reads the same in every locale, so each fraction
    is rewritten that way before jsoncpp sees it. Numbers must also follow
    JSON's own grammar (no leading zeros, no bare sign or point), which
    jsoncpp alone does not insist on, and which it would otherwise read
    differently in different locales.

    The syntax option says what else the text may hold:

        JsonSyntax::strict   JSON as it is written (RFC 8259), for text from
                             outside. jsoncpp's strict mode still lets through
                             what is refused here: comments, a plus sign
                             before a number, a NUL after the value (jsoncpp
                             stops reading there, whatever follows), raw
                             control characters inside strings, and a \u
                             escape of one surrogate half that is not part of
                             a high-then-low pair (jsoncpp takes a lone low
                             half, and a high half followed by any \u escape).

        JsonSyntax::lenient  what jsoncpp's default reader takes, for our own
                             embedded text: comments, passed through as they
                             are, and a plus sign before a number.

        std::string text;
        if (jsonTextForAnyLocale (body, size, JsonSyntax::strict, text))
            ... parse text with jsoncpp ...
*/
namespace zel
{
enum class JsonSyntax
{
    strict,
    lenient
};

// Texts shorter than this keep every number's value exactly.
constexpr size_t JSON_TEXT_EXACT_BYTES = 1000000;

// out := data with every fraction rewritten without its point. False, with
// out unspecified, on a malformed number or on anything the syntax refuses.
bool jsonTextForAnyLocale (const char* data, size_t size, JsonSyntax syntax, std::string& out);
}
