#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Lets a text field show its whole text at the size the theme gives the
    field. A text wider than the field is narrowed, as JUCE's labels narrow
    theirs, down to MIN_HORIZONTAL_SCALE, and made smaller beyond that, so it
    is never cut at the field's edge.
*/
namespace TextFit
{
    // How far a text is narrowed before it is made smaller instead.
    constexpr float MIN_HORIZONTAL_SCALE = 0.7f;

    // font, narrowed and then made smaller as far as needed for text to be at
    // most width wide; font itself when the text fits.
    juce::Font toWidth (const juce::Font& font, const juce::String& text, float width);

    // The width a single-line editor lays its text out in: its inside less
    // the left indent and the room JUCE keeps for the caret.
    float textAreaWidth (const juce::TextEditor& editor);

    // Gives all the editor's text font, fitted to the editor's text and width.
    void fitEditorText (juce::TextEditor& editor, const juce::Font& font);

    // Where the ink of a single line of text lies, relative to its baseline.
    juce::Rectangle<float> inkBounds (const juce::Font& font, const juce::String& text);
}
