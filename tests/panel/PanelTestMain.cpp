// The panel tests run JUCE's GUI in this process on a real X server: X must be
// thread-safe (the OpenGL thread and the audio thread of some tests) and must
// not end the run on a harmless protocol error before JUCE installs handlers.
#include "XlibSetup.h"
#include "../common/GuiTestMain.h"
#include "../common/KeepGLDriversLoaded.h"

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();
    keepGLDriversLoaded();
    return zeltest::runTestsWithJuceGui (argc, argv);
}
