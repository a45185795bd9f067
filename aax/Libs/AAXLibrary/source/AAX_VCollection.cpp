/*
 * Describes a plug-in package to the host through a host collection object that the host factory
 * creates. Descriptors and property maps made here are owned by the collection and deleted in its
 * destructor, before any host object is released. Package details and declared effects are
 * forwarded to the host collection, and host attributes come from the embedded description host.
 */
#include "AAX_VCollection.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_Errors.h"

namespace
{
    // Adds a reference and returns its input, so it can be used in an initializer list; null
    // passes through.
    IACFUnknown* Retained (IACFUnknown* unknown)
    {
        if (unknown != nullptr)
            unknown->AddRef();

        return unknown;
    }
}

// The host unknown is retained before the embedded description host queries it.
AAX_VCollection::AAX_VCollection (IACFUnknown* host)
    : mHostUnknown (Retained (host)),
      mDescriptionHost (host)
{
    // The factory is released right after creating the collection; without a factory no collection
    // is made and the forwarding methods return AAX_ERROR_NULL_OBJECT.
    if (AAX_IACFHostFactory* factory = AAX_QueryHostFactory (host))
    {
        mICollection = AAX_FactoryCreate<AAX_IACFCollection> (factory, kHostCollectionCLSID, kHostCollectionIID);
        factory->Release();
    }
}

AAX_VCollection::~AAX_VCollection()
{
    // Owned wrappers are deleted first, while the host objects they may use are still alive.
    for (AAX_IEffectDescriptor* descriptor : mEffectDescriptors)
        delete descriptor;

    mEffectDescriptors.clear();

    for (AAX_IPropertyMap* map : mPropertyMaps)
        delete map;

    mPropertyMaps.clear();

    // The embedded description host outlives this body; its host objects go first.
    mDescriptionHost.ReleaseHostInterfaces();

    // The host unknown goes last, balancing the reference taken by Retained.
    ACFReleaseAndClear (mICollection);
    ACFReleaseAndClear (mHostUnknown);
}

AAX_IEffectDescriptor* AAX_VCollection::MakeEffectDescriptor()
{
    // The descriptor stays owned by this collection, and callers must not delete it.
    auto* descriptor = new AAX_VEffectDescriptor (mHostUnknown);
    mEffectDescriptors.insert (descriptor);
    return descriptor;
}

AAX_Result AAX_VCollection::DeclareEffect (const char* effectID, AAX_IEffectDescriptor* descriptor)
{
    // Only descriptors of this collection's own wrapper type carry a host interface, so any other
    // type is rejected.
    auto* wrapper = dynamic_cast<AAX_VEffectDescriptor*> (descriptor);

    if (mICollection == nullptr || wrapper == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mICollection->AddEffect (effectID, wrapper->HostInterface());
}

AAX_Result AAX_VCollection::AssignMakerName (const char* name)
{
    return mICollection != nullptr ? mICollection->SetManufacturerName (name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::AppendPackageTitle (const char* title)
{
    return mICollection != nullptr ? mICollection->AddPackageName (title) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::AssignPackageVersion (uint32_t version)
{
    return mICollection != nullptr ? mICollection->SetPackageVersion (version) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VCollection::MakePropertyMap()
{
    // Without a host factory the map holds no host object and answers every
    // operation with its fallback, so callers that do not test for null stay safe.
    AAX_IPropertyMap* map = AAX_VPropertyMap::MakeHostPropertyMap (mHostUnknown);

    if (map == nullptr)
        map = new AAX_VPropertyMap();

    // Host-backed or fallback, the map is owned and deleted by the collection.
    mPropertyMaps.insert (map);
    return map;
}

AAX_Result AAX_VCollection::PassProperties (AAX_IPropertyMap* properties)
{
    if (mICollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // The host receives the underlying host object of the map rather than the wrapper.
    return mICollection->SetProperties (AAX_UnderlyingUnknownOf (properties));
}

AAX_Result AAX_VCollection::FetchHostAttribute (uint32_t* value)
{
    if (value == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    AAX_IACFHostAttributes* attributes = mDescriptionHost.HostAttributesInterface();

    if (attributes == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    acfUID type {};
    int32_t size = 0;

    // The size is checked before copying, so only an attribute of exactly 4 bytes is read; value
    // is written only after both calls succeed.
    if (const AAX_Result result = attributes->GetAttributeInfo (&kHostAttributeKey, &type, &size); result != AAX_SUCCESS)
        return result;

    if (size != static_cast<int32_t> (sizeof (uint32_t)))
        return AAX_ERROR_INVALID_ARGUMENT;

    uint32_t attribute = 0;

    if (const AAX_Result result = attributes->CopyAttribute (&kHostAttributeKey, &type, &attribute, 4); result != AAX_SUCCESS)
        return result;

    *value = attribute;
    return AAX_SUCCESS;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHostPtr() const
{
    // Returns the embedded description host only when it holds a host interface, so callers can
    // test for null.
    return mDescriptionHost.DescriptionHostInterface() != nullptr ? &mDescriptionHost : nullptr;
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHostPtr()
{
    return mDescriptionHost.DescriptionHostInterface() != nullptr ? &mDescriptionHost : nullptr;
}

IACFUnknown* AAX_VCollection::HostAttributesPtr() const
{
    return mDescriptionHost.HostAttributesInterface();
}
