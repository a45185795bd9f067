#pragma once

#include <cstddef>
#include <string>

/*  JSON text prepared for jsoncpp so that it reads the same in every locale.

    jsoncpp reads a number with a fraction through a string stream in the
    process-wide C++ locale: once a host selects a locale whose decimal point
    is a comma, "1.5" no longer reads. A number written with an exponent and
    without a point (15e-1) reads the same in every locale, so each fraction
    is rewritten that way before jsoncpp sees it. Numbers must also follow
    JSON's own grammar (no leading zeros, no bare sign or point), and
    comments and plus signs are refused, which jsoncpp alone does not insist
    on (it reads "+.5" through the locale too).
*/
namespace zel
{
// Texts shorter than this keep every number's value exactly.
constexpr size_t JSON_TEXT_EXACT_BYTES = 1000000;

// out := data with every fraction rewritten without its point. False, with
// out unspecified, on a malformed number, a comment or a plus sign outside a
// string.
bool jsonTextForAnyLocale (const char* data, size_t size, std::string& out);
}
