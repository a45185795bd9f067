/*
 * Wraps a host controller, querying up to five interface versions plus a host factory from one
 * object and forwarding each call to the version that provides it. A missing base interface gives
 * AAX_ERROR_NULL_OBJECT and a missing later version gives AAX_ERROR_UNIMPLEMENTED; the getters
 * zero their output in that case. A page table is built in steps: CreateHostPageTable asks the
 * factory for a host page table, a V4 or V5 controller call is handed it, and FinishPageTable
 * either releases it on failure or returns a new AAX_VPageTable that the caller owns.
 */
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_Errors.h"
#include "AAX_HostInput.h"

AAX_VController::AAX_VController (IACFUnknown* controller)
{
    // With a null controller, every interface and the factory stay null, so each call below takes
    // its fallback.
    if (controller == nullptr)
        return;

    ACFQueryInto (controller, kHostControllerIID, mIController);
    ACFQueryInto (controller, kHostControllerV2IID, mIControllerV2);
    ACFQueryInto (controller, kHostControllerV3IID, mIControllerV3);
    ACFQueryInto (controller, kHostControllerV4IID, mIControllerV4);
    ACFQueryInto (controller, kHostControllerV5IID, mIControllerV5);

    // The factory is fetched with a raw QueryInterface. A non-negative result counts as success,
    // and the reference obtained is released in the destructor.
    void* factory = nullptr;

    if (controller->QueryInterface (kHostFactoryIID, &factory) >= 0)
        mHostFactory = static_cast<AAX_IACFHostFactory*> (factory);
}

AAX_VController::~AAX_VController()
{
    // Released in reverse order of acquisition.
    ACFReleaseAndClear (mHostFactory);
    ACFReleaseAndClear (mIControllerV5);
    ACFReleaseAndClear (mIControllerV4);
    ACFReleaseAndClear (mIControllerV3);
    ACFReleaseAndClear (mIControllerV2);
    ACFReleaseAndClear (mIController);
}

// Defines one forwarding method per slot; when the named interface is missing, the given fallback
// code is returned.
#define AAX_CONTROLLER_RELAY_IMPL(version, member, slot, fallback)                                               \
    AAX_Result AAX_VController::RelayV##version##Slot##slot (AAX_RelayArg a, AAX_RelayArg b, AAX_RelayArg c,     \
                                                             AAX_RelayArg d) const                              \
    {                                                                                                            \
        return member != nullptr ? member->RelaySlot##slot (a, b, c, d) : fallback;                              \
    }

