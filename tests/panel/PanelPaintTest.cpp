// What the main panel paints, pixel by pixel, at the default size and at the
// theme's narrow, short and narrow-and-short sizes: the dB scale between the
// gain meters, the ticks under the threshold slider, the band-controls area
// with its edge, the display frame's corners and the colours of the selected
// band. Geometry comes from the laid-out children, colours from the theme.
#include "PanelTestSupport.h"

#include "EmbeddedResource.h"
#include "ThemeStore.h"
#include "ValueSpinner.h"
#include "ZelLookAndFeel.h"

#include <set>

using namespace paneltest;

namespace
{
    // One editor size and the theme override block it is expected to select; the three smaller
    // sizes each name a narrow, short or narrow-and-short block.
    struct Size { int w, h; const char* variant; };
    const Size sizes[] = {
        { 720, 480, "" },
        { 600, 480, "narrow_overrides" },
        { 720, 340, "short_overrides" },
        { 440, 300, "narrow_short_overrides" },
    };

    juce::String describe (const Size& s) { return juce::String (s.w) + " x " + juce::String (s.h); }

    // The largest of the three channel differences, with alpha ignored: (10,20,30) against
    // (15,20,0) gives 30.
    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }

    // The closest any pixel of the box comes to the colour.
    int closestIn (const juce::Image& image, juce::Rectangle<int> box, juce::Colour colour)
    {
        // 255 is the largest possible distance, so an empty box returns 255 and fails any
        // tolerance below it.
        int best = 255;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                best = juce::jmin (best, channelDistance (image.getPixelAt (x, y), colour));
        return best;
    }

    ::testing::AssertionResult isColour (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        // The default tolerance of 2 allows rounding in blending; on failure both colours go into
        // the message.
        if (channelDistance (actual, expected) <= tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << actual.toDisplayString (false) << " instead of "
                                             << expected.toDisplayString (false);
    }
}

// Tests that read pixels from panel or editor images and compare them with theme colours and with
// the laid-out children's bounds.
class PanelPaint : public SoftwarePaintedEditorFixture
{
protected:
    // Finds the component by name anywhere under the editor; the bounds are relative to that
    // component's parent.
    juce::Rectangle<int> bounds (const char* name) { return child<juce::Component> (name).getBounds(); }

    // The band-controls area: the bottom of the display frame, below the spectrum.
    juce::Rectangle<int> bandArea()
    {
        const auto frame = bounds ("mDisplayFrame");
        const auto spectrum = bounds ("mSpectrumPanel");
        // Keeps the frame's left, right and bottom edges and moves only its top edge up or down to
        // the spectrum's bottom.
        return frame.withTop (spectrum.getBottom());
    }

    // No meter marks on the threshold slider, its thumb at the right end.
    void quietThresholdSlider()
    {
        // 24 dB puts the thumb at the slider's right end, so no thumb or meter mark lies over the
        // tick columns the tests read.
        hostSet ("Band1Threshold", 24.0f);
        processor->getActionBroadcaster()->sendActionMessage ("MonitoringOff");
        // sendActionMessage delivers asynchronously on the message thread, so the pump lets the
        // monitoring change and the parameter update arrive before painting.
        pump (100);
    }
};

