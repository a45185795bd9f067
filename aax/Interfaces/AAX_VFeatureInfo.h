// The host's answer about one feature.
#pragma once

#include "AAX_IFeatureInfo.h"
#include "AAX_HostInterfaces.h"

// Implements AAX_IFeatureInfo for one feature object and the ID it answers for. It cannot be
// copied or moved.
class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
public:
    AAX_VFeatureInfo (IACFUnknown* featureObject, const acfUID& feature);
    ~AAX_VFeatureInfo() override;

    AAX_VFeatureInfo (const AAX_VFeatureInfo&) = delete;
    AAX_VFeatureInfo& operator= (const AAX_VFeatureInfo&) = delete;

    AAX_Result FetchSupport (int32_t* supportLevel) const override;
    AAX_IPropertyMap* OpenProperties() const override;
    const acfUID* FeatureID() const override;

private:
    // The feature ID is held by value rather than by reference, so it does not depend on the
    // acfUID given to the constructor.
    acfUID mFeatureID;
    AAX_IACFFeatureInfo* mIFeature = nullptr;
};
