#include "CrossoverDragger.h"

#include "TextFit.h"
#include "ThemeStore.h"

#include <cmath>
#include <limits>

CrossoverDragger::CrossoverDragger() = default;

void CrossoverDragger::setFrequency (float hz)
{
    frequency = hz;
    repaint();
}

void CrossoverDragger::setCentreX (int x)
{
    const float offset = handleBox.getX() + handleBox.getWidth() / 2.0f;
    setTopLeftPosition ((int) std::floor ((float) x - offset + 0.5f), getY());
}

void CrossoverDragger::applyTheme()
{
    colour = themeColour (themeValue ("crossovers", "color"));
    font = themeFont (themeValue ("crossovers", "font"));
    background = themeColour (themeValue ("crossovers", "background"));
}

juce::String CrossoverDragger::labelText (float hz)
{
    // Truncated, as whole hertz; a value outside the int range (never a real
    // crossover) shows as its nearest limit instead of overflowing.
    const double clamped = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                         (double) std::numeric_limits<int>::max(),
                                         std::isnan (hz) ? 0.0 : (double) hz);
    return juce::String ((int) clamped) + " Hz";
}

void CrossoverDragger::mouseDown (const juce::MouseEvent& e)
{
    grabbed = handleBox.contains (e.position);
}

void CrossoverDragger::mouseDoubleClick (const juce::MouseEvent& e)
{
    grabbed = handleBox.contains (e.position);
}

void CrossoverDragger::mouseUp (const juce::MouseEvent&)
{
    grabbed = false;
}

void CrossoverDragger::resized()
{
    const auto h = (float) getHeight();
    const auto w = (float) getWidth();

    handleBox.setY (std::min (h - 70.0f, h * 3.0f / 4.0f));

    labelBox.setHeight (LABEL_HEIGHT);
    labelBox.setCentre (handleBox.getCentre());
    labelBox.setLeft (handleBox.getRight() + LABEL_GAP);   // keeps the right edge, width not below 0
    labelBox.setRight (w);
}

void CrossoverDragger::paint (juce::Graphics& g)
{
    g.setColour (background);
    g.fillRect (handleBox);

    g.setColour (colour);
    g.drawRect (handleBox, 1.5f);
    g.fillRect (juce::Rectangle<float> (std::floor (handleBox.getX() + handleBox.getWidth() / 2.0f), 0.0f,
                                        1.0f, (float) getHeight()));

    // Near the panel's right edge only part of the label box shows: the text
    // is narrowed, then made smaller, to fit that part (and 2 pixels off the
    // edge) rather than be cut.
    auto box = labelBox;
    if (auto* parent = getParentComponent())
        box.setRight (juce::jmin (box.getRight(), (float) (parent->getWidth() - getX()) - LABEL_EDGE_MARGIN));

    if (box.getWidth() <= 0.0f)
        return;

    const auto text = labelText (frequency);
    g.setFont (TextFit::toWidth (font, text, box.getWidth()));
    g.drawText (text, box, juce::Justification::centredLeft, false);
}
