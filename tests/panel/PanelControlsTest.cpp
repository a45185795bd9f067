// The controls of the main panel: band selection, spinners, text fields and
// host changes, driven through the window with mouse and keys.
#include "PanelTestSupport.h"

#include "ValueSpinner.h"
#include "../common/ScopedProcessLocale.h"

#include <cmath>

using namespace paneltest;

class PanelControls : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (HasFatalFailure())
            return;

        // Keys go to the focused component of the focused window.
        editor->getPeer()->grabFocus();
        ASSERT_TRUE (pumpUntil ([this] { return editor->getPeer()->isFocused(); }));
    }

    // Clicks the field, replaces its text by typing, and ends with the key.
    void typeInto (const char* fieldName, const juce::String& text, const juce::KeyPress& endKey)
    {
        auto& field = child<juce::TextEditor> (fieldName);
        clickCentre (field);
        ASSERT_TRUE (pumpUntil ([&field] { return field.hasKeyboardFocus (false); }));
        // The panel puts the bare number in when it hears of the focus.
        ASSERT_TRUE (pumpUntil ([&field] { return ! field.getText().endsWith ("dB"); }));
        field.selectAll();
        typeText (field, text);
        pressKey (field, endKey);
        pumpUntil ([&field] { return ! field.hasKeyboardFocus (false); });
    }

    // x in the spectrum panel of a frequency, by the display's mapping.
    static float xOfFrequency (float hz, float width)
    {
        return width * std::sqrt ((std::sqrt (2.5e7f - (10.0f - hz) * 59960.0f) - 5000.0f) / 29980.0f);
    }
};

TEST_F (PanelControls, ClickingABandShowsThatBandsValues)
{
    hostSet ("Crossover1", 200.0f);
    hostSet ("Crossover2", 2000.0f);
    hostSet ("Crossover3", 10000.0f);
    hostSet ("Band3Threshold", -40.0f);
    hostSet ("Band3Ratio", 7.0f);
    hostSet ("Band3Gain", 5.0f);
    hostSet ("Band3Attack", 25.0f);
    hostSet ("Band3Release", 300.0f);
    hostSet ("Band2Ratio", 3.0f);
    pump (100);

    auto& spectrum = child<juce::Component> ("mSpectrumPanel");
    const juce::Point<float> band3 (xOfFrequency (5000.0f, (float) spectrum.getWidth()), 100.0f);
    mouseMove (spectrum, band3);
    mouseDown (spectrum, band3);
    mouseUp (spectrum, band3);

    ASSERT_TRUE (pumpUntil ([this] { return panel().getSelectedBand() == 2; }));
    pump (50);

    EXPECT_EQ (child<juce::TextEditor> ("mThresholdEditor").getText(), "-40.0dB");
    EXPECT_EQ (child<ValueSpinner> ("mRatioSpinner").getText(), "7.0:1");
    EXPECT_EQ (child<ValueSpinner> ("mGainSpinner").getText(), "5.0dB");
    EXPECT_EQ (child<ValueSpinner> ("mAttackSpinner").getText(), "25.0ms");
    EXPECT_EQ (child<ValueSpinner> ("mReleaseSpinner").getText(), "300.0ms");
    EXPECT_NEAR (child<juce::Slider> ("mThresholdSlider").getValue(), -40.0, 1e-4);

    // The selection widget stands between the band's crossovers.
    auto& widget = child<juce::Component> ("mBandSelectionWidget");
    const float mid = (float) spectrum.getX()
                    + (xOfFrequency (2000.0f, (float) spectrum.getWidth())
                       + xOfFrequency (10000.0f, (float) spectrum.getWidth())) / 2.0f;
    EXPECT_NEAR ((float) widget.getBounds().getCentreX(), mid, 2.0f);

    // Fewer bands than the selected one: the last remaining band is selected.
    hostSet ("NumBands", 2.0f);
    ASSERT_TRUE (pumpUntil ([this] { return panel().getSelectedBand() == 1; }));
    pump (50);
    EXPECT_EQ (child<ValueSpinner> ("mRatioSpinner").getText(), "3.0:1");
}

TEST_F (PanelControls, SpinnerDragChangesTheSelectedBandsParameter)
{
    hostSet ("Band1Ratio", 2.0f);
    hostSet ("Band2Ratio", 5.0f);
    pump (50);

    auto& spinner = child<ValueSpinner> ("mRatioSpinner");
    const auto centre = spinner.getLocalBounds().toFloat().getCentre();
    mouseMove (spinner, centre);
    mouseDown (spinner, centre);
    for (int step = 1; step <= 10; ++step)
        mouseDrag (spinner, centre.translated (0.0f, -10.0f * (float) step));
    mouseUp (spinner, centre.translated (0.0f, -100.0f));

    // Logarithmic at 0.005 per pixel: 100 pixels up multiply by e^0.5.
    const float expected = 2.0f * std::exp (0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (hostValue ("Band1Ratio") - expected) < 0.02f; }))
        << hostValue ("Band1Ratio");
    EXPECT_NEAR (hostValue ("Band2Ratio"), 5.0f, 1e-4f) << "only the selected band changes";
    EXPECT_FALSE (spinner.isDragging());
    EXPECT_TRUE (pumpUntil ([&] { return spinner.getText() == juce::String (expected, 1) + ":1"; }))
        << spinner.getText();
}

