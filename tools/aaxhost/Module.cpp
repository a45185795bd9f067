#include "Module.h"

#include <dlfcn.h>

namespace aaxhost
{
Module::Module (const std::string& path)
{
    mHandle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (mHandle == nullptr)
    {
        const char* message = dlerror();
        mError = message != nullptr ? message : "dlopen failed";
        return;
    }

    registerPlugin = reinterpret_cast<RegisterPluginFn> (symbol ("ACFRegisterPlugin"));
    registerComponent = reinterpret_cast<RegisterComponentFn> (symbol ("ACFRegisterComponent"));
    getClassFactory = reinterpret_cast<GetClassFactoryFn> (symbol ("ACFGetClassFactory"));
    canUnloadNow = reinterpret_cast<CanUnloadNowFn> (symbol ("ACFCanUnloadNow"));
    startup = reinterpret_cast<StartupFn> (symbol ("ACFStartup"));
    shutdown = reinterpret_cast<ShutdownFn> (symbol ("ACFShutdown"));
    getSDKVersion = reinterpret_cast<GetSDKVersionFn> (symbol ("ACFGetSDKVersion"));
}

Module::~Module()
{
    if (mHandle != nullptr)
        dlclose (mHandle);
}

void* Module::symbol (const char* name) const
{
    return mHandle != nullptr ? dlsym (mHandle, name) : nullptr;
}
} // namespace aaxhost
