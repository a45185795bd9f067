/*
 * Tests the look-and-feel: loading the embedded fonts and the name rules that map font requests to
 * them, how text buttons are outlined, shaded and cornered by their name and connected edges, how
 * linear slider backgrounds draw ticks, outlines and coloured marks, the slider thumb, and the
 * per-slider mark store. Most tests draw with a fixture-owned look-and-feel into software images
 * and compare pixels with sameColour, which allows a small difference per channel. Theme colours
 * come from themeValue and themeColour after SetUp loads the base theme. Marks are keyed by slider
 * pointer and index, and they go away when their slider is deleted.
 */
#include "EditorTestSupport.h"
#include "EmbeddedResource.h"
#include "ThemeStore.h"
#include "ZelLookAndFeel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
class ZelLookAndFeelTest : public ::testing::Test
{
protected:
    // Every test starts from the base theme with no variant, and the base theme must parse as a
    // JSON object.
    void SetUp() override
    {
        themeVariant.clear();
        loadTheme();
        ASSERT_TRUE (baseTheme.isObject());
    }

    // The image is cleared and then filled, transparent by default, so any pixel left undrawn has
    // alpha 0.
    static juce::Image blankImage (int w, int h, juce::Colour fill = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics (image).fillAll (fill);
        return image;
    }

    ZelLookAndFeel laf;
};

// Resolves a 12-point font of the given name and style through the look-and-feel's typeface
// lookup.
juce::Typeface::Ptr typefaceFor (ZelLookAndFeel& laf, const juce::String& name, const juce::String& style)
{
    return laf.getTypefaceForFont (juce::Font (name, style, 12.0f));
}

::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // The largest difference over red, green, blue and alpha must lie within the tolerance, which
    // is 2 by default. A failure reports both colours and the distance.
    const int d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                              std::abs (actual.getGreen() - expected.getGreen()),
                              std::abs (actual.getBlue() - expected.getBlue()),
                              std::abs (actual.getAlpha() - expected.getAlpha()) });
    if (d <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true) << " (off by " << d << ")";
}
} // namespace

