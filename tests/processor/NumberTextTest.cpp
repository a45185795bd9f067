// Numbers written as text: the plug-in's own formatting must give exactly the
// texts JUCE's writer gives in the C locale, so saved states and parameter
// texts keep the bytes they always had.
#include "NumberText.h"
#include <gtest/gtest.h>

TEST (NumberText, WritesNumbersAsJuceDoesInTheCLocale)
{
    std::vector<double> values = { 0.0, -0.0, 1.0, -24.0, 30.0, 999.9f, 1.5, -3.5, 12345.669921875, 0.1f, 0.1, 1.0e-5, 1.0000001e-5,
                                   1.5e-6, -2.5e-12, 1.0e6, 999999.9, 123456789.0, -2.5e7, 1.0e300, 0.5, 1.0e-3, 0.0123, 17999.99f,
                                   -100.0, 24.0, 0.01f, 99.99f, 1.0e-4, 9.99e-2 };
    juce::Random random (0x1234);
    for (int i = 0; i < 3000; ++i)
    {
        const auto magnitude = std::pow (10.0, random.nextDouble() * 16.0 - 8.0);
        values.push_back ((random.nextBool() ? -1.0 : 1.0) * magnitude);
        values.push_back ((double) (float) (random.nextDouble() * 18000.0));                        // a parameter value
        values.push_back ((double) juce::roundToInt (random.nextDouble() * 12400.0 - 10000.0) / 100.0);   // on the 0.01 grid
    }

    for (const auto value : values)
    {
        EXPECT_EQ (zel::formatSavedNumber (value), juce::var (value).toString()) << juce::String (value, 20);
        if (std::abs (value) < 1.0e15)   // beyond, JUCE's own buffer cuts the digits
        {
            EXPECT_EQ (zel::formatFixed (value, 2), juce::String (value, 2)) << juce::String (value, 20);
        }
    }
}
