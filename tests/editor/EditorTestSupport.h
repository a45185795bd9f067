#pragma once

// Helpers for editor tests that need a real window: a top-level window on the
// X server, mouse and key input fed through the window's peer exactly as the
// X event handler feeds it, and a message pump.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "../common/HangWatchdog.h"
#include "../common/MessagePump.h"

namespace editortest
{
inline void pumpMessages (int ms) { zeltest::pumpMessages (ms); }

inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    return zeltest::pumpUntil (condition, timeoutMs);
}

// A plain top-level window at a fixed place on the screen.
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (int w = 400, int h = 300)
    {
        setOpaque (true);
        setBounds (100, 100, w, h);
    }

    ~TestWindow() override
    {
        if (isOnDesktop())
            removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    // X's focus event for the window can reach JUCE late: Xlib reads it into
    // its queue during a round trip, and JUCE only looks there when the
    // socket has more to read, maybe seconds later. JUCE then gives the focus
    // to the window's default child. Here nobody gets the focus that way:
    // only clicks and explicit grabs, as the tests intend.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        struct NoDefault : public juce::KeyboardFocusTraverser
        {
            juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
        };
        return std::make_unique<NoDefault>();
    }

    // Puts the window on the screen and waits until X gives it the focus.
    bool open()
    {
        addToDesktop (0);
        setVisible (true);
        toFront (true);

        // A grab made before X has mapped the window is ignored: keep asking.
        const bool focused = pumpUntil ([this]
        {
            if (! isShowing() || getPeer() == nullptr)
                return false;
            if (getPeer()->isFocused())
                return true;
            getPeer()->grabFocus();
            return false;
        }, 5000);

        // Let the events of the mapping arrive now rather than during the test.
        pumpMessages (100);
        const bool stillFocused = getPeer() != nullptr && getPeer()->isFocused();
        return focused && stillFocused && juce::Component::getCurrentlyFocusedComponent() == nullptr;
    }

    juce::ComponentPeer& peer() { return *getPeer(); }

    // Mouse input in the coordinates of the window. Event times follow the
    // clock (JUCE tells clicks from double-clicks by them), at least gapMs
    // after the previous event.
    void mouse (juce::Point<float> pos, bool buttonDown, int gapMs = 10)
    {
        lastEventTime = std::max (lastEventTime + gapMs, juce::Time::currentTimeMillis());
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                     : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, lastEventTime);
    }

    void click (juce::Point<float> pos)
    {
        mouse (pos, false);
        mouse (pos, true);
        mouse (pos, false, 50);
    }

    juce::int64 lastEventTime = 0;

    void key (const juce::KeyPress& k) { peer().handleKeyPress (k); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            key (juce::KeyPress ((int) c, 0, c));
    }
};

// Counts change messages and records the value at each.
template <typename Source>
struct ChangeRecorder : public juce::ChangeListener
{
    explicit ChangeRecorder (Source& s) : source (s) { source.addChangeListener (this); }
    ~ChangeRecorder() override { source.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { values.push_back (source.getValue()); }

    Source& source;
    std::vector<double> values;
};
} // namespace editortest
