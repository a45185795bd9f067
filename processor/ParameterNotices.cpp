/*
 * Sets a parameter's change flag and the timer's wake-up flag; IDs without a table index are
 * ignored.
 */
#include "ParameterNotices.h"

ParameterNotices::ParameterNotices()
{
    for (auto& flag : flags)
        flag.store (false);
}

void ParameterNotices::markChanged (const juce::String& parameterId) noexcept
{
    const auto index = zel::parameterIndex (parameterId);
    if (index < 0)
        return;

    flags[(size_t) index].store (true, std::memory_order_release);
    wakeUp.store (true, std::memory_order_release);
}
