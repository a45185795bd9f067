// The host's answer to a question about one of its features.
#pragma once

#include "AAX_Enums.h"
#include "AAX_GUID.h"

class AAX_IPropertyMap;

class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() = default;

    virtual AAX_Result FetchSupport (int32_t* supportLevel) const = 0;    // 1
    virtual AAX_IPropertyMap* OpenProperties() const = 0;                // 2: the caller owns the map
    virtual const acfUID* FeatureID() const = 0;                         // 3

    // The names JUCE's AAX client uses.
    AAX_Result SupportLevel (AAX_ESupportLevel& level) const
    {
        int32_t value = AAX_eSupportLevel_Uninitialized;
        const AAX_Result result = FetchSupport (&value);
        level = static_cast<AAX_ESupportLevel> (value);
        return result;
    }

    const AAX_IPropertyMap* AcquireProperties() const { return OpenProperties(); }
};