TEST_F (PanelPaint, GainMeterScaleHasALabelAtEachSpacingAndTicksOnlyWhereTheyFit)
{
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (describe (size));
        resizeEditor (size.w, size.h);
        ASSERT_EQ (themeVariant, size.variant);

        // Only the panel's own paint, so the slider children do not cover the scale drawn between
        // them.
        const auto image = paintPanelOnly();
        auto& input = child<juce::Slider> ("mInputGainSlider");
        const auto I = input.getBounds();
        const auto O = bounds ("mOutputGainSlider");
        const float left = (float) I.getRight(), right = (float) O.getX();
        const float centre = (left + right) / 2.0f;
        // Tick length from the gap between the two sliders: a 38-pixel gap gives 19 - 18 = 1, a
        // 37-pixel gap gives 0.5, which truncates to 0, so no ticks.
        const int tick = (int) ((right - left) * 0.5f - 18.0f);
        const int step = (int) themeNumber (themeValue ("meter_db_spacing"));
        EXPECT_EQ (step, size.h < 400 ? 20 : 10) << "the short sizes space their labels wider";

        const auto border = themeColour (themeValue ("border_color"));
        const auto background = themeColour (themeValue ("background_color"));
        const auto labelColour = themeColour (themeValue ("labels", "color"));
        // The row of a dB value: the top of the higher slider plus the value's position inside the
        // input slider, rounded to the nearest pixel.
        auto rowOf = [&] (double v) { return (int) ((float) juce::jmin (I.getY(), O.getY()) + input.getPositionOfValue (v) + 0.5f); };
        // The first tick pixel, 6 pixels inside the input slider's right edge after rounding.
        const int leftTick = (int) (left + 6.5f);

        for (int v = -100; v <= 20; v += 10)
        {
            SCOPED_TRACE (v);
            const int y = rowOf (v);
            // With a step of 20, -100, -80 … 20 are labelled and -90, -70 … 10 are not; with 10,
            // every value from -100 to 20 is.
            const bool labelled = (v + 100) % step == 0;

            if (labelled)
            {
                // Anti-aliased text rarely hits the exact colour, so the best pixel in a 20 x 11
                // box around the centre only has to come within 40.
                EXPECT_LE (closestIn (image, { (int) centre - 10, y - 5, 20, 11 }, labelColour), 40) << "label";
            }

            if (tick >= 1 && labelled)
            {
                EXPECT_TRUE (isColour (image.getPixelAt (leftTick, y), border)) << "left tick";
                // The right tick ends 6 pixels inside the output slider, so its first pixel lies
                // tick pixels (tick + 2 at 0 dB) further left.
                EXPECT_TRUE (isColour (image.getPixelAt ((int) (right - 6.5f - (float) (v == 0 ? tick + 2 : tick)), y), border))
                    << "right tick";
                // Only the 0 dB tick is two rows thick (and two pixels longer).
                EXPECT_EQ (isColour (image.getPixelAt (leftTick, y + 1), border, 2), v == 0) << "second row";
                // The first pixel past a normal tick's end is border colour only at 0 dB, whose
                // tick is two pixels longer.
                EXPECT_EQ (isColour (image.getPixelAt (leftTick + tick + 1, y), border, 2), v == 0) << "longer";
            }
            else
            {
                // Unlabelled values, and every value when the gap is too narrow, leave the left
                // tick position in the background colour.
                EXPECT_TRUE (isColour (image.getPixelAt (leftTick, y), background)) << "no tick";
            }
        }
    }
}

TEST_F (PanelPaint, NoGainMeterTicksWhereTheGapIsThirtySevenPixelsOrLess)
{
    // The embedded theme with wider gain sliders at 440 x 300, which narrows
    // the gap between them: 42, 38, 36, 34 and 30 pixels.
    int size = 0;
    // The theme is read from the embedded config.json, so the only change from the shipped theme
    // is the overridden slider width.
    const char* data = findEmbeddedResource ("config.json", size);
    ASSERT_NE (data, nullptr);
    auto theme = juce::JSON::parse (juce::String::fromUTF8 (data, size));
    // getDynamicObject returns the object held inside theme itself, so setting a property here
    // changes what JSON::toString(theme) writes.
    auto* overrides = theme.getProperty ("narrow_short_overrides", {}).getDynamicObject();
    ASSERT_NE (overrides, nullptr);
    resizeEditor (440, 300);

    // Records whether each width gives a gap at or under the limit, so the final check proves both
    // outcomes were tried.
    std::set<bool> seen;
    for (const int width : { 30, 32, 33, 34, 36 })
    {
        overrides->setProperty ("gain_meter_width", width);
        loadThemeText (juce::JSON::toString (theme).toStdString());
        // The editor's size does not change between widths, so the panel's layout is rerun
        // directly to apply the new slider width.
        panel().resized();

        const auto I = bounds ("mInputGainSlider");
        const auto O = bounds ("mOutputGainSlider");
        const int gap = O.getX() - I.getRight();
        SCOPED_TRACE ("gap " + juce::String (gap));
        seen.insert (gap <= 37);

        const auto image = paintPanelOnly();
        const auto border = themeColour (themeValue ("border_color"));
        auto& input = child<juce::Slider> ("mInputGainSlider");

        // The 0 dB tick is two pixels longer than the others: it too is left out.
        for (const double v : { -40.0, 0.0 })
        {
            // The same row formula as in the scale test, for a normal tick (-40) and the longer 0
            // dB tick.
            const int y = (int) ((float) juce::jmin (I.getY(), O.getY()) + input.getPositionOfValue (v) + 0.5f);
            int tickPixels = 0;
            // Counts every border-coloured pixel across the whole gap on that row, so any tick at
            // either slider is caught.
            for (int x = I.getRight(); x < O.getX(); ++x)
                tickPixels += isColour (image.getPixelAt (x, y), border) ? 1 : 0;

            if (gap <= 37)
                EXPECT_EQ (tickPixels, 0) << v << " dB";
            else
                EXPECT_GE (tickPixels, 2) << v << " dB";
        }
    }

    // The test only proves the limit if at least one width falls on each side of 37 pixels.
    EXPECT_EQ (seen.size(), 2u) << "gaps on both sides of the limit";
    loadTheme();
}

