// Diagnostics that go to the host only: printf-style traces and assertion reports.
// Both are dropped while no host services are installed, and neither stops the caller.
#pragma once

#include "AAX.h"

// Trace priorities in use.
constexpr uint32_t kAAX_Trace_Priority_ParameterCount = 0x10000000u;
constexpr uint32_t kAAX_Trace_Priority_Error = 0x08000000u;
constexpr uint32_t kAAX_Trace_Priority_CheckedResult = 0x04000000u;

// Size of the formatting buffer; a longer text reaches the host cut to one byte less.
constexpr int kAAX_TraceBufferSize = 512;

#if defined (__GNUC__)
 #define AAX_PRINTF_FORMAT(formatIndex, firstArg) __attribute__ ((format (printf, formatIndex, firstArg)))
#else
 #define AAX_PRINTF_FORMAT(formatIndex, firstArg)
#endif

AAX_Result AAX_EmitTrace (uint32_t priority, const char* format, ...) AAX_PRINTF_FORMAT (2, 3);

void AAX_ReportAssertion (const char* sourcePath, int32_t line, const char* condition);

// An assertion report names its check by the check's place in the library's
// published source layout (path from the library's root, line), the same in
// every build: the build machine's own paths never reach a host's log.
struct AAX_AssertionSite
{
    const char* sourcePath;
    int32_t line;
};

namespace AAX_AssertionSites
{
    constexpr AAX_AssertionSite kIdentifierTooLong     { "Interfaces\\AAX_CParameter.h", 191 };
    constexpr AAX_AssertionSite kZeroStepCount         { "Interfaces\\AAX_CParameter.h", 834 };
    constexpr AAX_AssertionSite kTooManyExclusions     { "Libs\\AAXLibrary\\source\\AAX_CEffectParameters.cpp", 124 };
    constexpr AAX_AssertionSite kChunkCompareMissing   { "Libs\\AAXLibrary\\source\\AAX_CEffectParameters.cpp", 679 };
    constexpr AAX_AssertionSite kChunkBuildMissing     { "Libs\\AAXLibrary\\source\\AAX_CEffectParameters.cpp", 831 };
    constexpr AAX_AssertionSite kProcPropertyUnread    { "Libs\\AAXLibrary\\source\\AAX_VComponentDescriptor.cpp", 86 };
    constexpr AAX_AssertionSite kBufferLengthNotErased { "Libs\\AAXLibrary\\source\\AAX_VComponentDescriptor.cpp", 90 };
}

inline void AAX_ReportAssertion (const AAX_AssertionSite& site, const char* condition)
{
    AAX_ReportAssertion (site.sourcePath, site.line, condition);
}
