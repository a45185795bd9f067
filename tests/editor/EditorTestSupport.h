#pragma once

// Helpers for editor tests that need a real window: a top-level window on the
// X server, mouse and key input fed through the window's peer exactly as the
// X event handler feeds it, and a message pump.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace juce
{
// JUCE's own single-step message dispatch (what runDispatchLoopUntil uses;
// that one is compiled out because modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace editortest
{
// Delivers posted messages, timer callbacks and X events for about ms.
inline void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

// Pumps until the condition holds or timeoutMs have passed.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages (5);
    }
    return true;
}

// A plain top-level window at a fixed place on the screen.
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (int w = 400, int h = 300)
    {
        setOpaque (true);
        setBounds (100, 100, w, h);

        // The window itself does not take the focus: X's focus event for a
        // new window can arrive late (Xlib may hold it in its queue), and
        // JUCE then gives the focus to the window, unless the window does
        // not want it and one of its children already has it. The sink holds
        // the focus until a test moves it to a field.
        focusSink.setWantsKeyboardFocus (true);
        focusSink.setExplicitFocusOrder (1);
        focusSink.setBounds (0, 0, 1, 1);
        addAndMakeVisible (focusSink);
    }

    ~TestWindow() override
    {
        if (isOnDesktop())
            removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    // Puts the window on the screen and waits until it has the focus.
    bool open()
    {
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
        return pumpUntil ([this] { return isShowing() && getPeer() != nullptr && getPeer()->isFocused()
                                          && focusSink.hasKeyboardFocus (false); });
    }

    juce::Component focusSink;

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
