/*
 * Formats trace messages and forwards failed assertions to the module-wide host services in
 * gInstalledHostServices. When no services are installed, both calls do nothing and report no
 * error.
 */
#include "AAX_Assert.h"
#include "AAX_Errors.h"
#include "AAX_Init.h"
#include "AAX_VHostServices.h"

#include <cstdarg>
#include <cstdio>

AAX_Result AAX_EmitTrace (uint32_t priority, const char* format, ...)
{
    // The global is read once, so the null test and the send use the same pointer.
    AAX_VHostServices* services = gInstalledHostServices;

    if (services == nullptr)
        return AAX_SUCCESS;

    char text[kAAX_TraceBufferSize];
    va_list args;
    va_start (args, format);
    // vsnprintf cuts long text to fit the buffer and still ends it with a NUL. A null format
    // counts as a print failure.
    const int written = format != nullptr ? std::vsnprintf (text, sizeof (text), format, args) : -1;
    va_end (args);

    if (written < 0)
        return AAX_ERROR_PRINT_FAILURE;

    return services->SendTrace (priority, text);
}

void AAX_ReportAssertion (const char* sourcePath, int32_t line, const char* condition)
{
    // The flags are fixed at 1.
    if (AAX_VHostServices* services = gInstalledHostServices)
        services->SendAssertion (sourcePath, line, condition, 1);
}
