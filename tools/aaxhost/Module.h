// Loads an AAX module with dlopen and finds its seven exports by name.
#pragma once

#include <cstdint>
#include <string>

namespace aaxhost
{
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
    using RegisterPluginFn = int32_t (*) (void* host, void** out);
    using RegisterComponentFn = int32_t (*) (void* host, uint32_t index, void** out);
    using GetClassFactoryFn = int32_t (*) (void* host, const void* clsid, const void* iid, void** out);
    using CanUnloadNowFn = int32_t (*) (void* host);
    using StartupFn = int32_t (*) (void* host);
    using ShutdownFn = int32_t (*) (void* host);
    using GetSDKVersionFn = int32_t (*) (uint64_t* version);

    explicit Module (const std::string& path);
    ~Module();

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    bool isLoaded() const noexcept { return mHandle != nullptr; }
    const std::string& error() const noexcept { return mError; }
    void* symbol (const char* name) const;

    RegisterPluginFn registerPlugin = nullptr;
    RegisterComponentFn registerComponent = nullptr;
    GetClassFactoryFn getClassFactory = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
    StartupFn startup = nullptr;
    ShutdownFn shutdown = nullptr;
    GetSDKVersionFn getSDKVersion = nullptr;

private:
    void* mHandle = nullptr;
    std::string mError;
};
} // namespace aaxhost
