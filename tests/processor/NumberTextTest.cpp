// Numbers as text: the plug-in's own formatting must give exactly the texts
// JUCE's writer gives in the C locale, so saved states and parameter texts
// keep the bytes they always had; typed parameter texts read alike in every
// locale and never as something that is not a number.
#include "NumberText.h"
#include "Tarvx_zelAudioProcessor.h"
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

TEST (NumberText, TypedParameterTextsAreReadAlikeInEveryLocaleAndNeverAsNaN)
{
    // What a host hands over when the user types into its field for a
    // parameter: InputGain, -100 to 24 dB.
    struct Case { const char* typed; float plain; };
    const Case cases[] = {
        { "-12.5", -12.5f }, { " 7 ", 7.0f }, { "5 dB", 5.0f }, { "+3", 3.0f }, { ".5", 0.5f }, { "5.", 5.0f }, { "-2e1", -20.0f },
        { "1e", 1.0f }, { "2,5", 2.0f }, { "0x10", 0.0f }, { "abc", 0.0f }, { "", 0.0f }, { "e5", 0.0f }, { "-", 0.0f },
        { "nan", 0.0f }, { "-nan", 0.0f }, { "inf", 0.0f }, { "-infinity", 0.0f },
        { "1e999", 24.0f }, { "-1e999", -100.0f }, { "1e-999", 0.0f }, { "0.0000000000000000000000000000000000000000000000000000000"
                                                                         "000000000000000000000000000000000000000000000000000000000"
                                                                         "000000000000000000000000000000000000000000000000000000000"
                                                                         "000000000000000000000000000000000000000000000000000000000"
                                                                         "0000000000000000000000000000000000000000000000000000001", 0.0f },
        { "1e99999999999999999999", 24.0f }, { "-1e-99999999999999999999", 0.0f },
    };

    Tarvx_zelAudioProcessor processor;
    auto* parameter = processor.getValueTreeState().getParameter ("InputGain");
    for (const auto* locale : { "C", zeltest::DECIMAL_COMMA_LOCALE })
    {
        const zeltest::ScopedProcessLocale scope (locale);
        ASSERT_TRUE (scope.active) << locale;
        for (const auto& c : cases)
        {
            const auto normalised = parameter->getValueForText (c.typed);
            ASSERT_TRUE (std::isfinite (normalised)) << "\"" << c.typed << "\" in " << locale;
            EXPECT_NEAR (parameter->convertFrom0to1 (normalised), c.plain, 0.005f) << "\"" << c.typed << "\" in " << locale;
        }
    }
}

TEST (NumberText, SavedNumbersReadAsJuceWroteThemUnderAnyLocale)
{
    // JUCE's writer follows the C++ global locale that a host may set; what
    // it wrote there reads as the number the C locale's text stands for.
    struct Locale { const char* name; const char* twoThousand; };
    const Locale locales[] = {
        { "C", "2000.0" },
        { zeltest::DECIMAL_COMMA_LOCALE, "2.000,0" },
        { zeltest::SPACE_GROUPS_LOCALE, "2 000,0" },
        { zeltest::APOSTROPHE_GROUPS_LOCALE, "2'000.0" },
        { zeltest::COMMA_GROUPS_LOCALE, "2,000.0" },
    };

    const auto values = sampleNumbers();
    for (const auto& locale : locales)
    {
        std::vector<juce::String> written;
        {
            const zeltest::ScopedProcessLocale scope (locale.name);
            ASSERT_TRUE (scope.active) << locale.name << " is missing; scripts/bootstrap generates it";
            ASSERT_EQ (juce::var (2000.0).toString(), locale.twoThousand) << locale.name;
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
