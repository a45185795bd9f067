#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  A numeric field: shows a value with one decimal and a unit suffix
    ("2.0:1", "30.0ms"). Drag vertically to change it (up increases), click
    and type a number, or double-click to reset it to its default.

    Every change is announced synchronously through the ChangeBroadcaster:
    each drag step, the release of a drag, every end of text editing (Return,
    Escape, loss of focus) and a reset. setValue itself announces nothing.

    Colours and font come from the theme's "spinners" object (applyTheme).
    Message thread only.
*/
class ValueSpinner : public juce::TextEditor,
                     public juce::ChangeBroadcaster,
                     public juce::TextEditor::Listener,
                     public juce::Timer
{
public:
    ValueSpinner();
    ~ValueSpinner() override;

    // Logarithmic spinners multiply by exp(sensitivity) per pixel of drag,
    // linear ones add sensitivity per pixel.
    void setRange (double minimum, double maximum, double sensitivity, bool logarithmic, double defaultValue);
    void setSuffix (const juce::String& suffix);

    // Clamps to the range and shows the value; sends no change message.
    void setValue (double newValue);
    double getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }

    void applyTheme();
    // Centres the text block, moved by the theme's nudge, and keeps it whole:
    // narrowed or made smaller to fit the width and the room between the
    // chevrons, and shifted off a chevron the nudge moved it onto.
    void centreText();

    // The text shown for a value, without the suffix ("-0.0" shows as "0.0").
    static juce::String displayText (double value);
    // The number at the start of typed text: leading blanks and plus signs
    // skipped, then digits, points, commas and minus signs up to the first
    // other character, read as JUCE reads a double (0 when there is none).
    static double parseTypedText (const juce::String& text);

    void returnPressed() override;
    void escapePressed() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;

    void timerCallback() override;

    // How long after the click that starts editing a double-click resets.
    static constexpr int CLICK_WINDOW_MS = 400;
    static constexpr int MAX_TYPED_CHARACTERS = 6;
    // Rows kept free of text at the top and at the bottom edge: the chevrons
    // (rows 2 to 6 from the edge) and two clear rows, so they never seem to
    // touch the text.
    static constexpr int CHEVRON_CLEARANCE = 9;

private:
    bool isEditing() const;
    void fitTextBetweenChevrons();
    // Rows of the spinner the text's ink covers, with the scrolling area
    // moved down by viewportShift rows from its place at the border.
    juce::Range<int> textInkRows (int viewportShift) const;
    static void takeAwayKeyboardFocus();

    bool dragging = false;
    juce::Point<float> lastDragPosition;
    double value = 1.0;
    juce::String suffix;
    bool escaped = false;
    double minimum = 0.01;
    double maximum = 100.0;
    double defaultValue = 1.0;
    double sensitivity = 1.0;
    bool logarithmic = false;
    float verticalTextNudge = 0.0f;
    juce::Font textFont;   // the theme's; the text may be shown narrower or smaller
    bool clickPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueSpinner)
};
