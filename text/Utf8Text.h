#pragma once

#include <string_view>

/*  One strict UTF-8 check for every text that comes from outside (saved
    states, the update reply, a host's strings).

    JUCE's own check (CharPointer_UTF8::isValidString) lets overlong forms,
    surrogates and code points above U+10FFFF through, and its decoder then
    reads them as other characters: an overlong "g" becomes "g", so two
    different byte strings compare equal once they are juce::Strings. Text
    that passes this check decodes to exactly one sequence of characters,
    and no two accepted texts decode alike.

    Plain C++, no JUCE: the AAX binding library uses it too. */
namespace zel
{
// True when text is well-formed UTF-8: every sequence in its shortest form,
// no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut
// short at the end. Control characters and NUL are allowed here; callers
// that refuse them check for them themselves.
bool isStrictUtf8 (std::string_view text) noexcept;
}
