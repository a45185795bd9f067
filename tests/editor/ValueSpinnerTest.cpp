/*
 * Tests a numeric spinner control: how it clamps and formats values, how it parses typed text, how
 * it answers mouse drags, clicks, double clicks and keys in a real window, and what it paints. The
 * text tests call the spinner directly. The window fixture opens a test window holding the spinner
 * beside a plain text editor that can take focus, and feeds it events that carry explicit time
 * gaps. Tests that click more than once must therefore wait out the double-click timeout between
 * clicks. The paint tests render into a software image over black and read pixel brightness,
 * loading the theme fresh for each test.
 */
#include "EditorTestSupport.h"
#include "ThemeStore.h"
#include "ValueSpinner.h"
#include "ZelLookAndFeel.h"
#include "../common/ScopedProcessLocale.h"

#include <algorithm>
#include <cmath>

using editortest::pumpMessages;
using editortest::pumpUntil;

namespace
{
// The gain setup used by several tests: range -24 to 24, drag sensitivity 0.1, linear, reset value
// 0, shown with a dB suffix.
void setUpGainSpinner (ValueSpinner& s)
{
    s.setSuffix ("dB");
    s.setRange (-24.0, 24.0, 0.1, false, 0.0);
}
} // namespace

//==============================================================================
TEST (ValueSpinnerText, ShowsOneDecimalWithSuffixAndClamps)
{
    // Each case sets a value, then checks the clamped value the spinner holds and the text it
    // shows.
    struct Case
    {
        double set;
        double held;
        const char* shown;
    };

    // -0.04 is held unchanged but shown as "0.0dB", never "-0.0dB". 3.26 shows as 3.3 while the
    // held value keeps its full precision. Values past either limit clamp to it, and NaN falls to
    // the minimum of -24.
    const Case cases[] = {
        { -0.04, -0.04, "0.0dB" },
        { 0.0, 0.0, "0.0dB" },
        { 30.0, 24.0, "24.0dB" },
        { -30.0, -24.0, "-24.0dB" },
        { 3.26, 3.26, "3.3dB" },
        { -12.0, -12.0, "-12.0dB" },
        { std::nan (""), -24.0, "-24.0dB" },
    };

    ValueSpinner spinner;
    setUpGainSpinner (spinner);

    for (const auto& c : cases)
    {
        spinner.setValue (c.set);
        EXPECT_DOUBLE_EQ (spinner.getValue(), c.held) << c.set;
        EXPECT_EQ (spinner.getText(), c.shown) << c.set;
    }

    // A new range or suffix clamps and redisplays the value held.
    spinner.setValue (20.0);
    // The held 20 lies above the new maximum of 10, so the range change alone clamps it to 10.
    spinner.setRange (1.0, 10.0, 0.01, true, 2.0);
    EXPECT_DOUBLE_EQ (spinner.getValue(), 10.0);
    // Only the suffix changes here; the text is rebuilt at once from the held 10.
    spinner.setSuffix (":1");
    EXPECT_EQ (spinner.getText(), "10.0:1");
}

// With no setup the spinner holds 1 and shows no suffix. The clamps below show that its range runs
// from 0.01 to 100.
TEST (ValueSpinnerText, StartsAtOneWithinItsDefaultRange)
{
    ValueSpinner spinner;
    EXPECT_DOUBLE_EQ (spinner.getValue(), 1.0);
    EXPECT_EQ (spinner.getText(), "1.0");
    spinner.setValue (0.0);
    EXPECT_DOUBLE_EQ (spinner.getValue(), 0.01);
    spinner.setValue (1000.0);
    EXPECT_DOUBLE_EQ (spinner.getValue(), 100.0);
}

