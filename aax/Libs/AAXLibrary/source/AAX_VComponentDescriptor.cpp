/*
 * Wraps a host component descriptor made through the host factory and forwards each declaration
 * call to the host interface that provides it, returning an error code when that interface is
 * absent. The constructor creates the base interface and then looks up the optional V2 and V3
 * interfaces on it. Calls that need the base interface fail with AAX_ERROR_NULL_OBJECT, and calls
 * that need a later one fail with AAX_ERROR_UNIMPLEMENTED. Property maps made here are kept in
 * mPropertyMaps and deleted with the descriptor. RegisterProcs uses the V3 host call when it
 * exists; otherwise it reads proc pointers out of the property map and registers native and TI
 * procs one at a time.
 */
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_Assert.h"
#include "AAX_Errors.h"

#include <vector>

AAX_VComponentDescriptor::AAX_VComponentDescriptor (IACFUnknown* host)
    : mHostUnknown (host)
{
    // The host is stored and later passed to MakeHostPropertyMap, so it is retained here and
    // released in the destructor.
    if (mHostUnknown != nullptr)
        mHostUnknown->AddRef();

    // AAX_QueryHostFactory hands back a reference that is released at the end of this block; with
    // no factory, every host interface stays null.
    if (AAX_IACFHostFactory* factory = AAX_QueryHostFactory (host))
    {
        mIComponentDescriptor = AAX_FactoryCreate<AAX_IACFComponentDescriptor> (factory, kHostComponentDescriptorCLSID,
                                                                                kHostComponentDescriptorIID);
        if (mIComponentDescriptor != nullptr)
        {
            // The V2 and V3 interfaces are only looked up on a base object that was created;
            // either may stay null.
            ACFQueryInto (mIComponentDescriptor, kHostComponentDescriptorV2IID, mIComponentDescriptorV2);
            ACFQueryInto (mIComponentDescriptor, kHostComponentDescriptorV3IID, mIComponentDescriptorV3);
        }

        factory->Release();
    }
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor()
{
    // Maps are deleted before any host interface is released, including copies made by
    // CopyPropertyMap during proc registration; the interfaces are then released in reverse order
    // of acquisition.
    for (AAX_IPropertyMap* map : mPropertyMaps)
        delete map;

    mPropertyMaps.clear();

    ACFReleaseAndClear (mIComponentDescriptorV3);
    ACFReleaseAndClear (mIComponentDescriptorV2);
    ACFReleaseAndClear (mIComponentDescriptor);
    ACFReleaseAndClear (mHostUnknown);
}

// Shared null check for every base-interface call below: it evaluates the forwarded call when the
// host object exists and otherwise yields AAX_ERROR_NULL_OBJECT.
#define AAX_FORWARD_V1(call) \
    (mIComponentDescriptor != nullptr ? mIComponentDescriptor->call : AAX_ERROR_NULL_OBJECT)

AAX_Result AAX_VComponentDescriptor::RelayV1Slot3 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_FORWARD_V1 (RelaySlot3 (a, b, c, d));
}

AAX_Result AAX_VComponentDescriptor::DeclareAudioInput (AAX_CFieldIndex fieldIndex)
{
    return AAX_FORWARD_V1 (AddAudioIn (fieldIndex));
}

AAX_Result AAX_VComponentDescriptor::DeclareAudioOutput (AAX_CFieldIndex fieldIndex)
{
    return AAX_FORWARD_V1 (AddAudioOut (fieldIndex));
}

AAX_Result AAX_VComponentDescriptor::DeclareBufferLength (AAX_CFieldIndex fieldIndex)
{
    return AAX_FORWARD_V1 (AddAudioBufferLength (fieldIndex));
}

AAX_Result AAX_VComponentDescriptor::RelayV1Slot8 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_FORWARD_V1 (RelaySlot8 (a, b, c, d));
}

AAX_Result AAX_VComponentDescriptor::RelayV1Slot9 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_FORWARD_V1 (RelaySlot9 (a, b, c, d));
}

AAX_Result AAX_VComponentDescriptor::DeclareSideChainInput (AAX_CFieldIndex fieldIndex)
{
    return AAX_FORWARD_V1 (AddSideChainIn (fieldIndex));
}

AAX_Result AAX_VComponentDescriptor::DeclareDataPort (AAX_CFieldIndex fieldIndex, uint32_t packetSize, int32_t portType)
{
    return AAX_FORWARD_V1 (AddDataInPort (fieldIndex, packetSize, portType));
}

AAX_Result AAX_VComponentDescriptor::DeclareAuxOutput (AAX_CFieldIndex fieldIndex, uint32_t stemFormat, const char* name)
{
    return AAX_FORWARD_V1 (AddAuxOutputStem (fieldIndex, stemFormat, name));
}

