/*
 * Checks the crossover handle's layout, placement, label text, painting and mouse grabbing, mostly
 * through tables of cases traced one by one. The fixture clears the process-wide theme variant and
 * reloads the theme before each test, so sizes and colours come from the base theme whatever an
 * earlier test selected. Layout is driven by setSize or setBounds, and painting goes into software
 * images through paint or paintEntireComponent. Presses are fed through a real window's peer, so
 * the last test opens that window before checking grabs.
 */
#include "CrossoverDragger.h"
#include "EditorTestSupport.h"
#include "ThemeStore.h"

namespace
{
class CrossoverDraggerTest : public ::testing::Test
{
protected:
    // The variant is cleared before loadTheme because loading keeps whatever variant is set
    // (ThemeStoreTest checks this), so a narrow or short override left behind would change the
    // numbers expected here.
    void SetUp() override
    {
        themeVariant.clear();
        loadTheme();
    }
};
} // namespace

TEST_F (CrossoverDraggerTest, LayoutFollowsTheHeight)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> handle, label;
    };

    // The handle is a fixed 20 x 40 box at y = h - 70, and the label sits 12 pixels lower at x 28,
    // as wide as the rest of the 80 and 16 high. For h 248 the handle is at 178 and the label at
    // 190. At h 40 both go negative rather than clamping. At w 20 the label collapses to zero
    // width at the component's right edge, x 20.
    const Case cases[] = {
        { 80, 248, { 0, 178, 20, 40 }, { 28, 190, 52, 16 } },
        { 80, 300, { 0, 225, 20, 40 }, { 28, 237, 52, 16 } },
        { 80, 100, { 0, 30, 20, 40 }, { 28, 42, 52, 16 } },     // h - 70, not 3/4 of h
        { 80, 40, { 0, -30, 20, 40 }, { 28, -18, 52, 16 } },
        { 20, 300, { 0, 225, 20, 40 }, { 20, 237, 0, 16 } },    // no room for the label
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        CrossoverDragger dragger;
        // Before any setSize the label box is empty; NoLabelBeforeTheFirstLayout relies on this
        // when it expects nothing drawn right of the box.
        EXPECT_TRUE (dragger.getLabelBox().isEmpty());

        // Laid out twice: the label box must not drift with its own width.
        dragger.setSize (c.w, c.h);
        // The one-pixel detour makes the last setSize a real change, so layout runs again from an
        // already laid-out state; JUCE skips resizing when the bounds are unchanged, so repeating
        // the same size alone would test nothing.
        dragger.setSize (c.w, c.h + 1);
        dragger.setSize (c.w, c.h);
        EXPECT_EQ (dragger.getHandleBox(), c.handle);
        EXPECT_EQ (dragger.getLabelBox(), c.label);
    }
}

TEST_F (CrossoverDraggerTest, CentreXPutsTheLineThere)
{
    juce::Component parent;
    CrossoverDragger dragger;
    parent.addAndMakeVisible (dragger);
    dragger.setBounds (0, 5, 80, 248);

    // setCentreX places the component's x at the given centre minus 10, half the handle's width,
    // and keeps y, width and height. Negative results are kept as they are: -3 gives x -13.
    for (int x : { 10, 0, 237, -3 })
    {
        dragger.setCentreX (x);
        EXPECT_EQ (dragger.getBounds(), juce::Rectangle<int> (x - 10, 5, 80, 248)) << x;
    }
}

TEST_F (CrossoverDraggerTest, LabelShowsWholeHertz)
{
    struct Case
    {
        float hz;
        const char* text;
    };

    // Hertz are truncated toward zero, not rounded: 1000.9 gives 1000, 19999.7 gives 19999 and 0.5
    // gives 0. A value beyond int range saturates at 2147483647 instead of wrapping.
    const Case cases[] = { { 1000.0f, "1000 Hz" }, { 1000.9f, "1000 Hz" }, { 19999.7f, "19999 Hz" },
                           { 10.0f, "10 Hz" }, { 0.5f, "0 Hz" }, { 3.0e10f, "2147483647 Hz" } };

    for (const auto& c : cases)
        EXPECT_EQ (CrossoverDragger::labelText (c.hz), c.text) << c.hz;
}

TEST_F (CrossoverDraggerTest, PaintsLineBoxAndLabel)
{
    CrossoverDragger dragger;
    dragger.applyTheme();
    dragger.setSize (80, 248);
    dragger.setFrequency (1234.0f);

    // The image is cleared and then filled black, so any pixel the dragger leaves alone reads
    // exactly black.
    juce::Image image (juce::Image::ARGB, 80, 248, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        dragger.paint (g);
    }

    const auto colour = themeColour (themeValue ("crossovers", "color"));
    // The box background is blended over the black fill, so the expected colour is that overlay.
    // Only red and blue are compared, within 1, to allow for rounding in the blend.
    const auto fill = juce::Colours::black.overlaidWith (themeColour (themeValue ("crossovers", "background")));

    EXPECT_EQ (image.getPixelAt (10, 5), colour);                        // the line, above the box
    EXPECT_EQ (image.getPixelAt (10, 240), colour);                      // and below it
    // The line is exactly one pixel wide at x 10, the handle's centre: its neighbours at x 9 and
    // 11 stay black.
    EXPECT_EQ (image.getPixelAt (9, 5), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (11, 5), juce::Colours::black);
    const auto inBox = image.getPixelAt (5, 195);                        // the box
    EXPECT_NEAR (inBox.getRed(), fill.getRed(), 1);
    EXPECT_NEAR (inBox.getBlue(), fill.getBlue(), 1);
    // x 0 at y 195 lies on the box's left edge, which is drawn in the line colour.
    EXPECT_EQ (image.getPixelAt (0, 195), colour);                       // its outline

    // This counts bright pixels in the label box, laid out at (28, 190, 52, 16) for this size.
    // More than 20 means text was drawn there, without depending on the glyphs' exact shapes.
    int lit = 0;
    for (int y = 190; y < 206; ++y)
        for (int x = 28; x < 80; ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lit, 20) << "label text drawn";
}

