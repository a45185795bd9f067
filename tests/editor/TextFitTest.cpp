#include "EmbeddedResource.h"
#include "TextFit.h"

#include <gtest/gtest.h>

namespace
{
enum class Fit { leftAlone, narrowed, madeSmaller };

const char* describe (Fit fit)
{
    return fit == Fit::leftAlone ? "left alone" : fit == Fit::narrowed ? "narrowed" : "made smaller";
}
} // namespace

// A text that fits keeps its font; one a little too wide is narrowed at its
// height; one that would need narrowing below MIN_HORIZONTAL_SCALE keeps
// that scale and gets a smaller font. Whatever happens, it fits afterwards,
// and a smaller font is not smaller than needed.
TEST (TextFit, NarrowsDownToItsLimitThenMakesTheTextSmaller)
{
    struct Case
    {
        const char* text;
        float height;
        float widthOfNatural; // the room, as a share of the text's natural width
        float extraPixels;    // added to the room
        Fit expected;
    };

    const Case cases[] = {
        { "-\xe2\x88\x9e dB", 16.0f, 1.0f, 0.0f, Fit::leftAlone },   // exactly as wide as the room
        { "-\xe2\x88\x9e dB", 16.0f, 1.0f, 12.0f, Fit::leftAlone },
        { "-80.0dB", 13.0f, 1.5f, 0.0f, Fit::leftAlone },
        { "", 16.0f, 0.0f, 0.0f, Fit::leftAlone },                     // nothing to fit, no room
        { "-\xe2\x88\x9e dB", 16.0f, 1.0f, -0.5f, Fit::narrowed },    // half a pixel short
        { "-80.0dB", 13.0f, 0.9f, 0.0f, Fit::narrowed },
        { "10000 Hz", 12.0f, 0.75f, 0.0f, Fit::narrowed },
        { "10000 Hz", 12.0f, 0.65f, 0.0f, Fit::madeSmaller },
        { "-80.0dB", 13.0f, 0.5f, 0.0f, Fit::madeSmaller },
        { "-\xe2\x88\x9e dB", 16.0f, 0.3f, 0.0f, Fit::madeSmaller },
    };

    // The fields' font: Aileron Bold from the module.
    int size = 0;
    const char* data = findEmbeddedResource ("aileron-bold.otf", size);
    ASSERT_NE (data, nullptr);
    const auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    ASSERT_NE (face, nullptr);

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        const auto font = juce::Font (face).withHeight (c.height);
        const float natural = font.getStringWidthFloat (text);
        const float width = natural * c.widthOfNatural + c.extraPixels;

        const auto fitted = TextFit::toWidth (font, text, width);
        const float fittedWidth = fitted.getStringWidthFloat (text);
        SCOPED_TRACE (testing::Message() << "\"" << c.text << "\" at " << c.height << " px in " << width
                                         << " px (natural " << natural << " px), expected "
                                         << describe (c.expected) << "; got height " << fitted.getHeight()
                                         << ", scale " << fitted.getHorizontalScale() << ", width "
                                         << fittedWidth);

        EXPECT_EQ (fitted.getTypefaceName(), font.getTypefaceName());
        EXPECT_GE (fitted.getHorizontalScale(), TextFit::MIN_HORIZONTAL_SCALE);
        EXPECT_LE (fittedWidth, juce::jmax (width, 0.0f));

        switch (c.expected)
        {
            case Fit::leftAlone:
                EXPECT_TRUE (fitted == font);
                break;
            case Fit::narrowed:
                EXPECT_EQ (fitted.getHeight(), font.getHeight());
                EXPECT_LT (fitted.getHorizontalScale(), 1.0f);
                EXPECT_GT (fittedWidth, 0.98f * width) << "narrowed further than needed";
                break;
            case Fit::madeSmaller:
                EXPECT_FLOAT_EQ (fitted.getHorizontalScale(), TextFit::MIN_HORIZONTAL_SCALE);
                EXPECT_LT (fitted.getHeight(), font.getHeight());
                EXPECT_GT (fittedWidth, 0.95f * width) << "made smaller than needed";
                break;
        }
    }
}
