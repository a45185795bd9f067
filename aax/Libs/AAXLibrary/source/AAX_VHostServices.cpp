/*
 * Creates three versions of the host services object, each through the host factory, and forwards
 * assertions to V3, traces to the base version and one relay slot to V2.
 */
#include "AAX_VHostServices.h"
#include "AAX_Errors.h"

AAX_VHostServices::AAX_VHostServices (IACFUnknown* host)
{
    if (AAX_IACFHostFactory* factory = AAX_QueryHostFactory (host))
    {
        // Each version comes from its own factory call, so any of them can be null independently.
        // A missing base or V3 interface gives AAX_ERROR_NULL_OBJECT, and a missing V2 gives
        // AAX_ERROR_UNIMPLEMENTED.
        mIHostServices = AAX_FactoryCreate<AAX_IACFHostServices> (factory, kHostServicesCLSID, kHostServicesIID);
        mIHostServicesV2 = AAX_FactoryCreate<AAX_IACFHostServices_V2> (factory, kHostServicesCLSID, kHostServicesV2IID);
        mIHostServicesV3 = AAX_FactoryCreate<AAX_IACFHostServices_V3> (factory, kHostServicesCLSID, kHostServicesV3IID);
        factory->Release();
    }
}

AAX_VHostServices::~AAX_VHostServices()
{
    ACFReleaseAndClear (mIHostServicesV3);
    ACFReleaseAndClear (mIHostServicesV2);
    ACFReleaseAndClear (mIHostServices);
}

AAX_Result AAX_VHostServices::SendAssertion (const char* sourcePath, int32_t line, const char* condition, int32_t flags)
{
    if (mIHostServicesV3 == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIHostServicesV3->HandleAssertFailure (sourcePath, line, condition, flags);
}

AAX_Result AAX_VHostServices::SendTrace (uint32_t priority, const char* text)
{
    if (mIHostServices == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIHostServices->Trace (priority, text);
}

AAX_Result AAX_VHostServices::RelayV2Slot5 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    if (mIHostServicesV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIHostServicesV2->RelaySlot5 (a, b, c, d);
}
