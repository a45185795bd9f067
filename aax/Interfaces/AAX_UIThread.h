#pragma once

// Where the library runs work that touches the module's windows: building,
// mounting, unmounting and destroying views, and destroying the objects that
// own them. A module whose UI toolkit needs one particular thread installs a
// runner that carries each task to that thread and returns when it is done;
// without a runner, tasks run directly on the calling thread.

#include <type_traits>

typedef void (*AAX_UITask) (void* context);
typedef void (*AAX_UITaskRunner) (AAX_UITask task, void* context);

void AAX_InstallUITaskRunner (AAX_UITaskRunner runner); // null: run tasks directly
void AAX_RunUITask (AAX_UITask task, void* context);

// Runs a callable through AAX_RunUITask.
template <typename Callable>
void AAX_RunOnUIThread (Callable&& callable)
{
    using Stored = typename std::remove_reference<Callable>::type;
    AAX_RunUITask ([] (void* context) { (*static_cast<Stored*> (context))(); }, (void*) &callable);
}