AAX_CONTROLLER_RELAY_IMPL (1, mIController, 3, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 7, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 8, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 9, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 11, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 13, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 14, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 15, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 18, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 16, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 17, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (1, mIController, 19, AAX_ERROR_NULL_OBJECT)
AAX_CONTROLLER_RELAY_IMPL (2, mIControllerV2, 21, AAX_ERROR_UNIMPLEMENTED)
AAX_CONTROLLER_RELAY_IMPL (2, mIControllerV2, 23, AAX_ERROR_UNIMPLEMENTED)
AAX_CONTROLLER_RELAY_IMPL (3, mIControllerV3, 24, AAX_ERROR_UNIMPLEMENTED)

#undef AAX_CONTROLLER_RELAY_IMPL

AAX_Result AAX_VController::FetchSampleRate (AAX_CSampleRate* sampleRate) const
{
    if (mIController == nullptr)
    {
        // The output is zeroed when a pointer is given, so the failed call leaves a defined value;
        // the two stem-format getters below do the same.
        if (sampleRate != nullptr)
            *sampleRate = 0.0f;

        return AAX_ERROR_NULL_OBJECT;
    }

    return mIController->GetSampleRate (sampleRate);
}

AAX_Result AAX_VController::FetchInputFormat (int32_t* format) const
{
    if (mIController == nullptr)
    {
        if (format != nullptr)
            *format = 0;

        return AAX_ERROR_NULL_OBJECT;
    }

    return mIController->GetInputStemFormat (format);
}

AAX_Result AAX_VController::FetchOutputFormat (int32_t* format) const
{
    if (mIController == nullptr)
    {
        if (format != nullptr)
            *format = 0;

        return AAX_ERROR_NULL_OBJECT;
    }

    return mIController->GetOutputStemFormat (format);
}

AAX_Result AAX_VController::ReportLatency (int32_t samples) const
{
    return mIController != nullptr ? mIController->SetSignalLatency (samples) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VController::SendPacket (AAX_CFieldIndex fieldIndex, const void* data, uint32_t size) const
{
    return mIController != nullptr ? mIController->PostPacket (fieldIndex, data, size) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VController::PostNotification (AAX_CTypeID type) const
{
    // This overload sends a null payload of size zero.
    return mIControllerV2 != nullptr ? mIControllerV2->SendNotification (type, nullptr, 0) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VController::PostNotification (AAX_CTypeID type, const void* data, uint32_t size) const
{
    return mIControllerV2 != nullptr ? mIControllerV2->SendNotification (type, data, size) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VController::RelayV2Slot22 (int64_t* value, AAX_RelayArg b, AAX_RelayArg c, AAX_RelayArg d) const
{
    if (mIControllerV2 == nullptr)
    {
        if (value != nullptr)
            *value = 0;

        return AAX_ERROR_UNIMPLEMENTED;
    }

    return mIControllerV2->RelaySlot22 (value, b, c, d);
}

AAX_Result AAX_VController::RelayV3Slot25 (AAX_CBoolean* flag) const
{
    if (mIControllerV3 == nullptr)
    {
        if (flag != nullptr)
            *flag = false;

        return AAX_ERROR_UNIMPLEMENTED;
    }

    // The host reports the flag in its own boolean type, and AAX_RelayHostBoolean converts it into
    // the AAX_CBoolean output.
    return AAX_RelayHostBoolean (flag, [this] (AAX_CHostBoolean* byte) { return mIControllerV3->GetIsAudioSuite (byte); });
}

IACFUnknown* AAX_VController::CreateHostPageTable() const
{
    if (mHostFactory == nullptr)
        return nullptr;

    void* made = nullptr;

    // On failure, anything the factory still returned is released and null is given back.
    if (mHostFactory->FactoryCreate (kHostPageTableCLSID, nullptr, kHostPageTableV2IID, &made) != kACFNoError)
    {
        if (made != nullptr)
            static_cast<IACFUnknown*> (made)->Release();

        return nullptr;
    }

    return static_cast<IACFUnknown*> (made);
}

AAX_IPageTable* AAX_VController::FinishPageTable (AAX_Result result, IACFUnknown* hostPageTable)
{
    // FinishPageTable takes over the reference to hostPageTable in every case: it releases it on
    // failure, and on success it releases it after wrapping.
    if (result != AAX_SUCCESS)
    {
        if (hostPageTable != nullptr)
            hostPageTable->Release();

        return nullptr;
    }

    // A successful host call with no table, which happens when CreateHostPageTable gave null,
    // yields null.
    if (hostPageTable == nullptr)
        return nullptr;

    // The wrapper queries its own interfaces from the object, so the creation reference is dropped
    // once the wrapper is built; the caller owns the wrapper.
    auto* wrapper = new AAX_VPageTable (hostPageTable);
    hostPageTable->Release();
    return wrapper;
}

AAX_IPageTable* AAX_VController::MakePageTable1 (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) const
{
    if (mIControllerV4 == nullptr)
        return nullptr;

    // The table may be null if the factory is missing or creation failed; it is still passed to
    // the host, and FinishPageTable then returns null. The first two page-table kinds need the V4
    // controller and the last two need V5.
    IACFUnknown* table = CreateHostPageTable();
    return FinishPageTable (mIControllerV4->CreatePageTable1 (a, b, c, d, e, table), table);
}

AAX_IPageTable* AAX_VController::MakePageTable2 (uint64_t a, uint64_t b, uint32_t c, uint32_t d) const
{
    if (mIControllerV4 == nullptr)
        return nullptr;

    IACFUnknown* table = CreateHostPageTable();
    return FinishPageTable (mIControllerV4->CreatePageTable2 (a, b, c, d, table), table);
}

AAX_IPageTable* AAX_VController::MakePageTable3 (uint64_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                                 uint32_t g) const
{
    if (mIControllerV5 == nullptr)
        return nullptr;

    IACFUnknown* table = CreateHostPageTable();
    return FinishPageTable (mIControllerV5->CreatePageTable3 (a, b, c, d, e, f, g, table), table);
}

AAX_IPageTable* AAX_VController::MakePageTable4 (uint64_t a, uint32_t b, uint64_t c, uint32_t d, uint32_t e) const
{
    if (mIControllerV5 == nullptr)
        return nullptr;

    IACFUnknown* table = CreateHostPageTable();
    return FinishPageTable (mIControllerV5->CreatePageTable4 (a, b, c, d, e, table), table);
}
