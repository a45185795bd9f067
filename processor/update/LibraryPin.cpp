#include "LibraryPin.h"

#include <dlfcn.h>

namespace zel
{
bool keepLibraryLoaded (const void* address)
{
    Dl_info info {};
    if (address == nullptr || dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return false;

    // NOLOAD: only the copy that is already mapped. NODELETE: no later
    // dlclose unmaps it (nor what it depends on). The reference this takes
    // is never given back, on purpose.
    return dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
}
