#include "LibraryPin.h"

#include <dlfcn.h>
#include <link.h>

namespace zel
{
bool keepLibraryLoaded (const void* address)
{
    Dl_info info {};
    link_map* library = nullptr;
    if (address == nullptr || dladdr1 (address, &info, reinterpret_cast<void**> (&library), RTLD_DL_LINKMAP) == 0
        || library == nullptr)
        return false;

    // The program itself is never unloaded (and cannot be opened by name).
    if (library == static_cast<link_map*> (dlopen (nullptr, RTLD_LAZY | RTLD_NOLOAD)))
        return true;

    // NOLOAD: only the copy that is already mapped. NODELETE: no later
    // dlclose unmaps it (nor what it depends on). The reference this takes
    // is never given back, on purpose.
    return info.dli_fname != nullptr && dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
}
