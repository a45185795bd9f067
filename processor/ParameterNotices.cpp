#include "ParameterNotices.h"
#include <algorithm>
#include <cstring>

ParameterNotices::ParameterNotices()
{
    const auto& table = zel::parameterTable();
    for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
    {
        sortedOrder[(size_t) i] = i;
        flags[(size_t) i].store (false);
    }

    // Ascending by character code, as a sorted set of the ID texts would be.
    std::sort (sortedOrder.begin(), sortedOrder.end(),
               [&table] (int a, int b) { return std::strcmp (table[(size_t) a].id, table[(size_t) b].id) < 0; });
}

void ParameterNotices::markChanged (const juce::String& parameterId) noexcept
{
    const auto index = zel::parameterIndex (parameterId);
    if (index < 0)
        return;

    flags[(size_t) index].store (true, std::memory_order_release);
    wakeUp.store (true, std::memory_order_release);
}
