#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace zeltest
{
// The body of main for tests that run JUCE's GUI side in the test process:
// the tests run on this thread, which JUCE takes as its message thread.
// Listing the tests needs no JUCE. Make Xlib ready before calling this.
inline int runTestsWithJuceGui (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
}