TEST_F (PanelPaint, ThresholdTicksShowOverTheBandAreaInTheirShades)
{
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (describe (size));
        resizeEditor (size.w, size.h);
        quietThresholdSlider();

        const auto image = paintPanelOnly();
        auto& slider = child<juce::Slider> ("mThresholdSlider");
        const auto T = slider.getBounds();
        // Ticks are centred vertically on the slider's middle row.
        const int cy = T.getY() + T.getHeight() / 2;
        // The column of a threshold value, rounded to the nearest pixel from the slider's left
        // edge.
        auto x = [&] (int v) { return (int) ((float) T.getX() + slider.getPositionOfValue (v) + 0.5f); };

        const auto fill = themeColour (bandThemeValue (0, "selection_widget"));
        // Ticks are the first band's fill under a black overlay, a light shade for most ticks and
        // a heavier one for 0 dB.
        const auto light = fill.overlaidWith (juce::Colour (0x30000000));
        const auto dark = fill.overlaidWith (juce::Colour (0x60000000));

        for (int v = -70; v <= 20; v += 10)
        {
            SCOPED_TRACE (v);
            // 0 dB is the only major tick drawn in the dark shade.
            const auto shade = v == 0 ? dark : light;
            for (int column : { x (v), x (v) + 1 })
            {
                // Major ticks are 30 rows tall, from cy - 15 to cy + 14, and two columns wide.
                EXPECT_TRUE (isColour (image.getPixelAt (column, cy - 15), shade)) << "top of a major tick";
                EXPECT_TRUE (isColour (image.getPixelAt (column, cy + 14), shade)) << "bottom of a major tick";
            }
            // One row below and one column beyond the tick must show plain fill, which pins its
            // exact size.
            EXPECT_TRUE (isColour (image.getPixelAt (x (v), cy + 15), fill)) << "30 rows";
            EXPECT_TRUE (isColour (image.getPixelAt (x (v) + 2, cy), fill)) << "2 columns";
        }

        for (int v = -75; v <= 15; v += 10)
        {
            SCOPED_TRACE (v);
            // Minor ticks, midway between the major ones, run 20 rows from cy - 10 to cy + 9 in a
            // single column.
            EXPECT_TRUE (isColour (image.getPixelAt (x (v), cy - 10), light)) << "top of a minor tick";
            EXPECT_TRUE (isColour (image.getPixelAt (x (v), cy + 9), light)) << "bottom of a minor tick";
            EXPECT_TRUE (isColour (image.getPixelAt (x (v), cy - 11), fill)) << "20 rows";
            EXPECT_TRUE (isColour (image.getPixelAt (x (v) + 1, cy), fill)) << "1 column";
        }

        // The whole editor: the slider paints over the ticks, the ticks still
        // show between the slider's own lines.
        const auto whole = paintEditor();
        // The thumb sits at 24, the value set by quietThresholdSlider, so its centre is found from
        // the same position mapping.
        const auto thumbCentre = juce::Point<int> (T.getX() + (int) slider.getPositionOfValue (24.0), cy);
        EXPECT_TRUE (isColour (whole.getPixelAt (thumbCentre.x, thumbCentre.y),
                               themeColour (themeValue ("slider", "thumb_normal")), 12)) << "thumb on top";
        // -45 is a minor tick away from the thumb; it must still show through the slider's own
        // painting.
        EXPECT_TRUE (isColour (whole.getPixelAt (x (-45), cy), light)) << "a minor tick under the slider";
    }
}

