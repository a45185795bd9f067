/*
 * Wraps a host property map that may be reached through three interface versions plus a
 * description-host interface. MakeHostPropertyMap builds one through the host factory, while
 * WrapHostObject queries an existing host object directly. Integer properties are read, written
 * and erased only through the base interface. Pointer properties go to the V3 interface when
 * present; otherwise they are kept in mLocalPointers, and only for a fixed set of IDs. When there
 * is no description host, stem-format writes are checked before reaching the host.
 */
#include "AAX_VPropertyMap.h"
#include "AAX_Errors.h"

#include <mutex>

namespace
{
    // Upper half of a stem-format code, read as an unsigned 16-bit number.
    uint32_t StemFormatIndexBits (int32_t value)
    {
        // Shifts the code down and keeps 16 bits, so 0x00050002 gives 5, and a negative code such
        // as -1 gives 0xFFFF rather than a sign-extended value.
        return (static_cast<uint32_t> (value) >> 16) & 0xFFFFu;
    }

    // Without a description host, WriteProperty refuses a stem-format index above this, so an
    // index of 13 is rejected and 12 passes.
    constexpr uint32_t kHighestPlainStemFormatIndex = 12;
}

AAX_VPropertyMap::AAX_VPropertyMap() = default;

AAX_VPropertyMap::~AAX_VPropertyMap()
{
    // The stored pointers are not owned, so clearing only drops the entries; the ACF interfaces
    // are then released.
    mLocalPointers.clear();
    ACFReleaseAndClear (mIDescriptionHost);
    ACFReleaseAndClear (mIPropertyMapV3);
    ACFReleaseAndClear (mIPropertyMapV2);
    ACFReleaseAndClear (mIPropertyMap);
}

const std::set<int32_t>& AAX_VPropertyMap::LocalPointerPropertyIDs()
{
    // Built once, on the first call, as a function-local static; C++ makes that first
    // initialisation safe across threads.
    static const std::set<int32_t> ids { AAX_eProperty_NativeProcessProc, AAX_eProperty_NativeInstanceInitProc,
                                         AAX_eProperty_NativeBackgroundProc, AAX_eProperty_TIDLLFileName,
                                         AAX_eProperty_TIProcessProc, AAX_eProperty_TIInstanceInitProc,
                                         AAX_eProperty_TIBackgroundProc };
    return ids;
}

AAX_VPropertyMap* AAX_VPropertyMap::MakeHostPropertyMap (IACFUnknown* host)
{
    if (host == nullptr)
        return nullptr;

    // Without a factory no map can be created, so the caller gets nullptr, exactly as for a null
    // host.
    AAX_IACFHostFactory* factory = AAX_QueryHostFactory (host);

    if (factory == nullptr)
        return nullptr;

    // The map is returned even if creation fails; its methods then answer with their fallbacks,
    // such as false from ReadProperty and AAX_ERROR_NULL_OBJECT from WriteProperty.
    auto* map = new AAX_VPropertyMap();
    map->mIPropertyMap = AAX_FactoryCreate<AAX_IACFPropertyMap> (factory, kHostPropertyMapCLSID, kHostPropertyMapIID);

    if (map->mIPropertyMap != nullptr)
    {
        ACFQueryInto (map->mIPropertyMap, kHostPropertyMapV2IID, map->mIPropertyMapV2);
        ACFQueryInto (map->mIPropertyMap, kHostPropertyMapV3IID, map->mIPropertyMapV3);
    }

    // The first candidate that answers the description-host query wins, starting with the host
    // itself; null entries are skipped, and once a match is found later candidates are not
    // queried.
    IACFUnknown* candidates[] = { host, factory, map->mIPropertyMapV2, map->mIPropertyMapV3, map->mIPropertyMap };

    for (IACFUnknown* candidate : candidates)
        if (map->mIDescriptionHost == nullptr && candidate != nullptr)
            ACFQueryInto (candidate, kHostDescriptionHostIID, map->mIDescriptionHost);

    // The map keeps no pointer to the factory, so it is released here whether or not any interface
    // was found.
    factory->Release();
    return map;
}