TEST_F (PanelControls, TypedGainTextIsParsedAndCommittedOnReturn)
{
    struct Case { const char* typed; float expected; const char* shown; };
    const Case cases[] = {
        { "+6",       6.0f,   "6.0dB" },
        { "++ 3.5dB", 3.5f,   "3.5dB" },
        { "abc",      0.0f,   "0.0dB" },   // no number reads as 0
        { "1,5",      1.0f,   "1.0dB" },   // a comma ends the number
        { "-12.34",   -12.3f, "-12.3dB" }, // the slider's 0.1 dB grid wins
        { "-200",     -100.0f, "-\xe2\x88\x9e dB" },
        // Beyond float's range: clamped to the parameter's range, not dropped.
        { "999999999999999999999999999999999999999999999", 24.0f, "24.0dB" },
        { "-999999999999999999999999999999999999999999999", -100.0f, "-\xe2\x88\x9e dB" },
    };

    auto& field = child<juce::TextEditor> ("mInputGainEditor");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        hostSet ("InputGain", -20.0f);
        ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "-20.0dB"; }));

        // Focus shows the bare number, all of it selected.
        clickCentre (field);
        ASSERT_TRUE (pumpUntil ([&] { return field.hasKeyboardFocus (false); }));
        EXPECT_TRUE (pumpUntil ([&] { return field.getText() == "-20.0"; })) << field.getText();
        EXPECT_EQ (field.getHighlightedRegion().getLength(), field.getTotalNumChars());

        typeText (field, c.typed);
        pressKey (field, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_TRUE (pumpUntil ([&] {
            return std::abs (hostValue ("InputGain") - c.expected) < 0.01f
                && field.getText() == juce::String::fromUTF8 (c.shown);
        })) << hostValue ("InputGain") << " " << field.getText();
    }
}

TEST_F (PanelControls, EscapeRestoresTheFieldAndSetsNothing)
{
    hostSet ("OutputGain", -20.0f);
    auto& field = child<juce::TextEditor> ("mOutputGainEditor");
    ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "-20.0dB"; }));

    typeInto ("mOutputGainEditor", "7", juce::KeyPress (juce::KeyPress::escapeKey));
    pump (100);

    EXPECT_NEAR (hostValue ("OutputGain"), -20.0f, 1e-4f);
    EXPECT_EQ (field.getText(), "-20.0dB");
}

TEST_F (PanelControls, ThresholdBelowTheSliderRangeIsRaisedOnlyWhenTheSliderMoves)
{
    auto& slider = child<juce::Slider> ("mThresholdSlider");

    hostSet ("Band1Threshold", -24.0f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (slider.getValue() + 24.0) < 1e-4; }));

    // The slider moves from -24 to its end at -80 and sets what it shows.
    typeInto ("mThresholdEditor", "-90", juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (hostValue ("Band1Threshold") + 80.0f) < 1e-3f; }))
        << hostValue ("Band1Threshold");

    // Already at -80, the slider does not move, so -90 stays.
    typeInto ("mThresholdEditor", "-90", juce::KeyPress (juce::KeyPress::returnKey));
    pump (200);
    EXPECT_NEAR (hostValue ("Band1Threshold"), -90.0f, 1e-3f);
    EXPECT_EQ (child<juce::TextEditor> ("mThresholdEditor").getText(), "-90.0dB");
}

TEST_F (PanelControls, HostAutomationShowsInTheEditorOnTheSlidersGrid)
{
    auto& slider = child<juce::Slider> ("mInputGainSlider");
    auto& field = child<juce::TextEditor> ("mInputGainEditor");

    hostSet ("InputGain", -3.14f);

    EXPECT_TRUE (pumpUntil ([&] {
        return std::abs (slider.getValue() + 3.1) < 1e-6 && field.getText() == "-3.1dB"
            && std::abs (hostValue ("InputGain") + 3.1f) < 1e-4f;
    })) << slider.getValue() << " " << field.getText() << " " << hostValue ("InputGain");

    hostSet ("WetMix", 42.0f);
    EXPECT_TRUE (pumpUntil ([&] { return child<ValueSpinner> ("mWetMixSpinner").getText() == "42.0%"; }));
}

TEST_F (PanelControls, ClickBesideAFieldCommitsIt)
{
    hostSet ("InputGain", -20.0f);
    auto& field = child<juce::TextEditor> ("mInputGainEditor");
    ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "-20.0dB"; }));

    clickCentre (field);
    ASSERT_TRUE (pumpUntil ([&] { return field.hasKeyboardFocus (false); }));
    ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "-20.0"; }));
    field.selectAll();
    typeText (field, "-6");

    // The panel's own background between the logo and the main row.
    click (panel(), { 5.0f, 52.0f });
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (hostValue ("InputGain") + 6.0f) < 1e-4f; }))
        << hostValue ("InputGain");
}