TEST (ValueSpinnerText, TypedTextParsing)
{
    struct Case
    {
        const char* typed;
        double parsed;
    };

    // Parsing reads one leading number. Leading whitespace and plus signs are skipped. A comma, a
    // second dot, a space or a suffix ends the number, so "1,5" gives 1 and "1.2.3" gives 1.2.
    // Empty text, a lone sign and letters all give 0.
    const Case cases[] = {
        { "12", 12.0 },
        { "12.5", 12.5 },
        { "1,5", 1.0 },
        { "-", 0.0 },
        { "", 0.0 },
        { "-3.5", -3.5 },
        { "+7", 7.0 },
        { "  + +\t7.5", 7.5 },
        { "\n\t 4", 4.0 },
        { "30.0ms", 30.0 },
        { "24.0dB", 24.0 },
        { "1.2.3", 1.2 },
        { "3 4", 3.0 },
        { "abc", 0.0 },
        { ".5", 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ValueSpinner::parseTypedText (c.typed), c.parsed) << '"' << c.typed << '"';
}

TEST (ValueSpinnerText, NumbersReadAndShowAlikeUnderADecimalCommaLocale)
{
    // Switches the process to a locale with a decimal comma for the length of this test. The
    // assertion stops the test when that locale is missing, because every check below would then
    // be meaningless.
    zeltest::ScopedProcessLocale german (zeltest::DECIMAL_COMMA_LOCALE);
    ASSERT_TRUE (german.active) << "scripts/bootstrap generates " << zeltest::DECIMAL_COMMA_LOCALE;

    ValueSpinner spinner;
    spinner.setSuffix ("ms");
    spinner.setRange (1.0, 999.9, 0.01, true, 30.0);
    // 512.25 is shown as 512.2, and the dot stays the decimal mark under the comma locale, both in
    // display and in parsing.
    spinner.setValue (512.25);
    EXPECT_EQ (spinner.getText(), "512.2ms");
    EXPECT_EQ (ValueSpinner::displayText (-0.04), "0.0");
    EXPECT_EQ (ValueSpinner::displayText (1234.56), "1234.6") << "no group separator";
    EXPECT_DOUBLE_EQ (ValueSpinner::parseTypedText ("12.5"), 12.5);
}

//==============================================================================
// A spinner in a real window, driven by mouse and keys through its peer.
class ValueSpinnerWindowTest : public ::testing::Test
{
protected:
    // The theme is loaded before the look-and-feel becomes the desktop default, so components pick
    // up themed colours and fonts. The spinner and the other editor sit apart so that clicks at
    // the spinner's centre cannot hit the editor. If the window does not open, no event test can
    // run.
    void SetUp() override
    {
        themeVariant.clear();
        loadTheme();
        juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel.get());

        spinner.setBounds (20, 20, 80, 40);
        other.setBounds (200, 20, 80, 40);
        window.addAndMakeVisible (spinner);
        window.addAndMakeVisible (other);
        ASSERT_TRUE (window.open()) << "window did not get mapped and focused";
    }

    // Pumps the message loop briefly after removal, so events still pending for the window are
    // handled before its members are destroyed.
    void TearDown() override
    {
        window.removeFromDesktop();
        pumpMessages (10);
    }

    // The centre of the spinner's bounds (20, 20, 80, 40): x = 20 + 80 / 2 = 60 and y = 20 + 40 /
    // 2 = 40.
    juce::Point<float> spinnerCentre() const { return { 60.0f, 40.0f }; }

    // Hovers, presses at the centre, then moves by each dy with the button held, each move 20
    // later in event time. Negative dy moves up. The button stays down afterwards, so callers end
    // the drag with release().
    void drag (const std::vector<float>& dys)
    {
        auto p = spinnerCentre();
        window.mouse (p, false);
        window.mouse (p, true);
        for (float dy : dys)
        {
            p.y += dy;
            window.mouse (p, true, 20);
        }
    }

    // Releases where the pointer already is, so the release adds no movement to the drag.
    void release() { window.mouse (window.getMouseXYRelative().toFloat(), false); }

    void clickSpinner() { window.click (spinnerCentre()); }

    // Event times run ahead of the clock by the gaps between them; wait until
    // a new press cannot join the earlier ones as a multiple click.
    void waitOutMultipleClicks()
    {
        // Pumps for the lead that event time has over the clock, plus the double-click timeout,
        // plus a 50 margin. After that, the next press starts a new click count.
        pumpMessages ((int) (window.lastEventTime - juce::Time::currentTimeMillis())
                      + juce::MouseEvent::getDoubleClickTimeout() + 50);
        // Under load the click window's timer may fire late.
        pumpUntil ([this] { return ! spinner.isTimerRunning(); });
    }

    // Press, release, press, release with 50 between events, which the tests treat as one double
    // click.
    void doubleClickSpinner()
    {
        const auto p = spinnerCentre();
        window.mouse (p, false);
        window.mouse (p, true);
        window.mouse (p, false, 50);
        window.mouse (p, true, 50);
        window.mouse (p, false, 50);
    }

    // Declared first so it is destroyed last, after the components that draw with it.
    juce::SharedResourcePointer<ZelLookAndFeel> lookAndFeel;
    editortest::TestWindow window;
    ValueSpinner spinner;
    juce::TextEditor other;
};