AAX_Result AAX_VComponentDescriptor::DeclarePrivateBlock (AAX_CFieldIndex fieldIndex, uint32_t dataSize, uint32_t options)
{
    return AAX_FORWARD_V1 (AddPrivateData (fieldIndex, dataSize, options));
}

// A missing V2 interface is reported as AAX_ERROR_UNIMPLEMENTED rather than as a null object.
AAX_Result AAX_VComponentDescriptor::RelayV2Slot19 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return mIComponentDescriptorV2 != nullptr ? mIComponentDescriptorV2->RelaySlot19 (a, b, c, d) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VComponentDescriptor::RelayV1Slot14 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_FORWARD_V1 (RelaySlot14 (a, b, c, d));
}

AAX_Result AAX_VComponentDescriptor::DeclareMeterField (AAX_CFieldIndex fieldIndex, const AAX_CTypeID* meterIDs, uint32_t count)
{
    return AAX_FORWARD_V1 (AddMeters (fieldIndex, meterIDs, count));
}

AAX_Result AAX_VComponentDescriptor::RelayV1Slot15 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_FORWARD_V1 (RelaySlot15 (a, b, c, d));
}

AAX_Result AAX_VComponentDescriptor::RelayV1Slot4 (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d)
{
    return AAX_FORWARD_V1 (RelaySlot4 (a, b, c, d));
}

AAX_IPropertyMap* AAX_VComponentDescriptor::MakePropertyMap()
{
    // Never null: JUCE's client writes into the component's map without testing it.
    AAX_IPropertyMap* map = AAX_VPropertyMap::MakeHostPropertyMap (mHostUnknown);

    if (map == nullptr)
        map = new AAX_VPropertyMap();

    // Recorded so that the descriptor deletes it; the caller must not delete the returned map.
    mPropertyMaps.insert (map);
    return map;
}

AAX_IPropertyMap* AAX_VComponentDescriptor::CopyPropertyMap (const AAX_IPropertyMap& source)
{
    AAX_IPropertyMap* destination = MakePropertyMap();

    if (destination == nullptr)
        return nullptr;

    // Every property ID in the enum's range is probed. An integer value is copied if present,
    // otherwise a pointer value, so IDs set in neither form stay unset in the copy.
    for (int32_t id = AAX_eProperty_MinProp; id <= AAX_eProperty_MaxProp; ++id)
    {
        int32_t value = 0;
        const void* pointer = nullptr;

        if (source.ReadProperty (id, &value))
            destination->WriteProperty (id, value);
        else if (source.ReadPointerProperty (id, &pointer))
            destination->WritePointerProperty (id, pointer);
    }

    return destination;
}

AAX_Result AAX_VComponentDescriptor::RegisterNativeProc (AAX_CProcessProc proc, AAX_IPropertyMap* properties, void* instanceInit,
                                                         void* background, int32_t* procID)
{
    // The wrapper's underlying host object is passed, not the wrapper itself.
    return AAX_FORWARD_V1 (AddProcessProc_Native (proc, AAX_UnderlyingUnknownOf (properties), instanceInit, background, procID));
}

AAX_Result AAX_VComponentDescriptor::RegisterTIProc (const char* dllFileName, const char* procName, AAX_IPropertyMap* properties,
                                                     const char* instanceInit, const char* background, int32_t* procID)
{
    return AAX_FORWARD_V1 (AddProcessProc_TI (dllFileName, procName, AAX_UnderlyingUnknownOf (properties),
                                              instanceInit, background, procID));
}

#undef AAX_FORWARD_V1

