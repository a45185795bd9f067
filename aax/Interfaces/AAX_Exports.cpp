// The entry points the AAX host looks up by name. JUCE's AAX client compiles this
// file into its own translation unit; every export keeps default visibility.
#include "AAX_Init.h"
#include "AAX_Version.h"
#include "AAX_Errors.h"
#include "CACFUnknown.h"

// The AAX module runs JUCE's message loop from start-up to shut-down; other modules
// built from the library (test fixtures) have none.
#if ZEL_AAX_MESSAGE_LOOP
 #include "ZelAaxMessageLoop.h"
#endif

#if defined (_WIN32)
 #define AAX_EXPORT extern "C" __declspec (dllexport)
#else
 #define AAX_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

AAX_EXPORT ACFRESULT ACFRegisterPlugin (IACFUnknown* host, IACFUnknown** out);
AAX_EXPORT ACFRESULT ACFRegisterComponent (IACFUnknown* host, uint32_t index, IACFUnknown** out);
AAX_EXPORT ACFRESULT ACFGetClassFactory (IACFUnknown* host, const acfCLSID* clsid, const acfIID* iid, void** out);
AAX_EXPORT ACFRESULT ACFCanUnloadNow (IACFUnknown* host);
AAX_EXPORT ACFRESULT ACFStartup (IACFUnknown* host);
AAX_EXPORT ACFRESULT ACFShutdown (IACFUnknown* host);
AAX_EXPORT ACFRESULT ACFGetSDKVersion (uint64_t* version);

AAX_EXPORT ACFRESULT ACFRegisterPlugin (IACFUnknown* host, IACFUnknown** out)
{
    try
    {
        return AAXRegisterPlugin (host, out);
    }
    catch (...)
    {
        return kACFErrUnexpected;
    }
}

AAX_EXPORT ACFRESULT ACFRegisterComponent (IACFUnknown*, uint32_t, IACFUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;

    return kACFNoError;
}

AAX_EXPORT ACFRESULT ACFGetClassFactory (IACFUnknown*, const acfCLSID*, const acfIID*, void** out)
{
    if (out != nullptr)
        *out = nullptr;

    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_EXPORT ACFRESULT ACFCanUnloadNow (IACFUnknown*)
{
    return ACFLiveObjectCount();
}

AAX_EXPORT ACFRESULT ACFStartup (IACFUnknown* host)
{
    // A null host removes installed services: that is a shut-down.
    if (host == nullptr && gInstalledHostServices != nullptr)
        return ACFShutdown (nullptr);

    try
    {
       #if ZEL_AAX_MESSAGE_LOOP
        ZelAaxStartMessageLoop();
       #endif
        return AAX_InstallHostServices (host);
    }
    catch (...)
    {
        return kACFErrUnexpected;
    }
}

AAX_EXPORT ACFRESULT ACFShutdown (IACFUnknown*)
{
    // The message thread goes first: work still running on it may trace
    // through the host services until it has stopped.
   #if ZEL_AAX_MESSAGE_LOOP
    try
    {
        ZelAaxStopMessageLoop();
    }
    catch (...)
    {
    }
   #endif

    AAX_RemoveHostServices();
    return kACFNoError;
}

AAX_EXPORT ACFRESULT ACFGetSDKVersion (uint64_t* version)
{
    if (version != nullptr)
        *version = kAAX_SDKVersion;

    return kACFNoError;
}