TEST_F (CrossoverDraggerTest, LabelNearThePanelsRightEdgeFitsWhatShows)
{
    // A handle 60 pixels from the panel's right edge: 32 pixels of its label
    // box show, too few for "10000 Hz" at the theme's size.
    juce::Component panel;
    // With the panel 300 wide and the dragger at 240..320, the label box at x 268..320 is cut at
    // 300 by the parent.
    panel.setSize (300, 248);
    CrossoverDragger dragger;
    dragger.applyTheme();
    panel.addAndMakeVisible (dragger);
    dragger.setBounds (240, 0, 80, 248);
    dragger.setFrequency (10000.0f);

    juce::Image image (juce::Image::ARGB, 300, 248, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        panel.paintEntireComponent (g, true);
    }

    // The scan starts at x 262, left of the label box, so that text spilling left of 268 would be
    // caught. It records the leftmost and rightmost columns brighter than 0.3.
    int left = 300, right = -1;
    for (int y = 185; y < 210; ++y)
        for (int x = 262; x < 300; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    ASSERT_GE (right, 0) << "label drawn";
    EXPECT_GE (left, 268) << "from the label box";
    EXPECT_LE (right, 298) << "ends inside the panel, not cut at its edge";
    EXPECT_GE (right - left, 20) << "the whole text, narrowed";
}

TEST_F (CrossoverDraggerTest, NoLabelBeforeTheFirstLayout)
{
    CrossoverDragger dragger;
    dragger.applyTheme();

    // The image is not filled: it starts fully transparent, so any pixel drawn right of x 22 would
    // show a non-zero alpha.
    juce::Image image (juce::Image::ARGB, 80, 248, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        dragger.paint (g);
    }

    // Right of the grab box (at the top until laid out).
    for (int y = 0; y < 248; ++y)
        for (int x = 22; x < 80; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

// Presses go through the window's peer as X delivers them.
TEST_F (CrossoverDraggerTest, GrabBoxTakesPressesInsideItsEdges)
{
    editortest::TestWindow window (300, 300);
    CrossoverDragger dragger;
    dragger.setBounds (50, 0, 80, 248);     // grab box at (50, 178) in the window, 20 x 40
    window.addAndMakeVisible (dragger);
    ASSERT_TRUE (window.open());

    struct Case
    {
        float x, y;
        bool grabs;
    };

    // The box's edges are half-open. x 0 and y 178 grab, and 19.9 and 217.9, just inside, also
    // grab. x 20 and y 218 do not, and neither does the line above the box at (10, 20).
    const Case cases[] = {
        { 0.0f, 178.0f, true }, { 19.9f, 178.0f, true }, { 10.0f, 217.9f, true },
        { 20.0f, 178.0f, false }, { 5.0f, 218.0f, false }, { 5.0f, 177.9f, false }, { 10.0f, 20.0f, false },
        { 60.0f, 185.0f, false },   // on the label
    };

    for (const auto& c : cases)
    {
        const juce::Point<float> p (50.0f + c.x, c.y);
        // A move with a 500 ms gap comes first, so this press cannot count as the second click of
        // the previous case's press. It also puts the pointer in place before the button goes
        // down.
        window.mouse (p, false, 500);
        window.mouse (p, true);
        EXPECT_EQ (dragger.isGrabbed(), c.grabs) << c.x << "," << c.y;
        window.mouse (p, false);
        // The check runs after every case, including those that never grabbed, so a release must
        // always leave the handle ungrabbed.
        EXPECT_FALSE (dragger.isGrabbed()) << "released at " << c.x << "," << c.y;
    }

    // A double-click in the box grabs as well. JUCE reports it after the
    // release, so the handle stays grabbed until the panel, having reset the
    // crossover, calls mouseUp.
    for (const auto& [p, grabs] : { std::pair { juce::Point<float> (60.0f, 190.0f), true },
                                    std::pair { juce::Point<float> (60.0f, 100.0f), false } })
    {
        // The 500 ms gap keeps this pair apart from the last click of the loop above. The 50 ms
        // gap before the second press is what makes that press a double-click. (60, 100) lies on
        // the line above the box, so it must not grab.
        window.mouse (p, false, 500);
        window.mouse (p, true);
        window.mouse (p, false);
        window.mouse (p, true, 50);
        window.mouse (p, false);
        EXPECT_EQ (dragger.isGrabbed(), grabs) << p.toString();
    }
}
