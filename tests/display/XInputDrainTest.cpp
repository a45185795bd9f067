// Input that another thread's Xlib call read into the connection's queue,
// while an editor's OpenGL context is attached.
#include <gtest/gtest.h>   // before Xlib's macros

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayTestSupport.h"
#include "OpenGLManager.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct ClickedGLWindow : public juce::Component, public OpenGLManager
    {
        ClickedGLWindow()
        {
            setOpaque (true);
            setBounds (60, 60, 300, 200);
            addToDesktop (0);
            setVisible (true);
            attachContextTo (*this);
        }

        ~ClickedGLWindow() override { detachContext(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

        void renderOpenGL() override
        {
            OpenGLManager::renderOpenGL();
            ++frames;
        }

        void mouseDown (const juce::MouseEvent&) override
        {
            lastDownMs = juce::Time::getMillisecondCounterHiRes();
            ++downs;
        }

        std::atomic<int> frames { 0 };
        std::atomic<int> downs { 0 };
        double lastDownMs = 0;   // message thread
    };

    // A click from another client, as a pointer device would give it.
    void sendClick (::Window window, int x, int y)
    {
        auto* other = XOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);

        for (const auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = other;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow (other);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.same_screen = True;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
            XSendEvent (other, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }

        XSync (other, False);
        XCloseDisplay (other);
    }
}

TEST (XInputDrain, AClickReadIntoTheQueueByAnotherThreadIsHandled)
{
    ClickedGLWindow window;
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return window.isShowing() && window.getOpenGLContext().isAttached(); }, 15000));
    // The context's start-up (its window mapped, exposed, moved) sends X
    // events for a while, longer on a busy machine; each would wake the
    // socket and take a queued click along before its time. By the first
    // frame it has ended.
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return window.frames.load() > 0; }, 15000));
    zeltest::pumpMessages (300);   // what the window's creation brings

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const auto windowHandle = (::Window) window.getPeer()->getNativeHandle();

    // Each timed click is queued right after the one before it was handled,
    // by a tick of the drain: the next tick is then about a whole interval
    // away, so the delays show the interval itself rather than a chance share
    // of it. Their median is held to a bound some seven ticks long: medians
    // on a busy machine stay under 40 ms, and a drain that leaves a click a
    // fifth of a second late fails it. Click 0 is not timed: the window's first
    // click brings X events of its own soon after, which can wake the socket
    // and take the next queued click along early.
    constexpr int clicks = 7;
    constexpr double maxMedianDelayMs = 100;
    std::vector<double> delaysMs;

    for (int i = 0; i <= clicks; ++i)
    {
        SCOPED_TRACE ("click " + std::to_string (i));
        sendClick (windowHandle, 40, 40);

        // The render thread's round trips read waiting events into the queue
        // and leave the socket empty; this one does it on purpose, with the
        // click already on the socket (the server has sent it before it
        // answers).
        std::thread ([display]
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            XSync (display, False);
        }).join();
        const auto queuedMs = juce::Time::getMillisecondCounterHiRes();
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            ASSERT_GT (XEventsQueued (display, QueuedAlready), 0) << "the click is not in the queue";
        }

        // Nothing else comes from the server now; without a look at the
        // queue the click would wait for the next event, however long.
        ASSERT_TRUE (zeltest::pumpUntil ([&] { return window.downs.load() == i + 1; }, 10000))
            << "the click was left in the queue";

        if (i == 0)
            zeltest::pumpMessages (300);   // what the first click brings
        else
            delaysMs.push_back (window.lastDownMs - queuedMs);
    }

    juce::String list;
    for (const auto d : delaysMs)
        list << juce::String (d, 1) << " ";
    ::testing::Test::RecordProperty ("clickDelaysMs", list.trim().toStdString());

    auto sorted = delaysMs;
    std::sort (sorted.begin(), sorted.end());
    const auto median = sorted[sorted.size() / 2];
    EXPECT_LT (median, maxMedianDelayMs) << "the queued clicks waited " << median << " ms (median) for their mouseDown, "
                                         << median - maxMedianDelayMs << " ms over the bound; each click's wait in ms: " << list;
}
