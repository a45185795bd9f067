/*
 * Prepares Xlib for multithreaded use and installs an error handler that discards every X error.
 */
#include "XlibSetup.h"
#include <X11/Xlib.h>

namespace zelhost
{
namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
int ignoreXIOError (Display*) { return 0; }
}

void installXlibThreadingAndErrorHandler()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    (void) ignoreXIOError;
}
}
