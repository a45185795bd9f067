// The module-wide wrapper of the host's diagnostic services.
#pragma once

#include "AAX_IHostServices.h"
#include "AAX_HostInterfaces.h"

// Implements AAX_IHostServices over three versions of the host's services interface. It cannot be
// copied or moved.
class AAX_VHostServices : public AAX_IHostServices
{
public:
    explicit AAX_VHostServices (IACFUnknown* host);
    ~AAX_VHostServices() override;

    AAX_VHostServices (const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator= (const AAX_VHostServices&) = delete;

    // AAX_ReportAssertion calls this with the source path, line and condition text, always passing
    // 1 as flags.
    AAX_Result SendAssertion (const char* sourcePath, int32_t line, const char* condition, int32_t flags) override;
    // AAX_EmitTrace calls this with the caller's priority and the text it has already formatted.
    AAX_Result SendTrace (uint32_t priority, const char* text) override;
    AAX_Result RelayV2Slot5 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) override;

private:
    // All three versions start as null.
    AAX_IACFHostServices* mIHostServices = nullptr;
    AAX_IACFHostServices_V2* mIHostServicesV2 = nullptr;
    AAX_IACFHostServices_V3* mIHostServicesV3 = nullptr;
};