// Checks one edge row at the top of the band area, broken under the selection widget, with the
// band's fill below it.
TEST_F (PanelPaint, BandAreaIsFilledWithAOneRowEdgeOpenUnderTheWidget)
{
    // The second band, so the edge runs on both sides of the widget.
    panel().actionListenerCallback ("SelectBand1");

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (describe (size));
        resizeEditor (size.w, size.h);

        const auto image = paintPanelOnly();
        const auto area = bandArea();
        const auto widget = bounds ("mBandSelectionWidget");
        const auto fill = themeColour (bandThemeValue (1, "selection_widget"));
        const auto edge = themeColour (themeValue ("border_color"));
        const auto background = themeColour (themeValue ("background_color"));

        // The widget must lie strictly inside the area so that edge columns exist on both of its
        // sides.
        ASSERT_GT (widget.getX(), area.getX());
        ASSERT_LT (widget.getRight(), area.getRight());
        EXPECT_EQ (widget.getBottom(), area.getY()) << "the widget's base sits on the area's top edge";

        // Samples the edge row near each end of the area and just outside each side of the widget.
        for (const int x : { area.getX() + 3, widget.getX() - 1, widget.getRight(), area.getRight() - 4 })
        {
            SCOPED_TRACE (x);
            EXPECT_TRUE (isColour (image.getPixelAt (x, area.getY()), edge)) << "edge row at full strength";
            EXPECT_TRUE (isColour (image.getPixelAt (x, area.getY() - 1), background)) << "nothing above it";
            EXPECT_TRUE (isColour (image.getPixelAt (x, area.getY() + 1), fill)) << "fill below it";
        }

        // Under the widget the edge row takes the fill, joining the widget to the area.
        for (const int x : { widget.getX(), widget.getCentreX(), widget.getRight() - 1 })
            EXPECT_TRUE (isColour (image.getPixelAt (x, area.getY()), fill)) << "open under the widget at " << x;

        // Points near the bottom and right sides, inside any rounding, show the fill, so the edge
        // runs only along the top.
        EXPECT_TRUE (isColour (image.getPixelAt (area.getX() + 2, area.getBottom() - 3), fill));
        EXPECT_TRUE (isColour (image.getPixelAt (area.getRight() - 3, area.getCentreY()), fill));
    }
}

TEST_F (PanelPaint, DisplayFrameHasRoundedCornersInTheBackgroundColour)
{
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (describe (size));
        resizeEditor (size.w, size.h);

        // The whole editor is painted, since the frame's corners and line are drawn over its
        // children.
        const auto image = paintEditor();
        const auto frame = bounds ("mDisplayFrame");
        const auto background = themeColour (themeValue ("background_color"));
        const auto border = themeColour (themeValue ("border_color"));
        const int r = (int) themeNumber (themeValue ("border_rounding"));
        const auto area = bandArea();
        const auto fill = themeColour (bandThemeValue (0, "selection_widget"));

        // The corners themselves are background; the band area and the black
        // display (no OpenGL here) lie square beneath.
        for (const auto corner : { frame.getTopLeft(), frame.getTopRight().translated (-1, 0),
                                   frame.getBottomLeft().translated (0, -1), frame.getBottomRight().translated (-1, -1) })
            EXPECT_TRUE (isColour (image.getPixelAt (corner.x, corner.y), background)) << corner.toString();

        // Along the straight edges the frame's line lightens what lies beneath
        // towards the border colour.
        auto lightened = [&] (juce::Point<int> p, juce::Colour beneath)
        {
            const auto c = image.getPixelAt (p.x, p.y);
            // A pixel counts as lightened when it differs from what lies beneath by at least 80
            // and is closer to the border colour than that colour is.
            return channelDistance (c, beneath) >= 80 && channelDistance (c, border) < channelDistance (beneath, border);
        };
        EXPECT_TRUE (lightened ({ frame.getCentreX(), frame.getY() }, juce::Colours::black)) << "top edge";
        // Two rounding radii down the left side is below the curve, on the straight part of the
        // edge.
        EXPECT_TRUE (lightened ({ frame.getX(), frame.getY() + 2 * r }, juce::Colours::black)) << "left edge";
        EXPECT_TRUE (lightened ({ frame.getCentreX(), frame.getBottom() - 1 }, fill)) << "bottom edge";

        // Just inside the rounding the display and the band area show.
        EXPECT_TRUE (isColour (image.getPixelAt (frame.getX() + r, frame.getY() + r), juce::Colours::black));
        // One pixel inside the rounding on each axis, away from the frame's line, so the plain
        // display or band fill shows.
        EXPECT_TRUE (isColour (image.getPixelAt (frame.getRight() - r - 1, frame.getBottom() - r - 1), fill));
        EXPECT_TRUE (isColour (image.getPixelAt (area.getX() + r, area.getBottom() - r - 1), fill));
    }
}

