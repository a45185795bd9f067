/*
 * Wraps a host effect descriptor and owns the component descriptors and property maps it hands
 * out. AppendCreator keeps creation functions for effect parameters and for the GUI in gCreators,
 * by kind. In their place the host receives a per-kind trampoline, which runs the stored function
 * on the module's UI thread and returns what it made. Other proc kinds and null functions reach
 * the host unchanged. Host calls fail with AAX_ERROR_NULL_OBJECT when the base interface is
 * missing, and the V2 call fails with AAX_ERROR_UNIMPLEMENTED.
 */
#include "AAX_VEffectDescriptor.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_UIThread.h"

#include <atomic>

class AAX_CEffectParameters;
class AAX_IEffectGUI;

namespace
{
    // The plug-in's creation functions, each called through the type it is
    // defined with (JUCE's client defines them so); calling one through
    // another function type is undefined.
    using EffectParametersCreator = AAX_CEffectParameters* (AAX_CALLBACK*) ();
    using EffectGUICreator = AAX_IEffectGUI* (AAX_CALLBACK*) ();

    // The plug-in's own creation functions, by kind (a module describes one effect).
    std::atomic<void*> gCreators[2] {};

    // Any kind other than the effect-parameters kind is called as a GUI creator; only the two
    // trampoline kinds reach this function.
    void* Create (int32_t kind, void* creationFunction)
    {
        if (kind == kAAX_ProcPtrID_Create_EffectParameters)
            return reinterpret_cast<EffectParametersCreator> (creationFunction)();

        return reinterpret_cast<EffectGUICreator> (creationFunction)();
    }

    // What the host gets instead: the plug-in's function run on the module's
    // UI thread, where its objects are also destroyed (CACFUnknown::DestroySelf
    // of the effect and GUI bases), so that the UI toolkit's objects and counts
    // are built and torn down on one thread, never beside it on a host thread.
    template <int32_t Kind>
    void* AAX_CALLBACK CreateOnUIThread()
    {
        // Kind indexes the two-slot array directly, so both creation kinds must be 0 or 1. A kind
        // never registered loads null and returns null without going to the UI thread.
        void* const creationFunction = gCreators[Kind].load();
        void* made = nullptr;

        if (creationFunction != nullptr)
        {
            // made is captured by reference and read after this call, so this relies on
            // AAX_RunOnUIThread having run the lambda before it returns.
            AAX_RunOnUIThread ([&]
            {
                try
                {
                    made = Create (Kind, creationFunction);
                }
                catch (...)
                {
                    made = nullptr; // the host sees a failed creation
                }
            });
        }

        return made;
    }

    void* CreatorForHost (void* creationFunction, int32_t kind)
    {
        // A null function passes through, so the host gets null rather than a trampoline with
        // nothing to call.
        if (creationFunction == nullptr)
            return creationFunction;

        switch (kind)
        {
            case kAAX_ProcPtrID_Create_EffectParameters:
                // A later creator of the same kind replaces the stored one, and the single
                // trampoline for that kind then calls the newest one.
                gCreators[kAAX_ProcPtrID_Create_EffectParameters] = creationFunction;
                return reinterpret_cast<void*> (&CreateOnUIThread<kAAX_ProcPtrID_Create_EffectParameters>);

            case kAAX_ProcPtrID_Create_EffectGUI:
                gCreators[kAAX_ProcPtrID_Create_EffectGUI] = creationFunction;
                return reinterpret_cast<void*> (&CreateOnUIThread<kAAX_ProcPtrID_Create_EffectGUI>);

            default:
                return creationFunction;
        }
    }
}

AAX_VEffectDescriptor::AAX_VEffectDescriptor (IACFUnknown* host)
    : mHostUnknown (host)
{
    if (mHostUnknown != nullptr)
        mHostUnknown->AddRef();

    if (AAX_IACFHostFactory* factory = AAX_QueryHostFactory (host))
    {
        mIEffectDescriptor = AAX_FactoryCreate<AAX_IACFEffectDescriptor> (factory, kHostEffectDescriptorCLSID,
                                                                          kHostEffectDescriptorIID);
        if (mIEffectDescriptor != nullptr)
            ACFQueryInto (mIEffectDescriptor, kHostEffectDescriptorV2IID, mIEffectDescriptorV2);

        factory->Release();
    }
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    // Components are deleted before maps, and both before the host interfaces are released.
    for (AAX_IComponentDescriptor* component : mComponentDescriptors)
        delete component;

    mComponentDescriptors.clear();

    for (AAX_IPropertyMap* map : mPropertyMaps)
        delete map;

    mPropertyMaps.clear();

    ACFReleaseAndClear (mIEffectDescriptorV2);
    ACFReleaseAndClear (mIEffectDescriptor);
    ACFReleaseAndClear (mHostUnknown);
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::MakeComponentDescriptor()
{
    auto* component = new AAX_VComponentDescriptor (mHostUnknown);
    // Owned by this descriptor and deleted with it; callers must not delete it.
    mComponentDescriptors.insert (component);
    return component;
}

AAX_Result AAX_VEffectDescriptor::AppendComponent (AAX_IComponentDescriptor* component)
{
    if (mIEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // Only this library's component wrapper exposes a host interface; any other implementation
    // reaches the host as null.
    auto* wrapper = dynamic_cast<AAX_VComponentDescriptor*> (component);
    return mIEffectDescriptor->AddComponent (wrapper != nullptr ? wrapper->HostInterface() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AppendName (const char* name)
{
    return mIEffectDescriptor != nullptr ? mIEffectDescriptor->AddName (name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AppendCategory (uint32_t category)
{
    return mIEffectDescriptor != nullptr ? mIEffectDescriptor->AddCategory (category) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::RelayV1Slot6 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return mIEffectDescriptor != nullptr ? mIEffectDescriptor->RelaySlot6 (a, b, c, d) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AppendCreator (void* creationFunction, int32_t kind)
{
    if (mIEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // Because of the null check above, the creator is stored only when the host descriptor exists.
    return mIEffectDescriptor->AddProcPtr (CreatorForHost (creationFunction, kind), kind);
}

AAX_IPropertyMap* AAX_VEffectDescriptor::MakePropertyMap()
{
    // Never null: see AAX_VCollection::MakePropertyMap.
    AAX_IPropertyMap* map = AAX_VPropertyMap::MakeHostPropertyMap (mHostUnknown);

    if (map == nullptr)
        map = new AAX_VPropertyMap();

    mPropertyMaps.insert (map);
    return map;
}

AAX_Result AAX_VEffectDescriptor::PassProperties (AAX_IPropertyMap* properties)
{
    if (mIEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // The map's host object is passed, not the wrapper.
    return mIEffectDescriptor->SetProperties (AAX_UnderlyingUnknownOf (properties));
}

AAX_Result AAX_VEffectDescriptor::AppendResource (int32_t resourceType, const char* fileName)
{
    return mIEffectDescriptor != nullptr ? mIEffectDescriptor->AddResourceInfo (resourceType, fileName) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::DescribeMeter (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties)
{
    if (mIEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIEffectDescriptor->AddMeterDescription (meterID, name, AAX_UnderlyingUnknownOf (properties));
}

AAX_Result AAX_VEffectDescriptor::RelayV2Slot11 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return mIEffectDescriptorV2 != nullptr ? mIEffectDescriptorV2->RelaySlot11 (a, b, c, d) : AAX_ERROR_UNIMPLEMENTED;
}
