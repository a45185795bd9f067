// The host side of the end-to-end editor tests: a JUCE GUI process on a real
// X server that loads the VST3 module.
#include "XlibSetup.h"
#include "../common/GuiTestMain.h"
#include "../common/KeepGLDriversLoaded.h"

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();
    keepGLDriversLoaded();
    return zeltest::runTestsWithJuceGui (argc, argv);
}
