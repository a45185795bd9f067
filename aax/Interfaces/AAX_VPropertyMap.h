// Property map over the host's property-map interfaces. Without the host's newest
// version the map keeps pointer properties itself.
#pragma once

#include "AAX_IPropertyMap.h"
#include "AAX_HostInterfaces.h"

#include <map>
#include <set>

class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
    AAX_VPropertyMap();   // empty: every operation gives its fallback
    ~AAX_VPropertyMap() override;

    AAX_VPropertyMap (const AAX_VPropertyMap&) = delete;
    AAX_VPropertyMap& operator= (const AAX_VPropertyMap&) = delete;

    // A new map made by the host's factory; null for a null host or one without a factory.
    static AAX_VPropertyMap* MakeHostPropertyMap (IACFUnknown* host);

    // A new map over a host object that the host handed out (not kept, not released).
    static AAX_VPropertyMap* WrapHostObject (IACFUnknown* unknown);

    AAX_CBoolean ReadProperty (int32_t propertyID, int32_t* value) const override;
    AAX_CBoolean ReadPointerProperty (int32_t propertyID, const void** value) const override;
    AAX_Result WriteProperty (int32_t propertyID, int32_t value) override;
    AAX_Result WritePointerProperty (int32_t propertyID, const char* value) override;
    AAX_Result WritePointerProperty (int32_t propertyID, const void* value) override;
    AAX_Result EraseProperty (int32_t propertyID) override;
    AAX_Result RelayV2Slot6 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    AAX_CBoolean RelayV2Slot7 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;
    IACFUnknown* UnderlyingUnknown() const override;

    // The pointer properties a map may keep itself: IDs 36 to 42.
    static const std::set<int32_t>& LocalPointerPropertyIDs();

private:
    AAX_IACFPropertyMap* mIPropertyMap = nullptr;
    AAX_IACFPropertyMap_V2* mIPropertyMapV2 = nullptr;
    AAX_IACFPropertyMap_V3* mIPropertyMapV3 = nullptr;
    AAX_IACFDescriptionHost* mIDescriptionHost = nullptr;
    std::map<int32_t, const void*> mLocalPointers;
};

// The map's host object, null for a null map.
inline IACFUnknown* AAX_UnderlyingUnknownOf (const AAX_IPropertyMap* map)
{
    return map != nullptr ? map->UnderlyingUnknown() : nullptr;
}
