// The host side of the end-to-end editor tests: a JUCE GUI process on a real
// X server that loads the VST3 module.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "XlibSetup.h"
#include "../common/KeepGLDriversLoaded.h"

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();
    keepGLDriversLoaded();
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
