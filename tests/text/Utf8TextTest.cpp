// The one strict UTF-8 check behind saved states, update replies and a
// host's texts: each sequence at the edges of what it takes.
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checked in a heap block of exactly the text's size, where the sanitizer
// build reports any read past its end: a std::string has a NUL there, and a
// short one sits inside the string object.
bool isStrictUtf8InBlockOfItsSize (const std::string& bytes)
{
    const std::vector<char> block (bytes.begin(), bytes.end());
    return zel::isStrictUtf8 ({ block.data(), block.size() });
}
}

TEST (Utf8Text, TakesShortestFormsUpToU10FFFFAndNothingElse)
{
    struct Case { const char* name; std::string bytes; bool valid; };
    const std::string eightAscii = "PARAMETE";   // one whole word of the ASCII fast path
    const Case cases[] = {
        { "empty", "", true },
        { "ASCII one byte short of a whole word", "PARAMET", true },
        { "ASCII with NUL and control characters", std::string ("a\0\x01\x1f\x7f", 5), true },
        { "first and last two-byte characters", "\xc2\x80\xdf\xbf", true },
        { "first and last three-byte characters", "\xe0\xa0\x80\xef\xbf\xbf", true },
        { "around the surrogates", "\xed\x9f\xbf\xee\x80\x80", true },
        { "first and last four-byte characters", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true },
        { "a character after a whole ASCII word", eightAscii + "\xc3\xa9" + eightAscii, true },

        { "lone continuation byte", "\x80", false },
        { "lead byte before a byte that continues nothing", "\xc3\xc0", false },
        { "lead byte before ASCII", "\xc3" "A", false },
        { "Latin-1 word", "Caf\xe9\xe8\xe0", false },
        { "Latin-1 word after a whole ASCII word", eightAscii + "Caf\xe9\xe8\xe0", false },
        { "a bad byte first in a word of otherwise ASCII", "\x80" + eightAscii, false },
        { "three-byte character with its last byte not continuing", "\xe2\x82\xc0", false },
        { "four-byte character with its last byte not continuing", "\xf0\x9f\x8e\xc0", false },
        { "smallest overlong two-byte form", "\xc0\x80", false },
        { "largest overlong two-byte form", "\xc1\xbf", false },
        { "largest overlong three-byte form", "\xe0\x9f\xbf", false },
        { "largest overlong four-byte form", "\xf0\x8f\xbf\xbf", false },
        { "first surrogate", "\xed\xa0\x80", false },
        { "last surrogate", "\xed\xbf\xbf", false },
        { "just beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead byte of nothing", "\xf5\x80\x80\x80", false },
        { "byte 0xFF", "\xff", false },
        { "lead byte alone", "\xc3", false },
        { "cut after the lead byte", "a\xc3", false },
        { "three-byte character cut after its lead byte", "a\xe2", false },
        { "three-byte character cut", "a\xe2\x82", false },
        { "four-byte character cut after its lead byte", "a\xf0", false },
        { "four-byte character cut after two bytes", "a\xf0\x9f", false },
        { "four-byte character cut", "a\xf0\x9f\x8e", false },
        { "character cut after a whole ASCII word", eightAscii + "\xe2\x82", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isStrictUtf8InBlockOfItsSize (c.bytes), c.valid) << c.name;
}

TEST (Utf8Text, ACharacterCutByTheEndOfTheTextIsRefusedWhateverFollowsIt)
{
    // Texts are often views into a larger buffer (a string inside a reply, a
    // header line), whose next bytes may well complete the character: they
    // are not the text's, and must not be read as part of it.
    const std::string characters[] = { "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5" };
    for (const std::string before : { "a", "PARAMETE" })
    {
        for (const auto& character : characters)
        {
            const auto whole = before + character;
            ASSERT_TRUE (zel::isStrictUtf8 (whole)) << whole;
            for (size_t cut = before.size() + 1; cut < whole.size(); ++cut)
                EXPECT_FALSE (zel::isStrictUtf8 (std::string_view (whole).substr (0, cut)))
                    << "\"" << whole << "\" cut to " << cut << " bytes";
        }
    }
}
