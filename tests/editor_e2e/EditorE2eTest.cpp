// The plug-in's own editor inside the built VST3 module, as a host and a user
// meet it.
#include "E2eSupport.h"

using namespace e2e;

namespace
{
    // Where the default 720 x 480 layout of the embedded theme puts the
    // controls the tests use (editor coordinates, centres).
    const juce::Point<int> logoPoint { 120, 24 };
    const juce::Point<int> ratioSpinner { 270, 432 };
    const juce::Point<int> thresholdField { 654, 308 };
    const juce::Rectangle<int> spectrumArea { 210, 64, 494, 224 };

    // x in the spectrum of a frequency, by the display's mapping.
    int spectrumX (float hz)
    {
        const float u = std::sqrt ((std::sqrt (2.5e7f - (10.0f - hz) * 59960.0f) - 5000.0f) / 29980.0f);
        return spectrumArea.getX() + (int) (u * (float) spectrumArea.getWidth());
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Columns of the light slider outline in one row of the left column: the
    // gain sliders' outlines are drawn 2 pixels inside the sliders.
    std::vector<int> outlineColumns (const juce::Image& image, int y)
    {
        std::vector<int> xs;
        for (int x = 0; x < juce::jmin (300, image.getWidth()); ++x)
            if (near (image.getPixelAt (x, y), juce::Colour (0xffdce1e5), 40))
                if (xs.empty() || xs.back() != x - 1)
                    xs.push_back (x);
        return xs;
    }

    // Top row of the input meter's level bar ("meter_color") in the left
    // column, or -1 when none shows.
    int meterTop (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < juce::jmin (120, image.getWidth()); ++x)
                if (near (image.getPixelAt (x, y), juce::Colour (0xff428bf4), 30))
                    return y;
        return -1;
    }
}

class EditorE2e : public ModuleFixture {};

TEST_F (EditorE2e, OpensAt720x480AndTakesHostResizesWithinItsLimits)
{
    openEditor();
    EXPECT_EQ (editorArea().getWidth(), 720);
    EXPECT_EQ (editorArea().getHeight(), 480);

    struct Case { int askW, askH, w, h, sliderOutline; };
    const Case cases[] = {
        { 400, 200, 440, 300, 26 },   // below the minimum: narrow and short
        { 699, 480, 699, 480, 26 },   // narrow: thinner gain meters
        { 700, 400, 700, 400, 46 },   // neither (both cut-offs are strict)
        { 720, 480, 720, 480, 46 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.askW) + " x " + juce::String (c.askH));
        const auto accepted = hostResize (c.askW, c.askH);
        EXPECT_EQ (accepted.getWidth(), c.w);
        EXPECT_EQ (accepted.getHeight(), c.h);

        // The gain sliders follow the variant: their outlines are the
        // slider width minus 4 apart.
        std::vector<int> xs;
        EXPECT_TRUE (pumpUntil ([&] {
            xs = outlineColumns (grabEditor(), (int) (c.h * 0.75f));
            return xs.size() >= 2 && std::abs (xs[1] - xs[0] - c.sliderOutline) <= 2;
        })) << (xs.size() >= 2 ? xs[1] - xs[0] : -1);
    }
}

TEST_F (EditorE2e, OpeningShowsTheHostsValues)
{
    // Values no control can show exactly: when the editor's opening messages
    // reach the controls, the controls set what they show.
    hostSetPlain (inputGain, -3.14f);
    hostSetPlain (band1Threshold, -90.0f);
    pump (100);
    ASSERT_NEAR (plain (inputGain), -3.14f, 0.006f);
    ASSERT_NEAR (plain (band1Threshold), -90.0f, 0.01f);

    openEditor();
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (plain (inputGain) + 3.1f) < 0.002f; }))
        << plain (inputGain);
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (plain (band1Threshold) + 80.0f) < 0.01f; }))
        << plain (band1Threshold);
}

