#pragma once

#include <juce_events/juce_events.h>
#include "zel_engine.h"
#include <array>
#include <atomic>

/*  The meters and output histories the editor reads: the header values of the
    last monitoring packet and, per channel, the latest 4096 output samples.

    The timer on the message thread applies packets; the OpenGL render thread
    copies the histories under the same lock. Header values are single atomic
    fields, read by any thread without the lock: a reader sees a field either
    before or after the latest packet was applied.
*/
class MonitoringSnapshot
{
public:
    static constexpr int CHANNEL_HISTORY_LENGTH = 4096;    // samples kept per channel
    static constexpr float INITIAL_METER_LEVEL_DB = -96.0f; // input/output level before any packet
    static constexpr int MAX_HISTORY_CHANNELS = 64;        // more channels than any layout we accept

    MonitoringSnapshot();

    // Copies one packet in and sends "Monitoring" on announce (while still
    // holding the lock). A packet shorter than its header says, or with
    // negative counts, is dropped whole and false is returned.
    bool applyPacket (const void* bytes, size_t numBytes, juce::ActionBroadcaster* announce);

    int getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    float getBandGainChange (int band) const noexcept;
    float getBandLevel (int band) const noexcept;
    float getInputLevel() const noexcept { return inputLevelDb.load (std::memory_order_relaxed); }
    float getOutputLevel() const noexcept { return outputLevelDb.load (std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_relaxed); }
    int getNumFrames() const noexcept { return numFrames.load (std::memory_order_relaxed); }
    float getSampleScale() const noexcept { return sampleScale.load (std::memory_order_relaxed); }

    void copyChannelHistories (juce::Array<juce::Array<float>>& dest) const;

private:
    std::array<std::atomic<float>, 4> bandGainDb {};
    std::array<std::atomic<float>, 4> bandLevelDb {};
    std::atomic<float> inputLevelDb { INITIAL_METER_LEVEL_DB };
    std::atomic<float> outputLevelDb { INITIAL_METER_LEVEL_DB };
    std::atomic<int> sampleRate { 0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<int> numFrames { 0 };
    std::atomic<float> sampleScale { 0.0f };

    juce::Array<juce::Array<float>> channelHistories;
    juce::CriticalSection monitoringLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitoringSnapshot)
};
