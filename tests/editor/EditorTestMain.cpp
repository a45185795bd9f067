// Test entry for the editor tests: JUCE's GUI side runs in this process on a
// real X server, so X must be thread-safe and must not end the process on a
// harmless protocol error before JUCE installs its own handlers.
#include "XlibSetup.h"
#include "../common/GuiTestMain.h"

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();
    return zeltest::runTestsWithJuceGui (argc, argv);
}
