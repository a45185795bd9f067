#pragma once

#include <juce_core/juce_core.h>
#include "ZelParameterTable.h"
#include <array>
#include <atomic>

/*  Which parameters changed since the last drain, one atomic flag each.

    Parameters change on the audio thread (host automation), the message
    thread (editor, programs) and the host's state thread at once; a flag per
    parameter lets all of them record a change without a lock, and the drain
    on the message thread visits the IDs in ascending text order, each once,
    so every drain sends one family message per distinct changed ID.
*/
class ParameterNotices
{
public:
    ParameterNotices();

    // Lock-free and allocation-free; unknown IDs are ignored.
    void markChanged (const juce::String& parameterId) noexcept;

    // True once after any markChanged (for the timer that forwards changes
    // made off the message thread).
    bool takeWakeUp() noexcept { return wakeUp.exchange (false, std::memory_order_acq_rel); }

    // Calls onChanged (id) for every flagged ID in ascending order and
    // clears its flag.
    template <typename Callback>
    void drain (Callback&& onChanged)
    {
        for (auto index : zel::parameterIndicesById())
            if (flags[(size_t) index].exchange (false, std::memory_order_acq_rel))
                onChanged (juce::String (zel::parameterTable()[(size_t) index].id));
    }

private:
    std::array<std::atomic<bool>, zel::NUM_PARAMETERS> flags {};
    std::atomic<bool> wakeUp { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterNotices)
};