TEST_F (ValueSpinnerWindowTest, DragUpRaisesLinearlyOrByAFactor)
{
    struct Case
    {
        bool logarithmic;
        double sensitivity, start, expected;
        std::vector<float> steps;
    };

    // Linear: the value changes by -dy × sensitivity, so 10 pixels up at 0.1 adds 1.0, moves of 4,
    // 3 and 3 add the same, and 5 down subtracts 0.5. Logarithmic: the value is multiplied by
    // exp(-dy × sensitivity), so 100 up at 0.005 gives 2·e^0.5, four moves of 25 compound to the
    // same, and 50 down gives 2·e^-0.25.
    const Case cases[] = {
        { false, 0.1, 0.0, 1.0, { -10.0f } },
        { false, 0.1, 0.0, 1.0, { -4.0f, -3.0f, -3.0f } },
        { false, 0.1, 0.0, -0.5, { 5.0f } },
        { true, 0.005, 2.0, 2.0 * std::exp (0.5), { -100.0f } },
        { true, 0.005, 2.0, 2.0 * std::exp (0.5), { -25.0f, -25.0f, -25.0f, -25.0f } },
        { true, 0.005, 2.0, 2.0 * std::exp (-0.25), { 50.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.logarithmic ? "log " : "linear ") + juce::String (c.steps.size()) + " steps");
        spinner.setRange (-24.0, 24.0, c.sensitivity, c.logarithmic, 0.0);
        spinner.setValue (c.start);

        // Records the value carried by each change notification from the spinner.
        editortest::ChangeRecorder<ValueSpinner> changes (spinner);
        drag (c.steps);
        EXPECT_TRUE (spinner.isDragging());
        // Each move announces a change, and the release sends one more that carries the final
        // value.
        EXPECT_EQ (changes.values.size(), c.steps.size()) << "one change per drag event";
        EXPECT_NEAR (spinner.getValue(), c.expected, 1e-9);

        release();
        EXPECT_FALSE (spinner.isDragging());
        ASSERT_EQ (changes.values.size(), c.steps.size() + 1) << "one more on release";
        EXPECT_NEAR (changes.values.back(), c.expected, 1e-9);
        EXPECT_FALSE (spinner.hasKeyboardFocus (false)) << "a drag does not start editing";
    }
}

// The clamp is applied to the drag's running value, so the 5-pixel move down starts from 24. If
// the overshoot were kept, the value would be 27.5, which still clamps to 24, and the move back
// would show no change.
TEST_F (ValueSpinnerWindowTest, DragBeyondALimitRespondsAtOnceOnTheWayBack)
{
    setUpGainSpinner (spinner);
    spinner.setValue (23.0);

    drag ({ -50.0f, 5.0f });   // 23 + 5 clamps to 24, then 0.5 down
    EXPECT_NEAR (spinner.getValue(), 23.5, 1e-9);
    release();
}

// A click enters editing: the text drops the suffix, the whole number "30.0" (characters 0 to 4)
// is selected, and no change is sent yet. The typed text replaces the selection. Return leaves
// editing, commits 12, shows the suffix again and sends exactly one change.
TEST_F (ValueSpinnerWindowTest, ClickEditsTheBareNumberAndReturnCommits)
{
    spinner.setSuffix ("ms");
    spinner.setRange (1.0, 999.9, 0.01, true, 30.0);
    spinner.setValue (30.0);
    editortest::ChangeRecorder<ValueSpinner> changes (spinner);

    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    EXPECT_EQ (spinner.getText(), "30.0");
    EXPECT_EQ (spinner.getHighlightedRegion(), juce::Range<int> (0, 4));
    EXPECT_TRUE (changes.values.empty());

    window.type ("12");
    EXPECT_EQ (spinner.getText(), "12");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_FALSE (spinner.hasKeyboardFocus (false));
    EXPECT_DOUBLE_EQ (spinner.getValue(), 12.0);
    EXPECT_EQ (spinner.getText(), "12.0ms");
    ASSERT_EQ (changes.values.size(), 1u);
    EXPECT_DOUBLE_EQ (changes.values[0], 12.0);
}

