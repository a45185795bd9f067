// In-process processor tests: the processor, its rings and its update check
// run in this process on JUCE's message loop, against a real local HTTP
// server. X is made thread-safe first, as the editor tests do.
#include "XlibSetup.h"
#include "../common/GuiTestMain.h"
#include <csignal>

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();

    // The local test server writes to clients that may have hung up.
    std::signal (SIGPIPE, SIG_IGN);

    return zeltest::runTestsWithJuceGui (argc, argv);
}
