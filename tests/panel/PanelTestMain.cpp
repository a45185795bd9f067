// The panel tests run JUCE's GUI in this process on a real X server: X must be
// thread-safe (the OpenGL thread and the audio thread of some tests) and must
// not end the run on a harmless protocol error before JUCE installs handlers.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include "../common/KeepGLDriversLoaded.h"

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    keepGLDriversLoaded();

    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
