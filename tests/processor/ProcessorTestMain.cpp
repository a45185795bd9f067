// In-process processor tests: the processor, its rings and its update check
// run in this process on JUCE's message loop, against a real local HTTP
// server. X is made thread-safe first, as the editor tests do.
#include "ProcessorTestSupport.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <csignal>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);

    // The local test server writes to clients that may have hung up.
    std::signal (SIGPIPE, SIG_IGN);

    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
