/*
 * Holds the host's description-host and attributes interfaces, queried from one object, and turns
 * feature queries into AAX_VFeatureInfo objects that the caller owns.
 */
#include "AAX_VDescriptionHost.h"
#include "AAX_VFeatureInfo.h"

AAX_VDescriptionHost::AAX_VDescriptionHost (IACFUnknown* host)
{
    // Either interface may stay null; QueryFeature returns null when the description host is
    // missing or the host gives no feature properties.
    ACFQueryInto (host, kHostDescriptionHostIID, mIDescriptionHost);
    ACFQueryInto (host, kHostAttributesIID, mIHostAttributes);
}

AAX_VDescriptionHost::~AAX_VDescriptionHost()
{
    ReleaseHostInterfaces();
}

void AAX_VDescriptionHost::ReleaseHostInterfaces()
{
    ACFReleaseAndClear (mIHostAttributes);
    ACFReleaseAndClear (mIDescriptionHost);
}

AAX_IFeatureInfo* AAX_VDescriptionHost::QueryFeature (const AAX_Feature_UID& feature) const
{
    if (mIDescriptionHost == nullptr)
        return nullptr;

    IACFUnknown* unknown = nullptr;

    if (mIDescriptionHost->AcquireFeatureProperties (feature, &unknown) != kACFNoError || unknown == nullptr)
        return nullptr;

    // The unknown only serves the query: it is neither kept nor released.
    return new AAX_VFeatureInfo (unknown, feature);
}