//==============================================================================
TEST_F (ZelLookAndFeelTest, EmbeddedTypefacesLoadAsSixDifferentFaces)
{
    const char* files[] = { "Quicksand-Regular.ttf", "Quicksand-Bold.ttf", "aileron.otf",
                            "aileron-semibold.otf", "aileron-bold.otf", "aileron-heavy.otf" };

    // A set of (name, style) pairs counts six entries only when no two files load as the same
    // face.
    std::set<std::pair<juce::String, juce::String>> faces;
    for (auto* file : files)
    {
        int size = 0;
        const char* data = findEmbeddedResource (file, size);
        ASSERT_NE (data, nullptr) << file;
        auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (face, nullptr) << file;
        faces.insert ({ face->getName(), face->getStyle() });
    }
    EXPECT_EQ (faces.size(), 6u);

    // An unknown resource name yields a null pointer, and the size stays 0.
    int size = 0;
    EXPECT_EQ (findEmbeddedResource ("no-such-file.ttf", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST_F (ZelLookAndFeelTest, TypefaceNamesMapToEmbeddedFaces)
{
    // The canonical way to reach each face; they must be six different ones.
    std::map<juce::String, juce::Typeface::Ptr> face {
        { "QuicksandRegular", typefaceFor (laf, "quicksand", "") },
        { "QuicksandBold", typefaceFor (laf, "quicksand", "bold") },
        { "AileronRegular", typefaceFor (laf, "aileron", "") },
        { "AileronBold", typefaceFor (laf, "aileron", "bold") },
        { "AileronSemiBold", typefaceFor (laf, "aileron+", "") },
        { "AileronHeavy", typefaceFor (laf, "aileron+", "bold") },
    };

    std::set<juce::Typeface*> distinct;
    for (auto& [key, ptr] : face)
    {
        ASSERT_NE (ptr, nullptr) << key;
        distinct.insert (ptr.get());
    }
    ASSERT_EQ (distinct.size(), 6u);

    EXPECT_EQ (face["QuicksandRegular"]->getName(), "Quicksand");
    EXPECT_EQ (face["QuicksandBold"]->getStyle(), "Bold");
    EXPECT_TRUE (face["AileronSemiBold"]->getName().containsIgnoreCase ("aileron"));

    struct Case
    {
        const char* name;
        const char* style;
        const char* expected;
    };

    const auto sans = juce::Font::getDefaultSansSerifFontName();
    // The rules these cases show: "quicksand" as a whole word, in any case and with a hyphen
    // counting as a boundary, picks Quicksand. "aileron+" as a whole word picks SemiBold or Heavy.
    // "aileron" anywhere in the name picks Aileron. A style holding the word "bold", such as
    // "extra bold" or "BOLD" but not "boldish", picks the bold face. The default sans-serif name
    // maps to Quicksand.
    const Case cases[] = {
        { "Quicksand", "", "QuicksandRegular" },
        { "QUICKSAND", "Bold", "QuicksandBold" },
        { "my quicksand-font", "Regular", "QuicksandRegular" },
        { "quicksand", "extra bold", "QuicksandBold" },
        { "quicksand", "boldish", "QuicksandRegular" },
        { "Aileron+", "", "AileronSemiBold" },
        { "aileron+", "BOLD", "AileronHeavy" },
        { "aileron+x", "", "AileronRegular" },      // not the whole word aileron+
        { "aileron+x", "bold", "AileronBold" },
        { "xaileron", "", "AileronRegular" },       // aileron matches anywhere
        { "quicksandaileron", "bold", "AileronBold" },
        { sans.toRawUTF8(), "", "QuicksandRegular" },
        { sans.toRawUTF8(), "Bold", "QuicksandBold" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (typefaceFor (laf, c.name, c.style), face[c.expected]) << c.name << " / " << c.style;

    // Neither rule matches: JUCE's own resolution, none of ours.
    for (const char* other : { "xquicksand", "quicksand2", "DejaVu Sans" })
    {
        auto resolved = typefaceFor (laf, other, "");
        EXPECT_EQ (distinct.count (resolved.get()), 0u) << other;
    }
}

// Clearing the typeface cache first makes the theme font resolve afresh through this
// look-and-feel, not through faces cached by earlier tests. The crossovers font must come out as
// the same typeface as aileron bold.
TEST_F (ZelLookAndFeelTest, DesktopDefaultResolvesThemeFontsAndIsResetOnDeletion)
{
    auto& desktop = juce::Desktop::getInstance();
    {
        ZelLookAndFeel shared;
        desktop.setDefaultLookAndFeel (&shared);
        juce::Typeface::clearTypefaceCache();

        auto font = themeFont (themeValue ("crossovers", "font"));
        EXPECT_EQ (font.getTypefacePtr(), shared.getTypefaceForFont (juce::Font ("aileron", "bold", 12.0f)));
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &shared);
    }

    // Once the look-and-feel is deleted, the desktop default is no longer one. Clearing the cache
    // again drops the faces cached while it was the default.
    EXPECT_EQ (dynamic_cast<ZelLookAndFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);
    juce::Typeface::clearTypefaceCache();
}

//==============================================================================
TEST_F (ZelLookAndFeelTest, ButtonOutlineAndFontDependOnToggleName)
{
    const auto activeColour = themeColour (themeValue ("toggles", "active_color"));

    struct Case
    {
        const char* name;
        juce::Colour outlineOverWhite;
        const char* fontName;
        float fontHeight;
    };

    // A name that holds "toggle" in any case gets an outline in the theme's active colour and a
    // bold 16-point quicksand font. Other buttons get a black outline at 0x33 alpha over the white
    // and a bold 14-point default sans-serif font. In both cases the centre keeps the white fill
    // that was passed in.
    const Case cases[] = {
        { "mToggleLFE", activeColour, "quicksand", 16.0f },
        { "myTOGGLEthing", activeColour, "quicksand", 16.0f },
        { "mCloseButton", juce::Colours::white.overlaidWith (juce::Colour (0x33000000)), nullptr, 14.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button (c.name);
        button.setBounds (0, 0, 60, 24);

        auto image = blankImage (60, 24, juce::Colours::white);
        {
            juce::Graphics g (image);
            laf.drawButtonBackground (g, button, juce::Colours::white, false, false);
        }
        EXPECT_TRUE (sameColour (image.getPixelAt (0, 12), c.outlineOverWhite));
        EXPECT_TRUE (sameColour (image.getPixelAt (30, 0), c.outlineOverWhite));
        EXPECT_TRUE (sameColour (image.getPixelAt (30, 12), juce::Colours::white));

        const auto font = laf.getTextButtonFont (button, 24);
        EXPECT_EQ (font.getTypefaceName(), c.fontName != nullptr ? juce::String (c.fontName)
                                                                  : juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (font.getHeight(), c.fontHeight);
        EXPECT_TRUE (font.isBold());
    }
}

TEST_F (ZelLookAndFeelTest, ButtonCornersFollowConnectedEdges)
{
    struct Case
    {
        int flags;
        bool squareTopLeft, squareTopRight, squareBottomLeft, squareBottomRight;
    };

    using B = juce::Button;
    // A connected edge squares the two corners on its side, and the other corners stay rounded. A
    // corner pixel counts as square when its alpha is above 200, since a rounded corner leaves
    // that pixel mostly transparent.
    const Case cases[] = {
        { 0, false, false, false, false },
        { B::ConnectedOnLeft | B::ConnectedOnRight | B::ConnectedOnTop | B::ConnectedOnBottom, true, true, true, true },
        { B::ConnectedOnLeft, true, false, true, false },
        { B::ConnectedOnTop, true, true, false, false },
        { B::ConnectedOnRight | B::ConnectedOnBottom, false, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        // A toggle, so that the outline is opaque.
        juce::TextButton button ("mToggleCorner");
        button.setBounds (0, 0, 40, 20);
        button.setConnectedEdges (c.flags);

        auto image = blankImage (40, 20);
        {
            juce::Graphics g (image);
            laf.drawButtonBackground (g, button, juce::Colours::red, false, false);
        }

        auto isSquare = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 200; };
        EXPECT_EQ (isSquare (0, 0), c.squareTopLeft);
        EXPECT_EQ (isSquare (39, 0), c.squareTopRight);
        EXPECT_EQ (isSquare (0, 19), c.squareBottomLeft);
        EXPECT_EQ (isSquare (39, 19), c.squareBottomRight);
    }
}

TEST_F (ZelLookAndFeelTest, ButtonHighlightBrightensAndTinyButtonsDrawNothing)
{
    const auto base = juce::Colour (0.5f, 0.5f, 0.2f, 1.0f);

    struct Case
    {
        bool highlighted, down;
        float brightness;
    };

    // The base colour has brightness 0.2. Painted plain or only down, it stays at 0.2. Highlighted
    // it reaches 0.6, and highlighted while down it reaches 0.22.
    const Case cases[] = { { false, false, 0.2f }, { false, true, 0.2f }, { true, false, 0.6f }, { true, true, 0.22f } };

    for (const auto& c : cases)
    {
        juce::TextButton button ("mButton");
        button.setBounds (0, 0, 40, 20);
        auto image = blankImage (40, 20);
        {
            juce::Graphics g (image);
            laf.drawButtonBackground (g, button, base, c.highlighted, c.down);
        }
        EXPECT_NEAR (image.getPixelAt (20, 10).getBrightness(), c.brightness, 0.01f)
            << "highlighted " << c.highlighted << " down " << c.down;
    }

    // Brightness is clamped, alpha kept.
    {
        juce::TextButton button ("mButton");
        button.setBounds (0, 0, 40, 20);
        auto image = blankImage (40, 20);
        {
            juce::Graphics g (image);
            // From brightness 0.5 the highlight reaches the limit of 1.0, and the 0.5 alpha
            // survives onto the transparent image.
            laf.drawButtonBackground (g, button, juce::Colour (0.0f, 1.0f, 0.5f, 0.5f), true, false);
        }
        EXPECT_TRUE (sameColour (image.getPixelAt (20, 10), juce::Colour (0.0f, 1.0f, 1.0f, 0.5f), 3));
    }

    // Buttons 1 pixel wide, 1 pixel high or empty draw nothing at all, even when highlighted and
    // down.
    for (auto [w, h] : { std::pair { 1, 20 }, std::pair { 20, 1 }, std::pair { 0, 0 } })
    {
        juce::TextButton button ("mToggleX");
        button.setBounds (0, 0, w, h);
        auto image = blankImage (20, 20);
        {
            juce::Graphics g (image);
            laf.drawButtonBackground (g, button, juce::Colours::red, true, true);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << w << " x " << h << " at " << x << "," << y;
    }
}

//==============================================================================
namespace
{
// A slider laid out as the main panel's gain sliders are: linear, no text
// box, its track painted straight into a software image.
struct SliderFixture
{
    // Builds a slider with the given style and range and no text box, at the origin, so its pixel
    // positions match the image.
    SliderFixture (juce::Slider::SliderStyle style, double lo, double hi, int w, int h)
        : slider (style, juce::Slider::NoTextBox)
    {
        slider.setRange (lo, hi);
        slider.setBounds (0, 0, w, h);
    }

    // Paints only the track over black. The position arguments are 0, and the track is drawn from
    // the slider itself.
    juce::Image paintBackground (ZelLookAndFeel& laf)
    {
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        laf.drawLinearSliderBackground (g, 0, 0, slider.getWidth(), slider.getHeight(), 0.0f, 0.0f, 0.0f,
                                        slider.getSliderStyle(), slider);
        return image;
    }

    // The pixel coordinate of a value along the slider, to compare with the lit columns.
    float pos (double v) { return slider.getPositionOfValue (v); }

    juce::Slider slider;
};

// The centres of the runs of lit pixels along one row.
std::vector<float> litColumns (const juce::Image& image, int y)
{
    std::vector<float> centres;
    int start = -1;
    // Scanning one column past the image's width closes a run that touches the right edge. A run
    // over pixels 10 to 12 gives the centre (10 + 13 - 1) / 2 = 11.
    for (int x = 0; x <= image.getWidth(); ++x)
    {
        const bool lit = x < image.getWidth() && image.getPixelAt (x, y).getBrightness() > 0.2f;
        if (lit && start < 0)
            start = x;
        if (! lit && start >= 0)
        {
            centres.push_back ((float) (start + x - 1) / 2.0f);
            start = -1;
        }
    }
    return centres;
}
} // namespace

TEST_F (ZelLookAndFeelTest, HorizontalTicksSitAtMultiplesOfTenInsideTheRange)
{
    struct Case
    {
        double lo, hi;
        std::vector<double> ticks;
    };

    // Ticks fall at multiples of ten strictly inside the range, so -60 to 0 leaves out both ends,
    // and 1 to 9 has none.
    const Case cases[] = {
        { -60, 0, { -50, -40, -30, -20, -10 } },
        { -24, 24, { -20, -10, 0, 10, 20 } },
        { -65, 5, { -60, -50, -40, -30, -20, -10, 0 } },
        { -100, 24, { -90, -80, -70, -60, -50, -40, -30, -20, -10, 0, 10, 20 } },
        { 1, 9, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lo) + " .. " + juce::String (c.hi));
        SliderFixture f (juce::Slider::LinearHorizontal, c.lo, c.hi, 400, 20);
        const auto image = f.paintBackground (laf);

        // Expected lines: the outline's two ends and the ticks between them.
        std::vector<float> expected { f.pos (c.lo) };
        for (double t : c.ticks)
            expected.push_back (f.pos (t));
        expected.push_back (f.pos (c.hi));

        const auto lit = litColumns (image, 10);
        ASSERT_EQ (lit.size(), expected.size());
        for (size_t i = 0; i < lit.size(); ++i)
            EXPECT_NEAR (lit[i], expected[i], 1.0f) << "line " << i;

        // Ticks span the slider's height less 2 pixels at each end.
        if (c.ticks.empty())
            continue;
        // The first tick's column is checked at rows 0, 3, 16 and 19: only the inner rows are lit.
        const int tickX = (int) std::lround (f.pos (c.ticks.front()));
        EXPECT_LT (image.getPixelAt (tickX, 0).getBrightness(), 0.2f);
        EXPECT_GT (image.getPixelAt (tickX, 3).getBrightness(), 0.2f);
        EXPECT_GT (image.getPixelAt (tickX, 16).getBrightness(), 0.2f);
        EXPECT_LT (image.getPixelAt (tickX, 19).getBrightness(), 0.2f);
    }
}

TEST_F (ZelLookAndFeelTest, TickLoopEndsAndKeepsItsStepForHugeRanges)
{
    // Beyond 2^28 a float step of 10 no longer moves; (int) of a range end
    // beyond the int range is undefined. The range ends are floats here, as
    // the look-and-feel takes them.
    struct Case { double lo, hi; };
    // These cases go beyond 2^28, where a float step of 10 stops moving, up to ±1e30, far outside
    // the int range. The watchdog turns a tick loop that never ends into a test failure.
    const Case cases[] = { { 0.0, 3.0e8 }, { -3.0e8, -1.0e8 }, { 1.7e8, 170001008.0 },
                           { (double) -1.0e30f, (double) 1.0e30f } };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.lo) + " .. " + juce::String (c.hi);
        SCOPED_TRACE (name);
        SliderFixture f (juce::Slider::LinearHorizontal, c.lo, c.hi, 400, 20);

        juce::Image image;
        {
            zeltest::HangWatchdog watchdog (("the ticks of " + name).toStdString(), std::chrono::seconds (5));
            image = f.paintBackground (laf);
        }

        // The outline, drawn after the ticks, closes the track at both ends
        // (its one-pixel line lies just inside each end).
        auto litNear = [&] (float x)
        {
            const int column = (int) std::lround (x);
            return juce::jmax (image.getPixelAt (column - 1, 10).getBrightness(),
                               image.getPixelAt (column, 10).getBrightness()) > 0.2f;
        };
        EXPECT_TRUE (litNear (f.pos (c.lo)));
        EXPECT_TRUE (litNear (f.pos (c.hi)));
    }

    // A narrow range far out still gets a tick at every multiple of 10:
    // 170000010 to 170001000.
    SliderFixture f (juce::Slider::LinearHorizontal, 1.7e8, 170001008.0, 400, 20);
    const auto lit = litColumns (f.paintBackground (laf), 10);
    EXPECT_EQ (lit.size(), 100u + 2u) << "ticks and the two outline ends";
}

TEST_F (ZelLookAndFeelTest, MarksPaintFromThePreviousMarkToTheirValue)
{
    const juce::uint32 red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;

    // Mark 0 paints red from the range start to -30, and mark 1 paints green from -30 to -10. The
    // rest of the track stays black.
    SliderFixture f (juce::Slider::LinearHorizontal, -60, 0, 400, 20);
    laf.setMarkValue (&f.slider, 0, -30.0f);
    laf.setMarkColour (&f.slider, 0, red);
    laf.setMarkValue (&f.slider, 1, -10.0f);
    laf.setMarkColour (&f.slider, 1, green);
    laf.setMarkValue (&f.slider, 2, -20.0f);   // lies before mark 1: paints nothing
    laf.setMarkColour (&f.slider, 2, blue);

    auto colourAt = [&] (const juce::Image& image, double value, int y = 10)
    {
        return image.getPixelAt ((int) std::lround (f.pos (value)), y);
    };

    {
        const auto image = f.paintBackground (laf);
        for (double v : { -58.0, -45.0, -32.0 })
            EXPECT_TRUE (sameColour (colourAt (image, v), juce::Colour (red))) << v;
        for (double v : { -28.0, -25.0, -15.0, -12.0 })
            EXPECT_TRUE (sameColour (colourAt (image, v), juce::Colour (green))) << v;
        for (double v : { -8.0, -5.0, -2.0 })
            EXPECT_TRUE (sameColour (colourAt (image, v), juce::Colours::black)) << v;

        // Marks leave 2 pixels free at top and bottom (the outline sits there).
        EXPECT_TRUE (sameColour (colourAt (image, -45.0, 1), juce::Colours::black));
        EXPECT_TRUE (sameColour (colourAt (image, -45.0, 18), juce::Colours::black));
    }

    // A hidden mark stops the painting, even with visible marks after it.
    laf.setMarkVisible (&f.slider, 1, false);
    {
        const auto image = f.paintBackground (laf);
        EXPECT_TRUE (sameColour (colourAt (image, -45.0), juce::Colour (red)));
        EXPECT_TRUE (sameColour (colourAt (image, -15.0), juce::Colours::black));
    }

    laf.setMarkVisible (&f.slider, 0, false);
    {
        const auto image = f.paintBackground (laf);
        for (double v : { -45.0, -15.0, -5.0 })
            EXPECT_TRUE (sameColour (colourAt (image, v), juce::Colours::black)) << v;
    }
}

TEST_F (ZelLookAndFeelTest, LaterMarkBeforeAnEarlierOneAndVerticalMarks)
{
    {
        // Mark 0 keeps the default colour, white, and paints 0 to 1. Mark 1 at 0.5 lies before it
        // and paints nothing, so 0.75 stays white instead of green.
        SliderFixture f (juce::Slider::LinearHorizontal, 0, 2, 200, 20);
        laf.setMarkValue (&f.slider, 0, 1.0f);
        laf.setMarkValue (&f.slider, 1, 0.5f);
        laf.setMarkColour (&f.slider, 1, 0xff00ff00);
        const auto image = f.paintBackground (laf);

        EXPECT_TRUE (sameColour (image.getPixelAt ((int) f.pos (0.25), 10), juce::Colours::white));
        EXPECT_TRUE (sameColour (image.getPixelAt ((int) f.pos (0.75), 10), juce::Colours::white));
        EXPECT_TRUE (sameColour (image.getPixelAt ((int) f.pos (1.5), 10), juce::Colours::black));
    }

    // Vertical: the range start is at the bottom, marks paint upwards.
    {
        SliderFixture f (juce::Slider::LinearVertical, -60, 0, 20, 300);
        laf.setMarkValue (&f.slider, 0, -30.0f);
        laf.setMarkColour (&f.slider, 0, 0xffff0000);
        const auto image = f.paintBackground (laf);

        // Red runs from -60 at the bottom up to -30. Column 1 stays black because the marks leave
        // a margin at the sides, where the outline sits.
        EXPECT_TRUE (sameColour (image.getPixelAt (10, (int) f.pos (-45.0)), juce::Colours::red));
        EXPECT_TRUE (sameColour (image.getPixelAt (10, (int) f.pos (-15.0)), juce::Colours::black));
        EXPECT_TRUE (sameColour (image.getPixelAt (1, (int) f.pos (-45.0)), juce::Colours::black));
        // No ticks on vertical sliders: only the outline's two edges light up.
        EXPECT_TRUE (sameColour (image.getPixelAt (10, (int) f.pos (-10.0)), juce::Colours::black));
    }
}

TEST_F (ZelLookAndFeelTest, ThumbIsAThemedBoxWithACentreLine)
{
    SliderFixture f (juce::Slider::LinearHorizontal, -60, 0, 200, 20);
    auto image = blankImage (200, 20, juce::Colours::black);
    {
        juce::Graphics g (image);
        // The thumb is placed at x = 100 on a 200 by 20 track.
        laf.drawLinearSliderThumb (g, 0, 0, 200, 20, 100.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, f.slider);
    }

    const auto normal = themeColour (themeValue ("slider", "thumb_normal"));
    const auto fill = juce::Colours::black.overlaidWith (themeColour (themeValue ("slider", "thumb_background")));

    // The box is height / 2 = 10 wide, from 95 to 104. Its outline and the centre line at columns
    // 99 and 100 use thumb_normal, and the inside is thumb_background over black.
    EXPECT_TRUE (sameColour (image.getPixelAt (99, 10), normal));     // centre line
    EXPECT_TRUE (sameColour (image.getPixelAt (100, 10), normal));
    EXPECT_TRUE (sameColour (image.getPixelAt (97, 10), fill));       // box inside: 95 to 105
    EXPECT_TRUE (sameColour (image.getPixelAt (102, 10), fill));
    EXPECT_TRUE (sameColour (image.getPixelAt (95, 10), normal));     // its outline
    EXPECT_TRUE (sameColour (image.getPixelAt (104, 10), normal));
    EXPECT_TRUE (sameColour (image.getPixelAt (94, 10), juce::Colours::black)); // width is height / 2
    EXPECT_TRUE (sameColour (image.getPixelAt (105, 10), juce::Colours::black));
}

//==============================================================================
TEST_F (ZelLookAndFeelTest, MarkStoreKeepsOneRecordPerSliderAndIndex)
{
    // findMark returns null until a record exists. getMark creates a record (white, value 0,
    // visible) and returns a reference to the stored one, so writing through it changes the mark.
    // Each (slider, index) pair is a record of its own, which gives three records here.
    juce::Slider a, b;

    EXPECT_EQ (laf.findMark (&a, 0), nullptr);

    auto& first = laf.getMark (&a, 0);
    EXPECT_EQ (first.colour, 0xffffffffu);
    EXPECT_EQ (first.value, 0.0f);
    EXPECT_TRUE (first.visible);

    first.value = -12.0f;
    EXPECT_EQ (&laf.getMark (&a, 0), laf.findMark (&a, 0));
    EXPECT_EQ (laf.getMarkValue (&a, 0), -12.0f);

    laf.setMarkValue (&b, 0, 3.0f);
    laf.setMarkValue (&a, 1, 4.0f);
    EXPECT_EQ (laf.getNumMarks(), 3);
    EXPECT_EQ (laf.getMarkValue (&a, 0), -12.0f);
    EXPECT_EQ (laf.getMarkValue (&b, 0), 3.0f);
    EXPECT_EQ (laf.getMarkValue (&a, 1), 4.0f);
}

// A panel's sliders go, and a slider created later at the same address must
// not pick up their marks.
TEST_F (ZelLookAndFeelTest, MarksGoWithTheirSlider)
{
    // Deleting the slider removes all 40 of its marks by itself and leaves the other slider's
    // mark. A later lookup at the same address finds nothing, and removeMarks clears the
    // survivor's mark explicitly.
    auto doomed = std::make_unique<juce::Slider>();
    juce::Slider survivor;
    auto* address = doomed.get();

    for (int i = 0; i < 40; ++i)
        laf.setMarkValue (doomed.get(), i, -100.0f);
    laf.setMarkValue (&survivor, 0, -6.0f);
    EXPECT_EQ (laf.getNumMarks(), 41);

    doomed.reset();
    EXPECT_EQ (laf.getNumMarks(), 1);
    EXPECT_EQ (laf.findMark (address, 0), nullptr);
    EXPECT_EQ (laf.getMarkValue (&survivor, 0), -6.0f);

    laf.removeMarks (&survivor);
    EXPECT_EQ (laf.getNumMarks(), 0);
}

TEST_F (ZelLookAndFeelTest, SliderMayOutliveTheLookAndFeel)
{
    // The slider is declared outside the scope, so it is destroyed after the look-and-feel that
    // stored its mark. The test passes if that destruction runs without calling into the deleted
    // store.
    juce::Slider slider;
    {
        ZelLookAndFeel shortLived;
        shortLived.setMarkValue (&slider, 0, 1.0f);
    }
    // Deleting the slider now must not call back into the deleted store.
}
