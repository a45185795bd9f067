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

// Reports a failed condition with this file and line; the caller goes on with its fallback.
#define AAX_ASSERT(condition) \
    do { if (! (condition)) AAX_ReportAssertion (__FILE__, (int32_t) __LINE__, #condition); } while (false)
