/*
 * A single-line text editor that holds a clamped double, shows it with one decimal plus a suffix,
 * and turns mouse gestures into value changes. A click that is not a drag starts text editing on
 * the bare number and opens a timer window in which a double-click resets to the default. Losing
 * focus parses the typed text back into the value, unless Escape was pressed. A vertical drag
 * changes the value per pixel, linearly or logarithmically, and paint moves its grooves by that
 * same drag distance. Every text change re-fits the font and re-centres the scrolling text area
 * between the chevrons.
 */
#include "ValueSpinner.h"

#include "NumberText.h"
#include "TextFit.h"
#include "ThemeStore.h"

#include <cmath>

ValueSpinner::ValueSpinner()
    : juce::TextEditor (juce::String(), 0)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setReadOnly (false);
    setCaretVisible (true);
    setPopupMenuEnabled (false);
    setSelectAllWhenFocused (true);
    setMouseClickGrabsKeyboardFocus (false);
    // Typed or pasted text is limited to six characters of digits, points, commas and minus signs,
    // so it never holds a suffix; parseTypedText still copes with anything setText puts there.
    setInputRestrictions (MAX_TYPED_CHARACTERS, "0123456789,.-");
    setJustification (juce::Justification::centred);

    applyTheme();
    setValue (1.0);
    // The listener is added last, so the constructor's own setValue does not reach
    // textEditorTextChanged.
    addListener (this);
}

ValueSpinner::~ValueSpinner()
{
    stopTimer();
    removeListener (this);
}

//==============================================================================
void ValueSpinner::setRange (double newMinimum, double newMaximum, double newSensitivity, bool newLogarithmic,
                             double newDefaultValue)
{
    minimum = newMinimum;
    maximum = newMaximum;
    sensitivity = newSensitivity;
    logarithmic = newLogarithmic;
    defaultValue = newDefaultValue;
    // Re-clamps the current value to the new range and reshows it: with a range of 1 to 10, a
    // value of 20 becomes 10. The default value itself is not clamped here.
    setValue (value);
}

void ValueSpinner::setSuffix (const juce::String& newSuffix)
{
    suffix = newSuffix;
    // Reshows the current value so the new suffix appears at once.
    setValue (value);
}

void ValueSpinner::setValue (double newValue)
{
    // Unlike jlimit this takes a reversed range without asserting, and
    // turns a NaN into the minimum.
    value = std::max (minimum, std::min (newValue, maximum));

    // Sends the text-change message, so textEditorTextChanged refits and re-centres the new text.
    setText (displayText (value) + suffix, true);
}

juce::String ValueSpinner::displayText (double v)
{
    // Not juce::String (v, 1): it follows the C++ global locale ("12,5").
    const auto text = zel::formatFixed (v, 1);
    // The comparison is on the exact formatted string; no other text is altered.
    return text == "-0.0" ? juce::String ("0.0") : text;
}

