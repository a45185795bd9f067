#include "ZelLogoComponent.h"

#include "EmbeddedResource.h"
#include "ZelPanel.h"

ZelLogoComponent::ZelLogoComponent()
{
    int size = 0;
    if (const char* data = findEmbeddedResource ("zel_logo.png", size))
        logo = juce::Drawable::createFromImageData (data, (size_t) size);

    setSize (1352, 48);
}

ZelLogoComponent::~ZelLogoComponent() = default;

juce::MouseCursor ZelLogoComponent::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void ZelLogoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));

    // The picture is four times the drawn size so that it stays sharp on
    // scaled displays; it never grows beyond its rectangle.
    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<float> (8.0f, 8.0f, 338.0f, 32.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
}

void ZelLogoComponent::resized()
{
}

void ZelLogoComponent::mouseUp (const juce::MouseEvent&)
{
    auto* panel = findParentComponentOfClass<ZelPanel>();
    if (panel == nullptr)
        return;

    if (! isMouseOver (false))
        return;

    panel->showAboutPanel();
}
