#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zeltest
{
// What the X server shows in the given screen rectangle (physical pixels);
// a black picture when no display is reachable.
juce::Image grabScreen (juce::Rectangle<int> screenArea);
}
