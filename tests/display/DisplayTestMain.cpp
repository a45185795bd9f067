#include "XlibSetup.h"
#include "../common/GuiTestMain.h"

#include <dlfcn.h>

int main (int argc, char** argv)
{
    // Keeps Mesa's software driver loaded for the whole run, so that the leak
    // checker of the sanitizer build can still name its process-lifetime
    // allocations (and the suppressions match them) after the last context.
    dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

    // A window that goes away under us must not kill the test run.
    zelhost::installXlibThreadingAndErrorHandler();

    return zeltest::runTestsWithJuceGui (argc, argv);
}