AAX_VPropertyMap* AAX_VPropertyMap::WrapHostObject (IACFUnknown* unknown)
{
    auto* map = new AAX_VPropertyMap();
    ACFQueryInto (unknown, kHostPropertyMapIID, map->mIPropertyMap);
    ACFQueryInto (unknown, kHostPropertyMapV2IID, map->mIPropertyMapV2);
    ACFQueryInto (unknown, kHostPropertyMapV3IID, map->mIPropertyMapV3);
    ACFQueryInto (unknown, kHostDescriptionHostIID, map->mIDescriptionHost);
    return map;
}

AAX_CBoolean AAX_VPropertyMap::ReadProperty (int32_t propertyID, int32_t* value) const
{
    if (mIPropertyMap == nullptr)
    {
        // Zeroing keeps a caller that ignores the false result from reading an uninitialised
        // value.
        if (value != nullptr)
            *value = 0;

        return false;
    }

    return mIPropertyMap->GetProperty (propertyID, value) != 0;
}

AAX_CBoolean AAX_VPropertyMap::ReadPointerProperty (int32_t propertyID, const void** value) const
{
    // When the host has V3 it owns every pointer property, and mLocalPointers is never consulted.
    if (mIPropertyMapV3 != nullptr)
        return mIPropertyMapV3->GetPointerProperty (propertyID, value) != 0;

    if (value == nullptr)
        return false;

    const auto found = mLocalPointers.find (propertyID);

    if (found == mLocalPointers.end())
        return false;

    *value = found->second;
    return true;
}

AAX_Result AAX_VPropertyMap::WriteProperty (int32_t propertyID, int32_t value)
{
    // Traced: an input stem format of 0x000D0002 has index 13, which is above 12, so with no
    // description host it returns AAX_ERROR_PROPERTY_UNDEFINED before the host sees it. Any and
    // None pass regardless of their upper bits.
    if ((propertyID == AAX_eProperty_InputStemFormat || propertyID == AAX_eProperty_OutputStemFormat)
        && mIDescriptionHost == nullptr
        && StemFormatIndexBits (value) > kHighestPlainStemFormatIndex
        && value != AAX_eStemFormat_Any
        && value != AAX_eStemFormat_None)
    {
        return AAX_ERROR_PROPERTY_UNDEFINED;
    }

    if (mIPropertyMap == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIPropertyMap->AddProperty (propertyID, value);
}

AAX_Result AAX_VPropertyMap::WritePointerProperty (int32_t propertyID, const char* value)
{
    return WritePointerProperty (propertyID, static_cast<const void*> (value));
}

AAX_Result AAX_VPropertyMap::WritePointerProperty (int32_t propertyID, const void* value)
{
    if (mIPropertyMapV3 != nullptr)
        return mIPropertyMapV3->AddPointerProperty (propertyID, value);

    // Without V3, an ID outside LocalPointerPropertyIDs is refused. A repeated write of an allowed
    // ID overwrites the earlier pointer.
    if (LocalPointerPropertyIDs().count (propertyID) == 0)
        return AAX_ERROR_UNIMPLEMENTED;

    mLocalPointers[propertyID] = value;
    return AAX_SUCCESS;
}

AAX_Result AAX_VPropertyMap::EraseProperty (int32_t propertyID)
{
    if (mIPropertyMap == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // Removes through the host map only; a pointer held in mLocalPointers for the same ID stays
    // readable.
    return mIPropertyMap->RemoveProperty (propertyID);
}

AAX_Result AAX_VPropertyMap::RelayV2Slot6 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    if (mIPropertyMapV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIPropertyMapV2->RelaySlot6 (a, b, c, d);
}

AAX_CBoolean AAX_VPropertyMap::RelayV2Slot7 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    if (mIPropertyMapV2 == nullptr)
        return false;

    return mIPropertyMapV2->RelaySlot7 (a, b, c, d) != 0;
}

IACFUnknown* AAX_VPropertyMap::UnderlyingUnknown() const
{
    // Prefers the newest interface the host supplied and falls back toward the base one, which may
    // itself be null.
    if (mIPropertyMapV3 != nullptr) return mIPropertyMapV3;
    if (mIPropertyMapV2 != nullptr) return mIPropertyMapV2;
    return mIPropertyMap;
}
