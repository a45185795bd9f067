#include "TextFit.h"

namespace TextFit
{
// JUCE keeps this much room right of the text for the caret.
static constexpr int CARET_ROOM = 2;

juce::Font toWidth (const juce::Font& font, const juce::String& text, float width)
{
    const auto natural = font.withHorizontalScale (1.0f);
    const float textWidth = natural.getStringWidthFloat (text);

    if (textWidth <= width || textWidth <= 0.0f)
        return font;

    // A hair under the exact ratio, so rounding never tips it over the edge.
    const float scale = juce::jmax (0.0f, width) / textWidth * 0.999f;

    if (scale >= MIN_HORIZONTAL_SCALE)
        return natural.withHorizontalScale (scale);

    // Glyph widths follow the height, so the rest comes from a smaller text.
    return natural.withHeight (natural.getHeight() * scale / MIN_HORIZONTAL_SCALE)
                  .withHorizontalScale (MIN_HORIZONTAL_SCALE);
}

float textAreaWidth (const juce::TextEditor& editor)
{
    return (float) (editor.getWidth() - editor.getBorder().getLeftAndRight()
                    - editor.getLeftIndent() - CARET_ROOM);
}

void fitEditorText (juce::TextEditor& editor, const juce::Font& font)
{
    const auto fitted = toWidth (font, editor.getText(), textAreaWidth (editor));

    if (fitted != editor.getFont())
        editor.applyFontToAllText (fitted, true);
}

juce::Rectangle<float> inkBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}
}
