#pragma once

#include <juce_events/juce_events.h>

#include "../common/MessagePump.h"

namespace zeltest
{
// Collects the action messages of one broadcaster, in arrival order.
class ActionRecorder : public juce::ActionListener
{
public:
    explicit ActionRecorder (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~ActionRecorder() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Messages other than "Monitoring" (which the timer sends whenever audio ran).
    juce::StringArray changes() const
    {
        juce::StringArray result;
        for (auto& m : messages)
            if (m != "Monitoring")
                result.add (m);
        return result;
    }

    juce::StringArray messages;

private:
    juce::ActionBroadcaster& broadcaster;
};
}
