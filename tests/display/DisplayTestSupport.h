#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "../common/MessagePump.h"
#include "../common/ScreenGrab.h"

namespace zeltest
{
    // Sends a mouse event through the component's window peer, the way the
    // X event loop does. position is relative to the component.
    enum class Mouse { move, down, drag, up, exit };
    void sendMouse (juce::Component& target, Mouse kind, juce::Point<float> position);
    void clickAt (juce::Component& target, juce::Point<float> position);
    void doubleClickAt (juce::Component& target, juce::Point<float> position);
    void dragFromTo (juce::Component& target, juce::Point<float> from, juce::Point<float> to);

    bool isBlack (juce::Colour c, int tolerance = 0);
    float brightness (juce::Colour c);
}

namespace zeltest
{
    // A software copy of any image (an OpenGL framebuffer image is read back;
    // call that on the render thread with its context current).
    juce::Image toSoftware (const juce::Image& source, juce::Rectangle<int> area);
}

namespace zeltest
{
    // Render thread: the pixels inside the current viewport, top row first.
    juce::Image readViewport();
}
