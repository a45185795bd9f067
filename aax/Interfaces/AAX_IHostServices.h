// The host's diagnostic services: traces and assertion reports.
#pragma once

#include "AAX.h"

// SendAssertion reports a condition with its source path, line and flags, SendTrace sends text at
// a priority, and the untyped third entry only holds its slot.
class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() = default;

    virtual AAX_Result SendAssertion (const char* sourcePath, int32_t line, const char* condition, int32_t flags) = 0;   // 1
    virtual AAX_Result SendTrace (uint32_t priority, const char* text) = 0;                                            // 2
    virtual AAX_Result RelayV2Slot5 (AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0, AAX_RelayArg = 0) = 0;      // 3
};
