// The host's description services, part of the collection wrapper.
#pragma once

#include "AAX_IDescriptionHost.h"
#include "AAX_HostInterfaces.h"

class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    explicit AAX_VDescriptionHost (IACFUnknown* host);
    ~AAX_VDescriptionHost() override;

    AAX_VDescriptionHost (const AAX_VDescriptionHost&) = delete;
    AAX_VDescriptionHost& operator= (const AAX_VDescriptionHost&) = delete;

    AAX_IFeatureInfo* QueryFeature (const AAX_Feature_UID& feature) const override;

    AAX_IACFDescriptionHost* DescriptionHostInterface() const noexcept { return mIDescriptionHost; }
    AAX_IACFHostAttributes* HostAttributesInterface() const noexcept   { return mIHostAttributes; }

    // Releases the host attributes, then the description host (also done on destruction).
    void ReleaseHostInterfaces();

private:
    AAX_IACFDescriptionHost* mIDescriptionHost = nullptr;
    AAX_IACFHostAttributes* mIHostAttributes = nullptr;
};