double ValueSpinner::parseTypedText (const juce::String& text)
{
    // Skips leading blanks, then any plus signs with blanks after each: "  + +3.5x" becomes "3.5".
    auto isBlank = [] (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    auto t = text.getCharPointer();
    while (isBlank (*t))
        ++t;

    while (*t == '+')
    {
        ++t;
        while (isBlank (*t))
            ++t;
    }

    // Minus signs, points and commas anywhere in the run are kept ("1-2"), and how the run reads
    // is left to getDoubleValue.
    return juce::String (t).initialSectionContainingOnly ("0123456789.,-").getDoubleValue();
}

//==============================================================================
void ValueSpinner::applyTheme()
{
    // Read once because it is used both as the editor's colour and for the text already shown.
    const auto textColour = themeColour (themeValue ("spinners", "text_color"));

    setColour (juce::TextEditor::backgroundColourId, themeColour (themeValue ("spinners", "background_color")));
    setColour (juce::TextEditor::highlightColourId, themeColour (themeValue ("spinners", "highlight_color")));
    setColour (juce::TextEditor::outlineColourId, themeColour (themeValue ("spinners", "outline_color")));
    setColour (juce::TextEditor::textColourId, textColour);

    // The theme font is kept apart from the shown font, so each fit starts from it and shrinking
    // never compounds.
    textFont = themeFont (themeValue ("spinners", "font"));
    applyFontToAllText (textFont, true);
    applyColourToAllText (textColour, true);

    verticalTextNudge = themeNumber (themeValue ("spinners", "vertical_text_nudge"));
    centreText();
}

// Does nothing until the editor has built its scrolling area and viewed component.
void ValueSpinner::centreText()
{
    // The editor's one child is its scrolling text area; the component it
    // scrolls is sized to the laid-out text.
    auto* scroller = dynamic_cast<juce::Viewport*> (getChildComponent (0));
    if (scroller == nullptr || scroller->getViewedComponent() == nullptr)
        return;

    // Fitted before sizes are read, because the viewed component is sized to the laid-out text.
    fitTextBetweenChevrons();

    const auto* holder = scroller->getViewedComponent();
    const int x = (getWidth() - holder->getWidth()) / 2;
    // The nudge is truncated to whole rows.
    int y = (getHeight() - holder->getHeight()) / 2 + (int) verticalTextNudge;

    // The nudge may lift the text into the top chevron (in the short variants
    // of the theme): keep its ink between the two chevrons.
    const auto ink = textInkRows (y - getBorder().getTop());
    if (! ink.isEmpty())
    {
        const int low = CHEVRON_CLEARANCE, high = getHeight() - CHEVRON_CLEARANCE;
        // With a height of 40, rows 9 to 31 are allowed. Ink at 6 to 20 moves down by min(3, 11) =
        // 3, giving 9 to 23; ink already past row 31 is not moved down. Ink at 20 to 34 moves up
        // by min(3, 11) = 3. Neither shift pushes the ink past the opposite limit.
        if (ink.getStart() < low)
            y += juce::jmin (low - ink.getStart(), juce::jmax (0, high - ink.getEnd()));
        else if (ink.getEnd() > high)
            y -= juce::jmin (ink.getEnd() - high, ink.getStart() - low);
    }

    // Overrides the placement done by TextEditor::resized, which runs earlier in resized.
    scroller->setTopLeftPosition (x, y);
}

juce::Range<int> ValueSpinner::textInkRows (int viewportShift) const
{
    const auto text = getText();
    const auto line = getTextBounds ({ 0, text.length() }).getBounds();
    // An empty range tells centreText to keep the nudged position unchanged.
    if (text.isEmpty() || line.isEmpty())
        return {};

    // getTextBounds places the text as if the scrolling area sat at the
    // border; centreText moves it by viewportShift rows.
    const auto font = getFont();
    const auto ink = TextFit::inkBounds (font, text);
    const float baseline = (float) (line.getY() + viewportShift) + font.getAscent();
    // The ink box is relative to the baseline, so its top is negative. Rounding down at the top
    // and up at the bottom counts partly covered rows.
    return { (int) std::floor (baseline + ink.getY()), (int) std::ceil (baseline + ink.getBottom()) };
}

void ValueSpinner::fitTextBetweenChevrons()
{
    auto font = TextFit::toWidth (textFont, getText(), TextFit::textAreaWidth (*this));

    // Taller ink than the room between the chevrons: a smaller text.
    const auto ink = TextFit::inkBounds (font, getText());
    // With a height of 30, the room is 12 rows; 16 rows of ink scale the height by 12/16 × 0.999.
    // A spinner 18 rows high or less is never shrunk in height.
    const float room = (float) (getHeight() - 2 * CHEVRON_CLEARANCE);
    if (ink.getHeight() > room && room > 0.0f)
        font = font.withHeight (font.getHeight() * room / ink.getHeight() * 0.999f);

    // Restyles only when the fitted font differs from the one shown.
    if (font != getFont())
        applyFontToAllText (font, true);
}

//==============================================================================
bool ValueSpinner::isEditing() const
{
    // Editing means the editor itself holds keyboard focus.
    return hasKeyboardFocus (false);
}

void ValueSpinner::takeAwayKeyboardFocus()
{
    // Dropping focus runs focusLost, where the typed text is committed or discarded.
    juce::Component::unfocusAllComponents();
}

void ValueSpinner::returnPressed()
{
    takeAwayKeyboardFocus();
    juce::TextEditor::returnPressed();
}

void ValueSpinner::escapePressed()
{
    // Set before focus is dropped, so focusLost restores the old value instead of parsing the
    // text.
    escaped = true;
    takeAwayKeyboardFocus();
    juce::TextEditor::escapePressed();
}

void ValueSpinner::focusLost (FocusChangeType cause)
{
    if (escaped)
    {
        escaped = false;
        setValue (value);
    }
    else
    {
        // Empty text reads as 0 and is then clamped, for example to the default minimum of 0.01.
        setValue (parseTypedText (getText()));
    }

    juce::TextEditor::focusLost (cause);
    // The cursor depends on the editing state, which has just ended.
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
    // Announced even when the value did not change.
    sendSynchronousChangeMessage();
}

//==============================================================================
void ValueSpinner::mouseDown (const juce::MouseEvent& e)
{
    // Outside editing, a press goes no further, so it neither places a caret nor takes focus.
    if (isEditing())
        juce::TextEditor::mouseDown (e);
}

void ValueSpinner::mouseDrag (const juce::MouseEvent& e)
{
    if (isEditing())
    {
        juce::TextEditor::mouseDrag (e);
        return;
    }

    // On the first drag step, lastDragPosition is stale, so prev is replaced by the rounded press
    // position.
    float prev = lastDragPosition.y;
    lastDragPosition = e.position;

    if (! dragging)
    {
        dragging = true;
        prev = std::round (e.mouseDownPosition.y);
        // Lets the drag continue past the screen edges; getMouseCursor hides the cursor meanwhile.
        e.source.enableUnboundedMouseMovement (true, false);
    }

    const double dy = (double) (e.position.y - prev);
    // Moving down makes dy positive and lowers the value. For example, 10 pixels up with a
    // sensitivity of 0.1 adds 1.0 linearly. With a sensitivity of 0.01, it multiplies a
    // logarithmic value by exp(0.1), taking 2.0 to about 2.21.
    setValue (logarithmic ? value * std::exp (-dy * sensitivity) : value - dy * sensitivity);
    sendSynchronousChangeMessage();
}

void ValueSpinner::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;
        sendSynchronousChangeMessage();
    }
    else if (isEditing())
    {
        juce::TextEditor::mouseUp (e);
        return;
    }
    else
    {
        // Only the first click opens the window; a click while it runs does not extend it.
        if (! isTimerRunning())
        {
            startTimer (CLICK_WINDOW_MS);
            clickPending = true;
        }

        // Shows the value without its suffix, so editing starts from the bare number, which focus
        // then selects whole.
        setText (displayText (value), true);
        grabKeyboardFocus();
    }

    auto source = e.source;
    source.forceMouseCursorUpdate();
}

