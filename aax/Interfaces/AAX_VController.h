// The host's controller of one effect instance.
#pragma once

#include "AAX_IController.h"
#include "AAX_HostInterfaces.h"

// Declares a const relay override with four AAX_RelayArg parameters that default to zero. The
// macro is undefined at the end of the header, so it never reaches code that includes this file.
#define AAX_V_CONTROLLER_RELAY(name) \
    AAX_Result name (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) const override;

// Implements AAX_IController with const overrides only, so a const controller can still query the
// host and post to it. It can be neither copied nor moved.
class AAX_VController : public AAX_IController
{
public:
    explicit AAX_VController (IACFUnknown* controller);
    ~AAX_VController() override;

    AAX_VController (const AAX_VController&) = delete;
    AAX_VController& operator= (const AAX_VController&) = delete;

    AAX_V_CONTROLLER_RELAY (RelayV1Slot3)
    AAX_Result FetchSampleRate (AAX_CSampleRate* sampleRate) const override;
    AAX_Result FetchInputFormat (int32_t* format) const override;
    AAX_Result FetchOutputFormat (int32_t* format) const override;
    AAX_V_CONTROLLER_RELAY (RelayV1Slot7)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot8)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot9)
    AAX_Result ReportLatency (int32_t samples) const override;
    AAX_V_CONTROLLER_RELAY (RelayV1Slot11)
    AAX_Result SendPacket (AAX_CFieldIndex fieldIndex, const void* data, uint32_t size) const override;
    // There are two overloads: one posts only the notification type, and the other also carries
    // size bytes of data.
    AAX_Result PostNotification (AAX_CTypeID type) const override;
    AAX_Result PostNotification (AAX_CTypeID type, const void* data, uint32_t size) const override;
    AAX_V_CONTROLLER_RELAY (RelayV1Slot13)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot14)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot15)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot18)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot16)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot17)
    AAX_V_CONTROLLER_RELAY (RelayV1Slot19)
    AAX_V_CONTROLLER_RELAY (RelayV2Slot21)
    AAX_Result RelayV2Slot22 (int64_t* value, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) const override;
    AAX_V_CONTROLLER_RELAY (RelayV2Slot23)
    AAX_V_CONTROLLER_RELAY (RelayV3Slot24)
    AAX_Result RelayV3Slot25 (AAX_CBoolean* flag) const override;
    // The four page-table makers differ only in how many 32-bit and 64-bit arguments they take.
    // Each returns an AAX_IPageTable by raw pointer.
    AAX_IPageTable* MakePageTable1 (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) const override;
    AAX_IPageTable* MakePageTable2 (uint64_t a, uint64_t b, uint32_t c, uint32_t d) const override;
    AAX_IPageTable* MakePageTable3 (uint64_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g) const override;
    AAX_IPageTable* MakePageTable4 (uint64_t a, uint32_t b, uint64_t c, uint32_t d, uint32_t e) const override;

private:
    // A new host page table from the kept factory, or null.
    IACFUnknown* CreateHostPageTable() const;
    // Wraps the result of a page-table maker's host call.
    static AAX_IPageTable* FinishPageTable (AAX_Result result, IACFUnknown* hostPageTable);

    // Each pointer starts as null. The five fields hold the controller interface versions, and
    // mHostFactory is the factory that CreateHostPageTable draws on.
    AAX_IACFController* mIController = nullptr;
    AAX_IACFController_V2* mIControllerV2 = nullptr;
    AAX_IACFController_V3* mIControllerV3 = nullptr;
    AAX_IACFController_V4* mIControllerV4 = nullptr;
    AAX_IACFController_V5* mIControllerV5 = nullptr;
    AAX_IACFHostFactory* mHostFactory = nullptr;
};

#undef AAX_V_CONTROLLER_RELAY
