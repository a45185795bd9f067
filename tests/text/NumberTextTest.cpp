// Numbers as text: the plug-in's own formatting must give exactly the texts
// JUCE's writer gives in the C locale, so saved states and parameter texts
// keep the bytes they always had, and what JUCE wrote under any locale reads
// back as the number it stands for.
#include "NumberText.h"
#include "../common/ScopedProcessLocale.h"
#include <gtest/gtest.h>

namespace
{
// Numbers of every size JUCE's writer has a form for, and parameter values.
std::vector<double> sampleNumbers()
{
    std::vector<double> values = { 0.0, -0.0, 1.0, -24.0, 30.0, 999.9f, 1.5, -3.5, 12345.669921875, 0.1f, 0.1, 1.0e-5, 1.0000001e-5,
                                   1.5e-6, -2.5e-12, 1.0e6, 999999.9, 123456789.0, -2.5e7, 1.0e300, 0.5, 1.0e-3, 0.0123, 17999.99f,
                                   -100.0, 24.0, 0.01f, 99.99f, 1.0e-4, 9.99e-2, 1.0e-6f, 2000.0, -1234.5, 100000.25, 0.3f };
    juce::Random random (0x1234);
    for (int i = 0; i < 3000; ++i)
    {
        const auto magnitude = std::pow (10.0, random.nextDouble() * 16.0 - 8.0);
        values.push_back ((random.nextBool() ? -1.0 : 1.0) * magnitude);
        values.push_back ((double) (float) (random.nextDouble() * 18000.0));                        // a parameter value
        values.push_back ((double) juce::roundToInt (random.nextDouble() * 12400.0 - 10000.0) / 100.0);   // on the 0.01 grid
    }
    return values;
}
}

TEST (NumberText, WritesNumbersAsJuceDoesInTheCLocale)
{
    for (const auto value : sampleNumbers())
    {
        EXPECT_EQ (zel::formatSavedNumber (value), juce::var (value).toString()) << juce::String (value, 20);
        if (std::abs (value) < 1.0e15)   // beyond, JUCE's own buffer cuts the digits
        {
            EXPECT_EQ (zel::formatFixed (value, 2), juce::String (value, 2)) << juce::String (value, 20);
        }
    }
}

TEST (NumberText, SavedNumbersReadAsJuceWroteThemUnderAnyLocale)
{
    // JUCE's writer follows the C++ global locale that a host may set; what
    // it wrote there reads as the number the C locale's text stands for.
    struct Locale { const char* name; const char* twelveThousand; };
    const Locale locales[] = {
        { "C", "12000.0" },
        { zeltest::DECIMAL_COMMA_LOCALE, "12.000,0" },
        { zeltest::SPACE_GROUPS_LOCALE, "12 000,0" },
        { zeltest::APOSTROPHE_GROUPS_LOCALE, "12'000.0" },
        { zeltest::COMMA_GROUPS_LOCALE, "12,000.0" },
        { zeltest::FOUR_DIGIT_GROUPS_LOCALE, "1,2000.0" },
        { zeltest::TWO_DIGIT_GROUPS_LOCALE, "1 20 00.0" },
    };

    const auto values = sampleNumbers();
    for (const auto& locale : locales)
    {
        std::vector<juce::String> written;
        {
            const zeltest::ScopedProcessLocale scope (locale.name);
            ASSERT_TRUE (scope.active) << locale.name << " is missing; scripts/bootstrap generates it";
            ASSERT_EQ (juce::var (12000.0).toString(), locale.twelveThousand) << locale.name;
            for (const auto value : values)
                written.push_back (juce::var (value).toString());
        }

        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto text = written[i].toStdString();
            const auto expected = zel::parsePlainDecimal (zel::formatSavedNumber (values[i]).toStdString());
            ASSERT_TRUE (expected.has_value());
            const auto read = zel::readSavedNumber (text);
            ASSERT_TRUE (read.has_value()) << "\"" << text << "\" written under " << locale.name << " is no number";
            EXPECT_EQ (*read, *expected) << "\"" << text << "\" written under " << locale.name;
        }
    }
}

TEST (NumberText, SavedNumbersReadInGroupsOfAnySizePartedByOneSeparator)
{
    // The last '.' or ',' is the decimal separator, so the groups before it
    // read one way only, whatever their sizes; a second kind of separator
    // makes the text no number.
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        // Groups of four: Taiwan's locales (cmn_TW, hak_TW, lzh_TW, nan_TW).
        { "1,0000.0", 10000.0 },
        { "1,2345.669921875", 12345.669921875 },
        { "-1,8000.0", -18000.0 },
        { "99,9999.5", 999999.5 },
        // Groups of two: unm_US, whose U+202F JUCE's writer gives as a space.
        { "1 00.0", 100.0 },
        { "-1 00.0", -100.0 },
        { "9 99.9000244140625", 999.9000244140625 },
        { "1 20 00.0", 12000.0 },
        { "99 99 99.5", 999999.5 },
        { "1\xe2\x80\xaf" "00.0", 100.0 },
        // India's three, then twos.
        { "1,23,456.0", 123456.0 },
        // What read before reads the same: groups of three, and a last ','
        // that is the decimal comma.
        { "12.345,669921875", 12345.669921875 },
        { "1,500", 1.5 },
        // Two kinds of group separator.
        { "1 234.567,5", std::nullopt },
        { "1,2000 0000.0", std::nullopt },
        { "1 00,00.0", std::nullopt },
        { "1\xc2\xa0" "23 45.0", std::nullopt },
        // The decimal separator in the groups.
        { "1,2000,0", std::nullopt },
        { "1.00.0", std::nullopt },
        // Empty groups.
        { "1,,2000.0", std::nullopt },
        { ",2000.0", std::nullopt },
        { "1 .0", std::nullopt },
        // Separators JUCE's writer garbled into control characters:
        // ru_RU.KOI8-R's group separator and ps_AF's decimal point.
        { "12\x1a" "000,5", std::nullopt },
        { "2\x19" "5", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto read = zel::readSavedNumber (c.text);
        EXPECT_EQ (read.has_value(), c.value.has_value()) << "\"" << c.text << "\"";
        if (read.has_value() && c.value.has_value())
        {
            EXPECT_EQ (*read, *c.value) << "\"" << c.text << "\"";
        }
    }
}