TEST_F (ValueSpinnerWindowTest, CommittedTextIsParsedAndClamped)
{
    struct Case
    {
        const char* typed;
        double committed;
    };

    // Characters outside the allowed set never arrive; what does arrive is
    // read up to the first character that ends a number.
    const Case cases[] = {
        { "1,5", 1.0 }, { "-", 1.0 }, { "", 1.0 }, { "2000", 999.9 }, { "0.5", 1.0 },
        { "4x5", 45.0 }, { "1234567", 999.9 }, { "--3", 1.0 },
    };

    spinner.setSuffix ("ms");
    spinner.setRange (1.0, 999.9, 0.01, true, 30.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        spinner.setValue (30.0);
        clickSpinner();
        ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));

        // Backspace removes the selected number, so the typed text makes up the whole field.
        window.key (juce::KeyPress (juce::KeyPress::backspaceKey));
        window.type (c.typed);
        EXPECT_LE (spinner.getText().length(), ValueSpinner::MAX_TYPED_CHARACTERS);
        window.key (juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_DOUBLE_EQ (spinner.getValue(), c.committed);
        // Without this wait, the next case's click could count as a second click of this one.
        waitOutMultipleClicks();
    }
}

// Of the eight characters typed, only the first six stay in the field.
TEST_F (ValueSpinnerWindowTest, FieldTakesAtMostSixCharacters)
{
    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    window.type ("123.4567");
    EXPECT_EQ (spinner.getText(), "123.45");
}

// Escape drops the typed "7", leaves editing and shows the old value again. It still sends one
// change, carrying the unchanged -3.
TEST_F (ValueSpinnerWindowTest, EscapeRestoresTheValueAndStillAnnounces)
{
    setUpGainSpinner (spinner);
    spinner.setValue (-3.0);
    editortest::ChangeRecorder<ValueSpinner> changes (spinner);

    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    window.type ("7");
    window.key (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_FALSE (spinner.hasKeyboardFocus (false));
    EXPECT_DOUBLE_EQ (spinner.getValue(), -3.0);
    EXPECT_EQ (spinner.getText(), "-3.0dB");
    ASSERT_EQ (changes.values.size(), 1u);
    EXPECT_DOUBLE_EQ (changes.values[0], -3.0);

    // The next edit commits again (Escape is forgotten once used).
    waitOutMultipleClicks();
    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    window.type ("7");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_DOUBLE_EQ (spinner.getValue(), 7.0);
}

// Moving focus to the other editor commits the typed text just as Return does, with a single
// change.
TEST_F (ValueSpinnerWindowTest, FocusMovingElsewhereCommits)
{
    setUpGainSpinner (spinner);
    editortest::ChangeRecorder<ValueSpinner> changes (spinner);

    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    window.type ("5.5");
    other.grabKeyboardFocus();

    EXPECT_DOUBLE_EQ (spinner.getValue(), 5.5);
    EXPECT_EQ (spinner.getText(), "5.5dB");
    EXPECT_EQ (changes.values.size(), 1u);
}

// The first click starts editing and the second ends it. That commits the unchanged 7, then resets
// to the default 2 given to setRange, so two changes arrive in that order and the spinner is left
// without focus.
TEST_F (ValueSpinnerWindowTest, DoubleClickResetsAndLeavesItIdle)
{
    spinner.setSuffix (":1");
    spinner.setRange (1.0, 20.0, 0.005, true, 2.0);
    spinner.setValue (7.0);
    editortest::ChangeRecorder<ValueSpinner> changes (spinner);

    doubleClickSpinner();

    EXPECT_FALSE (spinner.hasKeyboardFocus (false));
    EXPECT_DOUBLE_EQ (spinner.getValue(), 2.0);
    EXPECT_EQ (spinner.getText(), "2.0:1");
    ASSERT_EQ (changes.values.size(), 2u);
    EXPECT_DOUBLE_EQ (changes.values[0], 7.0);   // the commit of the unchanged text
    EXPECT_DOUBLE_EQ (changes.values[1], 2.0);   // the reset

    // It stays idle: the next click, once it can no longer count as a third
    // click, edits again.
    waitOutMultipleClicks();
    clickSpinner();
    EXPECT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
}

// A second click while editing keeps the field open, and it sends no change when the clicks are
// too far apart to be a double click.
TEST_F (ValueSpinnerWindowTest, ClicksFurtherApartThanTheWindowKeepEditing)
{
    spinner.setRange (1.0, 20.0, 0.005, true, 2.0);
    spinner.setValue (7.0);
    editortest::ChangeRecorder<ValueSpinner> changes (spinner);

    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    waitOutMultipleClicks();
    clickSpinner();
    pumpMessages (20);

    EXPECT_TRUE (spinner.hasKeyboardFocus (false));
    EXPECT_DOUBLE_EQ (spinner.getValue(), 7.0);
    EXPECT_TRUE (changes.values.empty());
}

// The cursor shows the state: a pointing hand when idle, no cursor during a drag, and an I-beam
// while editing.
TEST_F (ValueSpinnerWindowTest, CursorFollowsTheState)
{
    EXPECT_EQ (spinner.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    drag ({ -3.0f });
    EXPECT_EQ (spinner.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NoCursor));
    release();
    waitOutMultipleClicks();

    clickSpinner();
    ASSERT_TRUE (pumpUntil ([&] { return spinner.hasKeyboardFocus (false); }));
    EXPECT_EQ (spinner.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::IBeamCursor));
}