TEST_F (PanelControls, GainTextShowsMinusInfinityBelowMinus99Point94)
{
    struct Case { float value; const char* shown; };
    const Case cases[] = {
        { -100.0f,  "-\xe2\x88\x9e dB" },
        { -99.95f,  "-\xe2\x88\x9e dB" },
        { -99.94f,  "-99.9dB" },
        { -0.04f,   "0.0dB" },      // never "-0.0"
        { -12.5f,   "-12.5dB" },
    };

    auto& field = child<juce::TextEditor> ("mOutputGainEditor");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        processor->setOutputGain (c.value);
        // The text as the message shows it, before the slider's grid sets
        // the value it can show.
        panel().actionListenerCallback ("OutputGain");
        EXPECT_EQ (field.getText(), juce::String::fromUTF8 (c.shown));
        pump (50);
    }
}

TEST_F (PanelControls, DragsAreOneNamedGestureResetsAndTypingNone)
{
    auto& gestures = processor->gestures;
    auto& spinner = child<ValueSpinner> ("mAttackSpinner");
    const auto centre = spinner.getLocalBounds().toFloat().getCentre();

    // A spinner drag: one gesture around all its steps.
    mouseMove (spinner, centre);
    mouseDown (spinner, centre);
    for (int step = 1; step <= 5; ++step)
        mouseDrag (spinner, centre.translated (0.0f, -4.0f * (float) step));
    mouseUp (spinner, centre.translated (0.0f, -20.0f));
    pump (50);
    EXPECT_EQ (gestures, juce::StringArray ({ "begin Change Band Attack", "end" }));

    // A slider drag: the threshold's own gesture.
    gestures.clear();
    auto& slider = child<juce::Slider> ("mThresholdSlider");
    const auto thumb = juce::Point<float> ((float) slider.getPositionOfValue (slider.getValue()),
                                           (float) slider.getHeight() / 2.0f);
    mouseMove (slider, thumb);
    mouseDown (slider, thumb);
    mouseDrag (slider, thumb.translated (30.0f, 0.0f));
    mouseUp (slider, thumb.translated (30.0f, 0.0f));
    pump (50);
    EXPECT_EQ (gestures, juce::StringArray ({ "begin Change Band Threshold", "end" }));

    // A double-click resets the spinner to its default without a gesture.
    hostSet ("Band1Ratio", 7.0f);
    ASSERT_TRUE (pumpUntil ([this] { return child<ValueSpinner> ("mRatioSpinner").getText() == "7.0:1"; }));
    gestures.clear();
    auto& ratio = child<ValueSpinner> ("mRatioSpinner");
    const auto middle = ratio.getLocalBounds().toFloat().getCentre();
    mouseMove (ratio, middle);
    mouseDown (ratio, middle);
    mouseUp (ratio, middle);
    mouseDown (ratio, middle);
    mouseUp (ratio, middle);
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (hostValue ("Band1Ratio") - 2.0f) < 1e-3f; }))
        << hostValue ("Band1Ratio");
    EXPECT_TRUE (gestures.isEmpty()) << gestures.joinIntoString (", ");

    // Typing a value opens no gesture.
    gestures.clear();
    typeInto ("mThresholdEditor", "-30", juce::KeyPress (juce::KeyPress::returnKey));
    pump (100);
    EXPECT_TRUE (gestures.isEmpty()) << gestures.joinIntoString (", ");
    EXPECT_NEAR (hostValue ("Band1Threshold"), -30.0f, 1e-3f);
}

TEST_F (PanelControls, FieldNumbersReadAndShowAlikeUnderADecimalCommaLocale)
{
    zeltest::ScopedProcessLocale german (zeltest::DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.active) << "scripts/bootstrap generates " << zeltest::DECIMAL_COMMA_LOCALE;

    EXPECT_EQ (ZelPanel::formatDecibelText (-12.5), "-12.5");
    EXPECT_EQ (ZelPanel::formatDecibelText (-0.04), "0.0");

    // Focusing a field and pressing Return keeps the value: the bare number
    // it shows reads back as the same number.
    hostSet ("Band1Threshold", -12.5f);
    auto& field = child<juce::TextEditor> ("mThresholdEditor");
    ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "-12.5dB"; })) << field.getText();

    clickCentre (field);
    ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "-12.5"; })) << field.getText();
    pressKey (field, juce::KeyPress (juce::KeyPress::returnKey));
    pump (100);
    EXPECT_NEAR (hostValue ("Band1Threshold"), -12.5f, 1e-4f);
    EXPECT_TRUE (pumpUntil ([&] { return field.getText() == "-12.5dB"; })) << field.getText();

    auto& spinner = child<ValueSpinner> ("mGainSpinner");
    hostSet ("Band1Gain", 3.5f);
    EXPECT_TRUE (pumpUntil ([&] { return spinner.getText() == "3.5dB"; })) << spinner.getText();
}