AAX_Result AAX_VComponentDescriptor::RegisterProcs (AAX_IPropertyMap* properties, int32_t* procIDs, uint32_t capacity)
{
    // A V3 host registers all procs from the map itself; properties is passed even when null,
    // leaving that case to the host.
    if (mIComponentDescriptorV3 != nullptr)
        return mIComponentDescriptorV3->AddProcessProcs (AAX_UnderlyingUnknownOf (properties), procIDs, capacity);

    // Without V3 the manual path has to read the map, so a null map or a missing base interface
    // fails here.
    if (mIComponentDescriptor == nullptr || properties == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return ManuallyAddProcessProcs (*properties, procIDs, capacity);
}

AAX_Result AAX_VComponentDescriptor::ManuallyAddProcessProcs (const AAX_IPropertyMap& properties, int32_t* procIDs, uint32_t capacity)
{
    int32_t unused = 0;
    // Native registration is wanted when either the Native or the AudioSuite plug-in ID is set,
    // and TI registration when the TI ID is set. Both may be set; if neither is, the call succeeds
    // with zero procs. Only the presence of a value matters, so reads go into a scratch variable.
    const bool wantsNative = properties.ReadProperty (AAX_eProperty_PlugInID_Native, &unused)
                          || properties.ReadProperty (AAX_eProperty_PlugInID_AudioSuite, &unused);
    const bool wantsTI = properties.ReadProperty (AAX_eProperty_PlugInID_TI, &unused);

    std::vector<int32_t> registered;
    // The register calls take a mutable map pointer, so the const reference is cast back for them.
    auto* map = const_cast<AAX_IPropertyMap*> (&properties);

    if (wantsNative)
    {
        const void* proc = nullptr;
        const void* instanceInit = nullptr;
        const void* background = nullptr;

        // A missing process proc is only traced; registration still goes ahead with a null proc
        // and leaves the outcome to the host.
        if (! properties.ReadPointerProperty (AAX_eProperty_NativeProcessProc, &proc))
            AAX_EmitTrace (kAAX_Trace_Priority_Error,
                           "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc");

        // The instance-init and background procs are optional and stay null when absent.
        properties.ReadPointerProperty (AAX_eProperty_NativeInstanceInitProc, &instanceInit);
        properties.ReadPointerProperty (AAX_eProperty_NativeBackgroundProc, &background);

        AAX_IPropertyMap* mapToUse = map;

        // When a buffer length is set, the native proc is registered with a copy of the map that
        // lacks it, while the original keeps it for the TI registration below.
        if (properties.ReadProperty (AAX_eProperty_AudioBufferLength, &unused))
        {
            AAX_IPropertyMap* copy = CopyPropertyMap (properties);

            // The copy is used only if it is backed by a host object; otherwise the original map
            // is used. Either way the copy stays in mPropertyMaps until the descriptor is
            // destroyed.
            if (copy != nullptr && copy->UnderlyingUnknown() != nullptr)
            {
                // If the copy did not pick up the buffer length, an assertion is reported and the
                // original map is used.
                if (! copy->ReadProperty (AAX_eProperty_AudioBufferLength, &unused))
                {
                    AAX_ReportAssertion (AAX_AssertionSites::kProcPropertyUnread, "0 != gotPropertySuccess");
                }
                else
                {
                    const AAX_Result removeNativeAudioBufferLengthResult = copy->EraseProperty (AAX_eProperty_AudioBufferLength);
                    if (removeNativeAudioBufferLengthResult != AAX_SUCCESS)
                        AAX_ReportAssertion (AAX_AssertionSites::kBufferLengthNotErased,
                                             "AAX_SUCCESS == removeNativeAudioBufferLengthResult");
                    mapToUse = copy;
                }
            }
        }

        int32_t id = 0;
        const AAX_Result result = RegisterNativeProc (reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (proc)), mapToUse,
                                                      const_cast<void*> (instanceInit), const_cast<void*> (background), &id);
        // A failure returns at once, and IDs already registered are not written to procIDs.
        if (result != AAX_SUCCESS)
            return result;

        // The native ID goes in first and the TI ID second, which fixes their order in procIDs.
        registered.push_back (id);
    }

    if (wantsTI)
    {
        const void* dllFileName = nullptr;
        const void* procName = nullptr;
        const void* instanceInit = nullptr;
        const void* background = nullptr;

        if (! properties.ReadPointerProperty (AAX_eProperty_TIDLLFileName, &dllFileName))
            AAX_EmitTrace (kAAX_Trace_Priority_Error,
                           "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");

        if (! properties.ReadPointerProperty (AAX_eProperty_TIProcessProc, &procName))
            AAX_EmitTrace (kAAX_Trace_Priority_Error,
                           "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");

        properties.ReadPointerProperty (AAX_eProperty_TIInstanceInitProc, &instanceInit);
        properties.ReadPointerProperty (AAX_eProperty_TIBackgroundProc, &background);

        int32_t id = 0;
        const AAX_Result result = RegisterTIProc (static_cast<const char*> (dllFileName), static_cast<const char*> (procName), map,
                                                  static_cast<const char*> (instanceInit), static_cast<const char*> (background), &id);
        if (result != AAX_SUCCESS)
            return result;

        registered.push_back (id);
    }

    // procIDs receives the IDs followed by a zero terminator, so capacity must exceed the count.
    // With both procs registered, capacity 3 writes {nativeID, tiID, 0}, while capacity 2 returns
    // AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW and writes nothing. A null procIDs skips the output and
    // the call still succeeds.
    if (procIDs != nullptr)
    {
        if (static_cast<int32_t> (capacity) <= static_cast<int32_t> (registered.size()))
            return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;

        for (size_t i = 0; i < registered.size(); ++i)
            procIDs[i] = registered[i];

        procIDs[registered.size()] = 0;
    }

    return AAX_SUCCESS;
}