TEST_F (PanelPaint, SelectingABandRecoloursTheAreaTheWidgetTheThresholdAndTheSpinners)
{
    resizeEditor (720, 480);
    quietThresholdSlider();

    for (const int band : { 2, 0, 3 })
    {
        SCOPED_TRACE (band);
        // The selection arrives as an action message and the pump lets the recolouring finish
        // before the checks.
        panel().actionListenerCallback ("SelectBand" + juce::String (band));
        pump (20);

        const auto fill = themeColour (bandThemeValue (band, "selection_widget"));
        const auto meter = themeColour (bandThemeValue (band, "meter"));
        const auto image = paintEditor();
        const auto area = bandArea();
        const auto widget = bounds ("mBandSelectionWidget");
        const auto field = bounds ("mThresholdEditor");

        EXPECT_TRUE (isColour (image.getPixelAt (area.getX() + 3, area.getCentreY()), fill)) << "area";
        EXPECT_TRUE (isColour (image.getPixelAt (widget.getCentreX(), widget.getBottom() - 3), fill)) << "widget";
        // The threshold field shows the band's fill overlaid with its meter colour; blending
        // allows a tolerance of 3.
        EXPECT_TRUE (isColour (image.getPixelAt (field.getX() + 2, field.getY() + 2), fill.overlaidWith (meter), 3))
            << "threshold field";

        auto& spinner = child<juce::TextEditor> ("mRatioSpinner");
        EXPECT_EQ (spinner.findColour (juce::TextEditor::backgroundColourId), themeColour (bandThemeValue (band, "spinners")));
        // Only the band's own spinners take the band's colour; the wet mix spinner keeps the
        // theme's general spinner colour.
        EXPECT_EQ (child<juce::TextEditor> ("mWetMixSpinner").findColour (juce::TextEditor::backgroundColourId),
                   themeColour (themeValue ("spinners", "background_color"))) << "the effect amount keeps its own";

        juce::SharedResourcePointer<ZelLookAndFeel> laf;
        auto* slider = &child<juce::Slider> ("mThresholdSlider");
        // Mark 0 of the threshold slider takes the band's meter colour and mark 1 takes the band's
        // meter_reduced colour.
        EXPECT_EQ (laf->getMark (slider, 0).colour, meter.getARGB());
        EXPECT_EQ (laf->getMark (slider, 1).colour, themeColour (bandThemeValue (band, "meter_reduced")).getARGB());

        // The widget sits midway between the selected band's edges.
        const auto spectrum = bounds ("mSpectrumPanel");
        auto edgeOf = [&] (int crossover)
        {
            const float hz = processor->getCrossover (crossover);
            // Two nested square roots turn a crossover frequency into a fraction of the spectrum's
            // width; at 10 Hz the inner root is 5000, so the fraction and the offset are 0.
            const float u = std::sqrt ((std::sqrt (2.5e7f - (10.0f - hz) * 59960.0f) - 5000.0f) / 29980.0f);
            return (int) (u * (float) spectrum.getWidth());
        };
        // The first band starts at the spectrum's left edge and the last ends at its right; the
        // others lie between crossovers band - 1 and band.
        const int bandLeft = spectrum.getX() + (band > 0 ? edgeOf (band - 1) : 0);
        const int bandRight = band < 3 ? spectrum.getX() + edgeOf (band) : spectrum.getRight();
        // Integer halving and truncation in edgeOf allow a one-pixel difference.
        EXPECT_NEAR (widget.getCentreX(), (bandLeft + bandRight) / 2, 1);
    }
}

