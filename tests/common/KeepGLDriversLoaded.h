#pragma once

#include <dlfcn.h>
#include <initializer_list>

/*  Mesa unloads its software GL driver when the last context goes. Its
    process-lifetime allocations then have no library left to be named by, so
    the leak checker of the sanitizer build cannot match them against the
    suppressions of tests/lsan.supp. Loading the driver once more, never to be
    unloaded, keeps their names.
*/
inline void keepGLDriversLoaded()
{
    for (const char* library : { "libGLX_mesa.so.0",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "libLLVM-15.so.1" })
        dlopen (library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