//==============================================================================
class ValueSpinnerPaintTest : public ::testing::Test
{
protected:
    // Clears the theme variant and loads the theme. TearDown loads it again to undo any theme text
    // that a test installed.
    void SetUp() override
    {
        themeVariant.clear();
        loadTheme();
    }

    void TearDown() override { loadTheme(); }

    // Calls paint and paintOverChildren straight into an image over black, without a window. Child
    // components such as the text are not drawn.
    juce::Image paint (ValueSpinner& spinner)
    {
        juce::Image image (juce::Image::ARGB, spinner.getWidth(), spinner.getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        spinner.paint (g);
        spinner.paintOverChildren (g);
        return image;
    }
};

// With the default theme, the outline colour lies on all four edges and chevron tips show near the
// top and bottom centre. Pixels away from these stay dark.
TEST_F (ValueSpinnerPaintTest, OutlineAndChevronsInTheOutlineColour)
{
    ValueSpinner spinner;
    spinner.setBounds (0, 0, 80, 40);
    const auto outline = themeColour (themeValue ("spinners", "outline_color"));
    const auto image = paint (spinner);

    EXPECT_EQ (image.getPixelAt (0, 20), outline);
    EXPECT_EQ (image.getPixelAt (79, 20), outline);
    EXPECT_EQ (image.getPixelAt (40, 0), outline);
    EXPECT_EQ (image.getPixelAt (40, 39), outline);
    EXPECT_GT (image.getPixelAt (40, 3).getBrightness(), 0.3f);    // chevron tips
    EXPECT_GT (image.getPixelAt (40, 36).getBrightness(), 0.3f);
    EXPECT_LT (image.getPixelAt (40, 10).getBrightness(), 0.05f);  // nothing else: the theme's
    EXPECT_LT (image.getPixelAt (3, 10).getBrightness(), 0.05f);   // grooves and shadows are clear
}

TEST_F (ValueSpinnerPaintTest, GroovesMoveWithTheValue)
{
    // A theme that shows the grooves in opaque white.
    std::string text = R"({ "spinners": { "groove_spacing": 4, "groove_length": 6, "groove_color": "ffffffff",
                                          "outline_color": "00000000", "background_color": "00000000" } })";
    loadThemeText (text);

    ValueSpinner spinner;
    spinner.setBounds (0, 0, 80, 40);
    // A sensitivity of 0.25 per pixel makes 0.25 of value equal to one pixel of drag, and 1.0
    // equal to one groove spacing.
    spinner.setRange (0.0, 100.0, 0.25, false, 0.0);

    // Brightness down the left edge, where the grooves start.
    auto profile = [&] (double value)
    {
        spinner.setValue (value);
        const auto image = paint (spinner);
        std::vector<float> rows;
        for (int y = 0; y < 40; ++y)
            rows.push_back (image.getPixelAt (2, y).getBrightness());
        return rows;
    };

    const auto atZero = profile (0.0);
    EXPECT_GT (*std::max_element (atZero.begin(), atZero.end()), 0.3f);
    // At value 0 the left-edge profile repeats every 4 rows.
    for (int y = 4; y < 36; ++y)
        ASSERT_NEAR (atZero[(size_t) y], atZero[(size_t) y - 4], 0.02f) << "period 4 at row " << y;

    // One pixel of drag (0.25) towards the maximum moves the grooves so that
    // they start 3 pixels down (phase of -1 pixel modulo the spacing).
    const auto afterOnePixel = profile (0.25);
    for (int y = 3; y < 36; ++y)
        ASSERT_NEAR (afterOnePixel[(size_t) y], atZero[(size_t) y - 3], 0.02f) << "row " << y;

    // A full spacing of drag brings them back.
    const auto afterFour = profile (1.0);
    for (int y = 0; y < 40; ++y)
        ASSERT_NEAR (afterFour[(size_t) y], atZero[(size_t) y], 0.02f) << "row " << y;
}

