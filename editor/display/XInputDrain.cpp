#if defined (__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "XInputDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if defined (__linux__)
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace
{
    // Short against a click, long against the cost: one look at a local queue.
    constexpr int DRAIN_INTERVAL_MS = 15;
}

XInputDrain::~XInputDrain()
{
    stopTimer();
}

void XInputDrain::start()
{
   #if defined (__linux__)
    startTimer (DRAIN_INTERVAL_MS);
   #endif
}

void XInputDrain::stop()
{
    stopTimer();
}

void XInputDrain::timerCallback()
{
   #if defined (__linux__)
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    int fd = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();

        // Only what is queued already: the socket has its own callback.
        if (x->xEventsQueued (display, QueuedAlready) <= 0)
            return;

        fd = x->xConnectionNumber (display);
    }

    // JUCE's own callback for the connection reads and dispatches the queue.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
   #endif
}
