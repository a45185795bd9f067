/*
 * Wraps a host feature-info object for one feature ID, reporting its support level and opening its
 * properties as a property map.
 */
#include "AAX_VFeatureInfo.h"
#include "AAX_VPropertyMap.h"
#include "AAX_Errors.h"

// The ID is copied, so the pointer that FeatureID returns stays valid for this object's lifetime,
// whether or not the interface query succeeds.
AAX_VFeatureInfo::AAX_VFeatureInfo (IACFUnknown* featureObject, const acfUID& feature)
    : mFeatureID (feature)
{
    ACFQueryInto (featureObject, kHostFeatureInfoIID, mIFeature);
}

AAX_VFeatureInfo::~AAX_VFeatureInfo()
{
    ACFReleaseAndClear (mIFeature);
}

AAX_Result AAX_VFeatureInfo::FetchSupport (int32_t* supportLevel) const
{
    if (mIFeature == nullptr)
    {
        if (supportLevel != nullptr)
            *supportLevel = 0;

        return AAX_ERROR_NULL_OBJECT;
    }

    return mIFeature->SupportLevel (supportLevel);
}

AAX_IPropertyMap* AAX_VFeatureInfo::OpenProperties() const
{
    if (mIFeature == nullptr)
        return nullptr;

    IACFUnknown* unknown = nullptr;

    if (mIFeature->AcquireProperties (&unknown) != kACFNoError || unknown == nullptr)
        return nullptr;

    return AAX_VPropertyMap::WrapHostObject (unknown);
}

const acfUID* AAX_VFeatureInfo::FeatureID() const
{
    return &mFeatureID;
}