// Each case paints under a 5-second watchdog, so a groove loop that never ends fails the test
// instead of hanging. Zero or negative spacing, a non-object spinners entry, a logarithmic range
// from 0 and a spacing too small to advance in float steps must all paint no grooves. The plain
// theme must light at least 8 of the 36 rows checked.
TEST_F (ValueSpinnerPaintTest, DegenerateGrooveSettingsPaintInBoundedTime)
{
    // White grooves on the black background; the outline is black too.
    struct Case { const char* name; const char* theme; double sensitivity; bool logarithmic; bool grooves; };
    const Case cases[] = {
        { "plain",          R"({ "spinners": { "groove_spacing": 4, "groove_length": 6, "groove_color": "ffffffff" } })",    0.25, false, true },
        { "zero spacing",   R"({ "spinners": { "groove_spacing": 0, "groove_length": 6, "groove_color": "ffffffff" } })",    0.25, false, false },
        { "negative",       R"({ "spinners": { "groove_spacing": -4, "groove_length": 6, "groove_color": "ffffffff" } })",   0.25, false, false },
        { "no object",      R"({ "spinners": 5 })",                                                                          0.25, false, false },
        { "no finite phase", R"({ "spinners": { "groove_spacing": 4, "groove_length": 6, "groove_color": "ffffffff" } })",   0.0,  true,  false },
        // Too small to move y in float steps: the lines collapse onto the top row.
        { "tiny spacing",   R"({ "spinners": { "groove_spacing": 1e-7, "groove_length": 6, "groove_color": "ffffffff" } })", 0.25, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadThemeText (c.theme);
        ValueSpinner spinner;
        spinner.setBounds (0, 0, 80, 40);
        spinner.setRange (0.0, 100.0, c.sensitivity, c.logarithmic, 0.0);   // ln (0 / v) when logarithmic
        spinner.setValue (50.0);

        juce::Image image;
        {
            zeltest::HangWatchdog watchdog (std::string ("painting the grooves, ") + c.name, std::chrono::seconds (5));
            image = paint (spinner);
        }

        // Counts the lit rows at x = 2 between rows 2 and 37, keeping clear of the outline rows at
        // the top and bottom.
        int litRows = 0;
        for (int y = 2; y < 38; ++y)
            litRows += image.getPixelAt (2, y).getBrightness() > 0.3f ? 1 : 0;

        if (c.grooves)
            EXPECT_GE (litRows, 8) << "a groove every 4 rows";
        else
            EXPECT_EQ (litRows, 0);
    }
}

// After centreText, the first child viewport sits centred in the 80 by 40 bounds, using integer
// halves, and is raised by 7 pixels. The text uses the theme's spinner text colour and a 17-point
// aileron font.
TEST_F (ValueSpinnerPaintTest, TextIsCentredWithTheNudge)
{
    ValueSpinner spinner;
    spinner.setBounds (0, 0, 80, 40);
    spinner.centreText();

    auto* viewport = dynamic_cast<juce::Viewport*> (spinner.getChildComponent (0));
    ASSERT_NE (viewport, nullptr);
    const auto* holder = viewport->getViewedComponent();
    EXPECT_EQ (viewport->getX(), (80 - holder->getWidth()) / 2);
    EXPECT_EQ (viewport->getY(), (40 - holder->getHeight()) / 2 - 7);

    EXPECT_EQ (spinner.findColour (juce::TextEditor::textColourId), themeColour (themeValue ("spinners", "text_color")));
    EXPECT_EQ (spinner.getFont().getHeight(), 17.0f);
    EXPECT_EQ (spinner.getFont().getTypefaceName(), "aileron");
}
