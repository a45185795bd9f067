// Shared helpers of the wrapper tests: the library's wrappers over the test host.
#pragma once

#include "Host.h"
#include "ACFUnknown.h"

#include <functional>
#include <string>

inline IACFUnknown* asUnknown (void* hostObject)
{
    return static_cast<IACFUnknown*> (hostObject);
}

inline IACFUnknown* asUnknown (aaxhost::Entity& entity)
{
    return static_cast<IACFUnknown*> (static_cast<void*> (entity.facets.front().get()));
}

inline size_t countCalls (const aaxhost::Host& host, const std::string& facet, int slot)
{
    size_t n = 0;

    for (const auto& call : host.calls)
        if (call.facet == facet && call.slot == slot)
            ++n;

    return n;
}