TEST_F (EditorE2e, HostAutomationShowsInTheEditor)
{
    openEditor();
    const auto before = grabEditor();

    hostSetPlain (inputGain, -12.34f);
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (plain (inputGain) + 12.3f) < 0.002f; }))
        << "the input slider moved to -12.3 and set it: " << plain (inputGain);

    // The slider's thumb and the text field changed on screen.
    int changed = 0;
    EXPECT_TRUE (pumpUntil ([&] {
        const auto after = grabEditor();
        changed = 0;
        for (int y = 64; y < 464; ++y)
            for (int x = 16; x < 195; ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        return changed > 100;
    })) << changed;
}

TEST_F (EditorE2e, ClickingABandShowsItsValues)
{
    hostSetPlain (crossover1, 200.0f);
    hostSetPlain (crossover2, 2000.0f);
    hostSetPlain (crossover3, 10000.0f);
    hostSetPlain (band1Threshold, -24.0f);
    hostSetPlain (band3Threshold, -90.0f);
    pump (100);

    openEditor();
    ASSERT_NEAR (plain (band3Threshold), -90.0f, 0.01f) << "band 3 is not shown yet";

    // Band 3 lies between 2 kHz and 10 kHz; its threshold slider cannot show
    // -90 dB, so showing it moves the slider to -80, which it then sets.
    clickAt ({ spectrumX (5000.0f), spectrumArea.getY() + 60 });
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (plain (band3Threshold) + 80.0f) < 0.01f; }))
        << plain (band3Threshold);
    EXPECT_NEAR (plain (band1Threshold), -24.0f, 0.01f);
}

TEST_F (EditorE2e, SpinnerDragAndTypedValueChangeTheParameters)
{
    hostSetPlain (band1Ratio, 2.0f);
    hostSetPlain (band1Threshold, -24.0f);
    pump (100);
    openEditor();

    // Dragging up raises the ratio (logarithmic, e^(0.005 per pixel)).
    dragVertically (ratioSpinner, -60);
    EXPECT_TRUE (pumpUntil ([this] { return plain (band1Ratio) > 2.3f; })) << plain (band1Ratio);
    EXPECT_LT (plain (band1Ratio), 2.0f * std::exp (0.005f * 80.0f));

    // Typing a threshold and pressing Return.
    clickAt (thresholdField);
    typeKeys ("-12.5");
    pressKey ("Return");
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (plain (band1Threshold) + 12.5f) < 0.01f; }))
        << plain (band1Threshold);
}

TEST_F (EditorE2e, MetersFollowASteadyInputLevel)
{
    openEditor();
    AudioThread audio (host.plugin(), 256);

    audio.setPeakDb (-6.0f);
    pump (1500);
    const int loud1 = meterTop (grabEditor());
    pump (300);
    const int loud2 = meterTop (grabEditor());

    audio.setPeakDb (-30.0f);
    pump (3000);   // past the peak hold of the trail
    const int quiet = meterTop (grabEditor());

    ASSERT_GT (loud1, 0) << "no level bar shows";
    EXPECT_NEAR (loud1, loud2, 2) << "a steady level holds the bar";
    EXPECT_GT (quiet, loud1 + 20) << "a lower level shows a lower bar";
}

TEST_F (EditorE2e, LogoOpensTheAboutCard)
{
    openEditor();
    clickAt (logoPoint);

    // The card (0xffe4b88b) centred under the logo strip.
    juce::Image image;
    EXPECT_TRUE (pumpUntil ([&] {
        image = grabEditor();
        return near (image.getPixelAt (360 - 150, 300), juce::Colour (0xffe4b88b), 12);
    })) << image.getPixelAt (360 - 150, 300).toDisplayString (false);
    // Outside the card the panel is dimmed, not hidden.
    EXPECT_FALSE (near (image.getPixelAt (30, 400), juce::Colour (0xffe4b88b), 40));
}
