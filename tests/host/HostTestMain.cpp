// Host tests run JUCE's message loop on this thread, load the module under a
// real X server and talk HTTP to a local server.
#include "XlibSetup.h"
#include "../common/GuiTestMain.h"
#include "../common/KeepGLDriversLoaded.h"
#include <csignal>

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();
    keepGLDriversLoaded();   // the editor draws through OpenGL
    std::signal (SIGPIPE, SIG_IGN);   // the local server writes to clients that may have hung up

    return zeltest::runTestsWithJuceGui (argc, argv);
}