void ValueSpinner::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Ends the click window whether or not this double-click resets.
    stopTimer();

    if (clickPending)
    {
        clickPending = false;
        // Dropping focus first makes focusLost commit the shown number and announce it; the
        // default then replaces it with a second announcement.
        takeAwayKeyboardFocus();
        setValue (defaultValue);
        sendSynchronousChangeMessage();
    }

    // Only while still editing does a double-click reach the editor's own text handling.
    if (hasKeyboardFocus (false))
        juce::TextEditor::mouseDoubleClick (e);
}

void ValueSpinner::timerCallback()
{
    stopTimer();
    clickPending = false;
}

juce::MouseCursor ValueSpinner::getMouseCursor()
{
    if (isEditing())
        return juce::TextEditor::getMouseCursor();
    if (dragging)
        return juce::MouseCursor::NoCursor;
    // Hidden while dragging; a pointing hand when idle.
    return juce::MouseCursor::PointingHandCursor;
}

//==============================================================================
void ValueSpinner::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (findColour (juce::TextEditor::backgroundColourId));

    // The grooves move with the drag: their phase is the drag distance in
    // pixels from the minimum, modulo the spacing.
    const float spacing = themeNumber (themeValue ("spinners", "groove_spacing"));
    const double d = logarithmic ? std::log (minimum / value) : minimum - value;
    // Linear example: minimum 0, value 2.5, sensitivity 0.1 and spacing 4 give d = −2.5 and q =
    // −6.25. The fraction is 0.75, so the phase is 3.0 pixels. For a logarithmic spinner,
    // log(minimum/value)/sensitivity is the same distance in pixels, because each pixel multiplies
    // by exp(sensitivity).
    const double q = d / sensitivity / spacing;

    // A zero spacing or sensitivity, or a logarithmic range reaching 0, has
    // no finite phase. The loop counts its lines: a spacing too small to move
    // y in float steps would never end it, and more lines than the spinner
    // has rows show nothing more.
    if (spacing > 0.0f && std::isfinite (q))
    {
        const float phase = (float) (q - std::floor (q)) * spacing;
        const float length = themeNumber (themeValue ("spinners", "groove_length"));
        g.setColour (themeColour (themeValue ("spinners", "groove_color")));

        // At most h + 1 iterations.
        for (int line = 0; line <= h; ++line)
        {
            const float y = phase + (float) line * spacing;
            if (! (y < (float) h))
                break;

            g.drawLine (0.0f, y, length, y);
            g.drawLine ((float) w, y, (float) w - length, y);
        }
    }

    const int shadow = (int) themeNumber (themeValue ("spinners", "shadow_height"));
    const auto shadowColour = themeColour (themeValue ("spinners", "shadow_color"));

    // Each band fades from the shadow colour at the edge to transparent, shadow rows inward.
    if (shadow > 0)
    {
        g.setGradientFill (juce::ColourGradient (shadowColour, 0.0f, 0.0f,
                                                 shadowColour.withAlpha (0.0f), 0.0f, (float) shadow, false));
        g.fillRect (0, 0, w, shadow);

        g.setGradientFill (juce::ColourGradient (shadowColour, 0.0f, (float) h,
                                                 shadowColour.withAlpha (0.0f), 0.0f, (float) (h - shadow), false));
        g.fillRect (0, h - shadow, w, shadow);
    }
}

void ValueSpinner::paintOverChildren (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float cx = w / 2.0f;

    // Drawn over the child text area, so the text cannot cover the outline or the chevrons. Each
    // chevron's apex lies 3 rows from its edge.
    g.setColour (findColour (juce::TextEditor::outlineColourId));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    g.drawLine (cx, 3.0f, cx - 3.0f, 6.0f);
    g.drawLine (cx, 3.0f, cx + 3.0f, 6.0f);
    g.drawLine (cx, h - 3.0f, cx - 3.0f, h - 6.0f);
    g.drawLine (cx, h - 3.0f, cx + 3.0f, h - 6.0f);
}

void ValueSpinner::resized()
{
    // The base class lays out first, so centreText's viewport position wins.
    juce::TextEditor::resized();
    centreText();
}

void ValueSpinner::textEditorTextChanged (juce::TextEditor&)
{
    // Each edit, typed or set, refits and re-centres the text.
    centreText();
}
