#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The handle of one crossover frequency on the spectrum panel: a vertical
    line over the full height, a grab box on it and the frequency beside the
    box. The panel moves, shows and hides it and does the dragging; the
    handle only records whether a press landed in its box (isGrabbed) and
    paints itself. The line runs 10 pixels right of the handle's left edge.
*/
class CrossoverDragger : public juce::Component
{
public:
    CrossoverDragger();
    ~CrossoverDragger() override = default;

    void setFrequency (float hz);
    float getFrequency() const noexcept { return frequency; }

    // Moves the handle (keeping y and size) so that its line lies at x, in
    // the parent's coordinates.
    void setCentreX (int x);

    void applyTheme();

    // A press or double-click landed in the grab box; cleared by mouse-up.
    bool isGrabbed() const noexcept { return grabbed; }
    juce::Rectangle<float> getHandleBox() const noexcept { return handleBox; }
    juce::Rectangle<float> getLabelBox() const noexcept { return labelBox; }

    // The label: the frequency truncated to whole hertz ("1000 Hz").
    static juce::String labelText (float hz);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr float HANDLE_WIDTH = 20.0f;
    static constexpr float HANDLE_HEIGHT = 40.0f;
    static constexpr float LABEL_HEIGHT = 16.0f;
    static constexpr float LABEL_EDGE_MARGIN = 2.0f;   // room kept right of a label the panel edge cuts
    static constexpr float LABEL_GAP = 8.0f;

private:
    juce::Rectangle<float> handleBox { 0.0f, 0.0f, HANDLE_WIDTH, HANDLE_HEIGHT };
    juce::Rectangle<float> labelBox;
    bool grabbed = false;
    float frequency = 1000.0f;
    juce::Colour colour;
    juce::Colour background;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverDragger)
};
