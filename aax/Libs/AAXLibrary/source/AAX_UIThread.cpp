/*
 * Runs UI tasks through a runner installed at run time, or directly on the calling thread when
 * none is installed.
 */
#include "AAX_UIThread.h"

#include <atomic>

namespace
{
    std::atomic<AAX_UITaskRunner> gUITaskRunner { nullptr };
}

void AAX_InstallUITaskRunner (AAX_UITaskRunner runner)
{
    gUITaskRunner.store (runner);
}

void AAX_RunUITask (AAX_UITask task, void* context)
{
    // A null task is dropped before the runner is consulted.
    if (task == nullptr)
        return;

    if (auto runner = gUITaskRunner.load())
        runner (task, context);
    else
        task (context);
}
