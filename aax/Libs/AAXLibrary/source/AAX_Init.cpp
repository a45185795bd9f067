#include "AAX_Init.h"
#include "AAX_Assert.h"
#include "AAX_CheckedResult.h"
#include "AAX_Exception.h"
#include "AAX_UIThread.h"
#include "AAX_VCollection.h"
#include "AAX_VHostServices.h"

#include <exception>
#include <memory>

AAX_VHostServices* gInstalledHostServices = nullptr;

AAX_Result AAX_InstallHostServices (IACFUnknown* host)
{
    if (gInstalledHostServices == nullptr && host != nullptr)
    {
        // A throwing constructor frees the allocation and installs nothing.
        gInstalledHostServices = new AAX_VHostServices (host);
    }
    else if (gInstalledHostServices != nullptr && host == nullptr)
    {
        AAX_RemoveHostServices();
    }

    return AAX_SUCCESS;
}

void AAX_RemoveHostServices()
{
    if (AAX_VHostServices* services = gInstalledHostServices)
    {
        gInstalledHostServices = nullptr;
        delete services;
    }
}

namespace
{
    // JUCE's description builds and destroys a whole processor, whose timers
    // fire on the module's UI thread; it therefore runs on that thread, like
    // every other piece of window work, and never beside it on the host's.
    // What it throws there is thrown again here.
    AAX_Result DescribeOnUIThread (AAX_VCollection& collection)
    {
        AAX_Result described = AAX_SUCCESS;
        std::exception_ptr failure;

        auto describe = [&]
        {
            try
            {
                described = GetEffectDescriptions (&collection);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        };

        AAX_RunOnUIThread (describe);

        if (failure != nullptr)
            std::rethrow_exception (failure);

        return described;
    }

    AAX_Result RegisterInto (IACFUnknown* host, IACFUnknown** out)
    {
        AAX_VCollection collection (host);

        // JUCE's description function enters its GUI scope, asks for the stem-format
        // feature, makes the effect descriptor and fills the collection.
        AAX_CheckedResult result (DescribeOnUIThread (collection));

        if (out != nullptr)
            *out = nullptr;

        // A host without a factory has no collection object to hand over.
        AAX_IACFCollection* hostCollection = collection.CollectionInterface();

        if (hostCollection == nullptr || out == nullptr
            || hostCollection->QueryInterface (kCollectionHandOffIID, reinterpret_cast<void**> (out)) != kACFNoError)
        {
            if (out != nullptr)
                *out = nullptr;

            result = AAX_ERROR_NULL_OBJECT;
        }

        return AAX_SUCCESS;
    }
} // namespace

AAX_Result AAXRegisterPlugin (IACFUnknown* host, IACFUnknown** out)
{
    try
    {
        return RegisterInto (host, out);
    }
    catch (const AAX::Exception::ResultError& error)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_Error, "AAXRegisterPlugin exception caught: %s", error.Description().c_str());
        return error.Result();
    }
    catch (const AAX::Exception::Any& error)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_Error, "AAXRegisterPlugin exception caught: %s", error.Description().c_str());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (const std::exception& error)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_Error, "AAXRegisterPlugin exception caught: %s", error.what());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (...)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_Error, "AAXRegisterPlugin exception caught: unknown");
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}
