// Allocator record: every engine object allocates and releases through here.
#include "zel_engine.h"

#include <cstdlib>

// Calls the hook's alloc with its user pointer when both the hooks and that hook are set, and
// otherwise falls back to malloc.
void* mem_alloc(const alloc_hooks* hooks, uint64_t size)
{
    if (hooks != nullptr && hooks->alloc != nullptr)
        return hooks->alloc(hooks->user, size);
    return std::malloc(static_cast<size_t>(size));
}

void mem_free(const alloc_hooks* hooks, void* pointer)
{
    // Null returns before any hook sees it. A pointer should be released with the same hooks that
    // allocated it, because either path may be taken.
    if (pointer == nullptr)
        return;
    if (hooks != nullptr && hooks->free != nullptr)
        hooks->free(hooks->user, pointer);
    else
        std::free(pointer);
}
