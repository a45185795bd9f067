#pragma once

#include "SliderMark.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  The editor's look: the embedded typefaces, text-button backgrounds and
    flat linear sliders with dB ticks and level marks, coloured from the theme.

    One instance is shared by every editor of the process (hold it in a
    juce::SharedResourcePointer) and installed as the Desktop's default
    look-and-feel, so the theme's font names ("quicksand", "aileron",
    "aileron+") reach the embedded typefaces in every component.

    The mark store holds the level marks that the main panel writes from its
    meters. A slider's marks go with it: they are dropped when the slider is
    deleted, so a later slider at the same address never finds them.

    Message thread only, except getTypefaceForFont, which only reads
    typefaces fixed at construction and may run on the OpenGL render thread.
*/
class ZelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ZelLookAndFeel();
    ~ZelLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    void drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                     juce::Slider& slider) override;
    void drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                juce::Slider& slider) override;

    // The mark (slider, index), or null when there is none.
    SliderMark* findMark (const juce::Component* slider, int index);
    // The mark (slider, index); a new one (opaque white, value 0, visible) is
    // put at the front of the store when there is none. The reference holds
    // until the store next gains or drops a mark.
    SliderMark& getMark (juce::Component* slider, int index);

    // Set one field of the mark, then repaint the slider.
    void setMarkVisible (juce::Component* slider, int index, bool visible);
    void setMarkValue (juce::Component* slider, int index, float value);
    void setMarkColour (juce::Component* slider, int index, juce::uint32 argb);
    float getMarkValue (juce::Component* slider, int index);

    // Drops every mark of the slider. Happens by itself when the slider is
    // deleted; a panel may call it earlier.
    void removeMarks (const juce::Component* slider);
    int getNumMarks() const noexcept { return marks.size(); }

private:
    // Drops a slider's marks when the slider is deleted.
    struct SliderWatcher : public juce::ComponentListener
    {
        explicit SliderWatcher (ZelLookAndFeel& owner) : lookAndFeel (owner) {}
        void componentBeingDeleted (juce::Component& component) override;

        ZelLookAndFeel& lookAndFeel;
        juce::Array<juce::Component*> watched;
    };

    juce::Typeface::Ptr embeddedOr (const juce::Typeface::Ptr& typeface, const juce::Font& font);

    juce::Array<SliderMark> marks;
    juce::Typeface::Ptr quicksandRegular;
    juce::Typeface::Ptr quicksandBold;
    juce::Typeface::Ptr aileronRegular;
    juce::Typeface::Ptr aileronSemiBold;
    juce::Typeface::Ptr aileronBold;
    juce::Typeface::Ptr aileronHeavy;
    juce::Typeface::Ptr defaultSansRegular;
    juce::Typeface::Ptr defaultSansBold;
    SliderWatcher sliderWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelLookAndFeel)
};
