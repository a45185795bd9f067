/*
 * Opens a shared library with dlopen and looks up the seven entry points by name as typed function
 * pointers, and each wrapper casts the host's untyped pointers to the entry point's declared types
 * and forwards the call. A failed load keeps the dlerror text and leaves every pointer null. A
 * missing export leaves only its own pointer null, and the constructor still succeeds. The
 * wrappers call through their pointer unchecked, so callers check isLoaded and hasEntryPoints
 * first.
 */
#include "Module.h"

#include <dlfcn.h>

namespace aaxhost
{
Module::Module (const std::string& path)
{
    // RTLD_NOW resolves all of the library's undefined symbols here, so a missing dependency fails
    // the load rather than a later call. RTLD_LOCAL keeps its symbols out of the global scope, so
    // separately loaded modules do not bind to each other's.
    mHandle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (mHandle == nullptr)
    {
        // dlerror is read at once because the next dl call can replace its message. The fallback
        // covers a null message.
        const char* message = dlerror();
        mError = message != nullptr ? message : "dlopen failed";
        return;
    }

    mRegisterPlugin = reinterpret_cast<RegisterPluginFn> (symbol ("ACFRegisterPlugin"));
    mRegisterComponent = reinterpret_cast<RegisterComponentFn> (symbol ("ACFRegisterComponent"));
    mGetClassFactory = reinterpret_cast<GetClassFactoryFn> (symbol ("ACFGetClassFactory"));
    mCanUnloadNow = reinterpret_cast<CanUnloadNowFn> (symbol ("ACFCanUnloadNow"));
    mStartup = reinterpret_cast<StartupFn> (symbol ("ACFStartup"));
    mShutdown = reinterpret_cast<ShutdownFn> (symbol ("ACFShutdown"));
    mGetSDKVersion = reinterpret_cast<GetSDKVersionFn> (symbol ("ACFGetSDKVersion"));
}

Module::~Module()
{
    if (mHandle != nullptr)
        dlclose (mHandle);
}

void* Module::symbol (const char* name) const
{
    // With a null handle, glibc's dlsym would search the default global scope, so a failed load
    // must yield null here instead.
    return mHandle != nullptr ? dlsym (mHandle, name) : nullptr;
}

bool Module::hasEntryPoints() const noexcept
{
    return mRegisterPlugin != nullptr && mRegisterComponent != nullptr && mGetClassFactory != nullptr
        && mCanUnloadNow != nullptr && mStartup != nullptr && mShutdown != nullptr && mGetSDKVersion != nullptr;
}

int32_t Module::registerPlugin (void* host, void** out) const
{
    return mRegisterPlugin (static_cast<IACFUnknown*> (host), reinterpret_cast<IACFUnknown**> (out));
}

int32_t Module::registerComponent (void* host, uint32_t index, void** out) const
{
    return mRegisterComponent (static_cast<IACFUnknown*> (host), index, reinterpret_cast<IACFUnknown**> (out));
}

int32_t Module::getClassFactory (void* host, const void* clsid, const void* iid, void** out) const
{
    return mGetClassFactory (static_cast<IACFUnknown*> (host), static_cast<const acfUID*> (clsid),
                             static_cast<const acfUID*> (iid), out);
}

int32_t Module::canUnloadNow (void* host) const { return mCanUnloadNow (static_cast<IACFUnknown*> (host)); }
int32_t Module::startup (void* host) const      { return mStartup (static_cast<IACFUnknown*> (host)); }
int32_t Module::shutdown (void* host) const     { return mShutdown (static_cast<IACFUnknown*> (host)); }
int32_t Module::getSDKVersion (uint64_t* version) const { return mGetSDKVersion (version); }
} // namespace aaxhost
