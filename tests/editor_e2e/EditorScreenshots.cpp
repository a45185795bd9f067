// Pictures of the editor as a host shows it, at the default size, the
// theme's narrow, short and narrow-and-short sizes, with the longest field
// texts, and with the about card open. Each picture is checked for what the panel must show in it; it is
// also written out when ZEL_SCREENSHOT_DIR names a folder (as
// scripts/editor-screenshots does) for people to look at.
#include "E2eSupport.h"

using namespace e2e;

namespace
{
    // Where the embedded theme's layout puts things at each size (editor
    // coordinates): the centre of the gain-meter scale and the row of its
    // "-∞" label, the column of the threshold scale's +5 dB tick and the
    // threshold slider's middle row, the display frame and the band-controls
    // area at its bottom.
    struct Shot
    {
        const char* name;
        int w, h;
        juce::Point<int> minusInfinityLabel;
        int fiveDbTickX, thresholdRow;
        juce::Rectangle<int> frame, bandArea;
    };

    const Shot shots[] = {
        { "editor-default-720x480.png",      720, 480, { 105, 444 }, 602, 353, { 209, 64, 495, 400 }, { 209, 288, 495, 176 } },
        { "editor-narrow-600x480.png",       600, 480, { 95, 444 },  502, 385, { 189, 64, 395, 400 }, { 189, 344, 395, 120 } },
        { "editor-short-720x340.png",        720, 340, { 105, 304 }, 604, 245, { 209, 64, 495, 260 }, { 209, 204, 495, 120 } },
        { "editor-narrow-short-440x300.png", 440, 300, { 82, 264 },  367, 205, { 163, 64, 261, 220 }, { 163, 164, 261, 120 } },
    };

    int distance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }

    void checkPicture (const juce::Image& image, const Shot& s)
    {
        auto at = [&] (int x, int y) { return image.getPixelAt (x, y); };

        // The bottom label of the meter scale reads "-∞": the light ink of
        // the hyphen and the wide, low infinity sign spans at least 8 columns
        // (a hyphen and the 3-pixel box of a missing glyph span 5).
        int inkColumns = 0;
        for (int x = s.minusInfinityLabel.x - 12; x < s.minusInfinityLabel.x + 12; ++x)
            for (int y = s.minusInfinityLabel.y - 5; y <= s.minusInfinityLabel.y + 5; ++y)
                if (at (x, y).getRed() > 0x90)
                {
                    ++inkColumns;
                    break;
                }
        EXPECT_GE (inkColumns, 8) << "the -inf label";

        // The threshold scale shows over the band area: its +5 dB tick darkens
        // the fill beside it by alpha 0x30.
        const auto fill = at (s.fiveDbTickX + 4, s.thresholdRow);
        const auto tick = at (s.fiveDbTickX, s.thresholdRow);
        EXPECT_LE (distance (tick, fill.overlaidWith (juce::Colour (0x30000000))), 4)
            << "tick " << tick.toDisplayString (false) << " over " << fill.toDisplayString (false);

        // The frame's corners are rounded off in the panel's background.
        const auto& f = s.frame;
        const auto outside = at (f.getX() - 4, f.getY() + 4);
        for (const auto corner : { f.getTopLeft(), f.getTopRight().translated (-1, 0),
                                   f.getBottomLeft().translated (0, -1), f.getBottomRight().translated (-1, -1) })
            EXPECT_LE (distance (at (corner.x, corner.y), outside), 4) << "corner " << corner.toString();

        // The band area's top edge, right of the first band's widget, is one
        // light row over the fill.
        const auto& a = s.bandArea;
        const int x = a.getRight() - 4;
        EXPECT_GT (at (x, a.getY()).getBrightness(), 0.75f) << "edge row";
        EXPECT_LE (distance (at (x, a.getY() + 1), at (x, a.getY() + 6)), 4) << "fill under it";
    }
}

class EditorScreenshots : public ModuleFixture {};

TEST_F (EditorScreenshots, DefaultNarrowShortAndAbout)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("ZEL_SCREENSHOT_DIR", {});
    const juce::File folder (dir);

    openEditor();
    AudioThread audio (host.plugin(), 256);
    audio.setPeakDb (-9.0f);
    pump (1500);

    for (const auto& s : shots)
    {
        SCOPED_TRACE (s.name);
        const auto accepted = hostResize (s.w, s.h);
        ASSERT_EQ (accepted.getWidth(), s.w);
        ASSERT_EQ (accepted.getHeight(), s.h);
        pump (600);

        const auto picture = grabEditor();
        checkPicture (picture, s);

        if (dir.isNotEmpty())
            EXPECT_TRUE (savePng (picture, folder.getChildFile (s.name)));
    }

    // The longest field texts: minus infinity in the input field, the
    // threshold slider's lower end in its field, both whole.
    hostResize (720, 480);
    hostSetPlain (inputGain, -100.0f);
    hostSetPlain (band1Threshold, -80.0f);
    pump (600);
    {
        SCOPED_TRACE ("editor-minus-infinity-720x480.png");
        const auto picture = grabEditor();

        struct Field { const char* name; juce::Rectangle<int> box; };
        for (const auto& field : { Field { "input", { 26, 185, 60, 25 } }, Field { "threshold", { 624, 295, 60, 25 } } })
        {
            int left = field.box.getRight(), right = -1;
            for (int y = field.box.getY() + 2; y < field.box.getBottom() - 2; ++y)
                for (int x = field.box.getX() + 1; x < field.box.getRight() - 1; ++x)
                    if (picture.getPixelAt (x, y).getBlue() > 0x90)
                    {
                        left = juce::jmin (left, x);
                        right = juce::jmax (right, x);
                    }

            EXPECT_GE (right - left, 30) << field.name << " text drawn";
            EXPECT_GE (left, field.box.getX() + 4) << field.name;
            EXPECT_LE (right, field.box.getRight() - 5) << field.name << " not cut at the right";
        }

        if (dir.isNotEmpty())
            EXPECT_TRUE (savePng (picture, folder.getChildFile ("editor-minus-infinity-720x480.png")));
    }

    clickAt ({ 120, 24 });
    pump (300);

    if (dir.isNotEmpty())
        EXPECT_TRUE (savePng (grabEditor(), folder.getChildFile ("editor-about-720x480.png")));
}
