// Typed parameter texts read alike in every locale and never as something
// that is not a number.
#include "Tarvx_zelAudioProcessor.h"
#include "../common/ScopedProcessLocale.h"
#include <gtest/gtest.h>
#include <cmath>

TEST (ParameterText, TypedTextsAreReadAlikeInEveryLocaleAndNeverAsNaN)
{
    // What a host hands over when the user types into its field for a
    // parameter: InputGain, -100 to 24 dB.
    struct Case { const char* typed; float plain; };
    // Text is read only as far as it forms a number: "5 dB" gives 5, "1e" gives 1, "2,5" gives 2
    // and "0x10" gives 0. Text with no number, NaN and infinity all give 0; huge exponents clamp
    // to the range ends, 24 and -100, and tiny values give 0.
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
    // The decimal-comma locale also reads "2,5" as 2, so the process locale has no effect on the
    // result.
    for (const auto* locale : { "C", zeltest::DECIMAL_COMMA_LOCALE })
    {
        const zeltest::ScopedProcessLocale scope (locale);
        ASSERT_TRUE (scope.active) << locale;
        for (const auto& c : cases)
        {
            // The normalised value must be finite and, mapped back through the range, must match
            // the expected plain value within 0.005.
            const auto normalised = parameter->getValueForText (c.typed);
            ASSERT_TRUE (std::isfinite (normalised)) << "\"" << c.typed << "\" in " << locale;
            EXPECT_NEAR (parameter->convertFrom0to1 (normalised), c.plain, 0.005f) << "\"" << c.typed << "\" in " << locale;
        }
    }
}
