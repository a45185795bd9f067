#pragma once

#include <juce_events/juce_events.h>

/*  Hands the message thread the X events that sit in Xlib's queue unseen.

    JUCE's OpenGL render thread shares the message thread's X connection.
    When one of its calls waits for a reply from the server, Xlib reads every
    event that came before the reply into the connection's queue. The
    message thread only looks at that queue when the connection's socket
    becomes readable, so a click or key press read that way waited for the
    next event from the server, however long that took. While an editor's
    context is attached, a timer on the message thread dispatches what the
    queue holds. Elsewhere than on X11 it does nothing.
*/
class XInputDrain : private juce::Timer
{
public:
    XInputDrain() = default;
    ~XInputDrain() override;

    void start();
    void stop();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (XInputDrain)
};
