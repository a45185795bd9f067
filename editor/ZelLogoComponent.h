#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The logo strip across the top of the main panel. A click on it opens the
    about overlay of the ZelPanel it sits in.
*/
class ZelLogoComponent : public juce::Component
{
public:
    ZelLogoComponent();
    ~ZelLogoComponent() override;

    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::Drawable> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelLogoComponent)
};
