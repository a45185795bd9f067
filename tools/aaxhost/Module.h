// Loads an AAX module with dlopen and finds its seven exports by name.
#pragma once

#include <cstdint>
#include <string>

// The component-model types the entry points are defined with. A function
// called through a pointer of another type is undefined behaviour, so the host
// names them as the published entry points do; it never looks inside them.
class IACFUnknown;
struct acfUID;

namespace aaxhost
{
using RegisterPluginFn = int32_t (*) (IACFUnknown* host, IACFUnknown** out);
using RegisterComponentFn = int32_t (*) (IACFUnknown* host, uint32_t index, IACFUnknown** out);
using GetClassFactoryFn = int32_t (*) (IACFUnknown* host, const acfUID* clsid, const acfUID* iid, void** out);
using CanUnloadNowFn = int32_t (*) (IACFUnknown* host);
using StartupFn = int32_t (*) (IACFUnknown* host);
using ShutdownFn = int32_t (*) (IACFUnknown* host);
using GetSDKVersionFn = int32_t (*) (uint64_t* version);

// The three operations every object of a plug-in answers, as the host calls them.
#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
struct PluginUnknown
{
    virtual int32_t QueryInterface (const void* iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};
#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    bool isLoaded() const noexcept { return mHandle != nullptr; }
    const std::string& error() const noexcept { return mError; }
    void* symbol (const char* name) const;

    // True when the module exports all seven entry points.
    bool hasEntryPoints() const noexcept;

    // The seven entry points, each called through the type it is defined with.
    int32_t registerPlugin (void* host, void** out) const;
    int32_t registerComponent (void* host, uint32_t index, void** out) const;
    int32_t getClassFactory (void* host, const void* clsid, const void* iid, void** out) const;
    int32_t canUnloadNow (void* host) const;
    int32_t startup (void* host) const;
    int32_t shutdown (void* host) const;
    int32_t getSDKVersion (uint64_t* version) const;

private:
    void* mHandle = nullptr;
    std::string mError;

    RegisterPluginFn mRegisterPlugin = nullptr;
    RegisterComponentFn mRegisterComponent = nullptr;
    GetClassFactoryFn mGetClassFactory = nullptr;
    CanUnloadNowFn mCanUnloadNow = nullptr;
    StartupFn mStartup = nullptr;
    ShutdownFn mShutdown = nullptr;
    GetSDKVersionFn mGetSDKVersion = nullptr;
};
} // namespace aaxhost
