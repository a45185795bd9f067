#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  One level mark of a linear slider, kept by ZelLookAndFeel and painted into
    the slider's track: mark i fills the stretch from mark i - 1 (the range
    start for mark 0) up to its own value, when it lies further along.
*/
struct SliderMark
{
    const juce::Component* slider = nullptr;    // compared only, never dereferenced
    int index = 0;                              // 0 first on each slider
    juce::uint32 colour = 0xffffffff;           // ARGB
    float value = 0.0f;                         // in the slider's own units (dB)
    bool visible = true;                        // painting stops at the first hidden mark
};
