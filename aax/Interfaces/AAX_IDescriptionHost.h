// The host's description services: questions about host features.
#pragma once

#include "AAX_GUID.h"

class AAX_IFeatureInfo;

class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() = default;

    // A new feature info that the caller owns, or null.
    virtual AAX_IFeatureInfo* QueryFeature (const AAX_Feature_UID& feature) const = 0;   // 1

    // The name JUCE's AAX client uses.
    const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& feature) const { return QueryFeature (feature); }
};
