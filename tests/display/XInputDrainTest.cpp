// Input that another thread's Xlib call read into the connection's queue,
// while an editor's OpenGL context is attached.
#include <gtest/gtest.h>   // before Xlib's macros

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayTestSupport.h"
#include "OpenGLManager.h"

#include <atomic>
#include <thread>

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
        void mouseDown (const juce::MouseEvent&) override { ++downs; }

        std::atomic<int> downs { 0 };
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
    zeltest::pumpMessages (300);   // what the window's creation brings

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    sendClick ((::Window) window.getPeer()->getNativeHandle(), 40, 40);

    // The render thread's round trips read waiting events into the queue and
    // leave the socket empty; this one does it on purpose, with the click
    // already on the socket (the server has sent it before it answers).
    std::thread ([display]
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync (display, False);
    }).join();
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        ASSERT_GT (XEventsQueued (display, QueuedAlready), 0) << "the click is not in the queue";
    }

    // Nothing else comes from the server now; without a look at the queue
    // the click would wait for the next event, however long.
    EXPECT_TRUE (zeltest::pumpUntil ([&] { return window.downs.load() == 1; }, 10000))
        << "the click was left in the queue";
}