TEST_F (PanelPaint, FieldAndSpinnerTextsAreWholeAndClearOfTheChevrons)
{
    // The longest texts each field shows.
    auto& pm = static_cast<ZelParamManager&> (*processor);
    pm.setInputGain (-99.9f);
    pm.setOutputGain (-88.8f);
    pm.setBandThreshold (0, -80.0f);
    pm.setBandRatio (0, 20.0f);
    pm.setBandGain (0, -24.0f);
    pm.setBandAttack (0, 999.9f);
    pm.setBandRelease (0, 888.8f);
    pm.setWetMix (100.0f);
    pump (100);

    // The ink of a text: what painting it in white adds to painting it clear.
    auto inkOf = [this] (juce::TextEditor& field)
    {
        // Text is painted white and then clear, so the changed pixels are the text's ink and
        // nothing else; the original colour is restored afterwards.
        const auto colour = field.findColour (juce::TextEditor::textColourId);
        field.applyColourToAllText (juce::Colours::white, true);
        const auto with = paintEditor();
        field.applyColourToAllText (juce::Colours::transparentBlack, true);
        const auto without = paintEditor();
        field.applyColourToAllText (colour, true);

        juce::Rectangle<int> ink;
        // Searches 4 pixels beyond the box to catch ink that spills outside it, clamped to the
        // image.
        const auto area = field.getBoundsInParent().expanded (4);
        for (int y = juce::jmax (0, area.getY()); y < juce::jmin (with.getHeight(), area.getBottom()); ++y)
            for (int x = juce::jmax (0, area.getX()); x < juce::jmin (with.getWidth(), area.getRight()); ++x)
                if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (describe (size));
        resizeEditor (size.w, size.h);

        for (auto* name : { "mInputGainEditor", "mOutputGainEditor", "mThresholdEditor" })
        {
            auto& field = child<juce::TextEditor> (name);
            SCOPED_TRACE (field.getText());
            const auto box = field.getBounds();
            const auto ink = inkOf (field);
            ASSERT_FALSE (ink.isEmpty()) << name;
            // JUCE clips the text 3 pixels inside the right edge; a text
            // that fits ends well before it.
            EXPECT_LE (ink.getRight(), box.getRight() - 5) << name << " cut at the right";
            EXPECT_GE (ink.getX(), box.getX() + 4) << name;
            EXPECT_NEAR (ink.getCentreX(), box.getCentreX(), 3) << name << " centred";
        }

        for (auto* name : { "mRatioSpinner", "mGainSpinner", "mAttackSpinner", "mReleaseSpinner", "mWetMixSpinner" })
        {
            auto& spinner = child<juce::TextEditor> (name);
            SCOPED_TRACE (spinner.getText());
            const auto box = spinner.getBounds();
            const auto ink = inkOf (spinner);
            ASSERT_FALSE (ink.isEmpty()) << name;
            // Ink must keep CHEVRON_CLEARANCE rows free at the top and bottom of the spinner,
            // where the chevrons sit.
            EXPECT_GE (ink.getY() - box.getY(), ValueSpinner::CHEVRON_CLEARANCE) << name << " clear of the top chevron";
            EXPECT_LE (ink.getBottom() - box.getY(), box.getHeight() - ValueSpinner::CHEVRON_CLEARANCE)
                << name << " clear of the bottom chevron";
            EXPECT_GE (ink.getX(), box.getX() + 2) << name;
            EXPECT_LE (ink.getRight(), box.getRight() - 2) << name;
        }
    }
}
