#pragma once

#include "OpenGLManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A top-level window that owns the OpenGL context, as the main panel does.
struct DisplayHost : public juce::Component, public OpenGLManager
{
    DisplayHost (int w, int h)
    {
        setOpaque (true);
        setBounds (60, 60, w, h);
        addToDesktop (0);
        setVisible (true);
    }

    ~DisplayHost() override
    {
        detachContext();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};
