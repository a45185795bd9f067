/*
 * Decodes monitoring packets into meter atomics and per-channel rolling output histories.
 * applyPacket checks the counts in the fixed header against the packet length before it touches
 * any state. It then stores the header fields and appends the scaled int16 samples to each
 * channel's history, under the lock that copyChannelHistories also takes.
 */
#include "MonitoringSnapshot.h"

namespace
{
template <typename T>
T readField (const char* bytes, size_t offset) noexcept
{
    // memcpy reads the field at any alignment without breaking aliasing rules.
    T value;
    std::memcpy (&value, bytes + offset, sizeof (T));
    return value;
}
}

MonitoringSnapshot::MonitoringSnapshot()
{
    for (auto& v : bandGainDb) v.store (0.0f);
    for (auto& v : bandLevelDb) v.store (0.0f);
}

float MonitoringSnapshot::getBandGainChange (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, 4) ? bandGainDb[(size_t) band].load (std::memory_order_relaxed) : 0.0f;
}

float MonitoringSnapshot::getBandLevel (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, 4) ? bandLevelDb[(size_t) band].load (std::memory_order_relaxed) : 0.0f;
}

bool MonitoringSnapshot::applyPacket (const void* packet, size_t numBytes, juce::ActionBroadcaster* announce)
{
    if (packet == nullptr || numBytes < MONITORING_HEADER_SIZE)
        return false;

    const auto* bytes = static_cast<const char*> (packet);
    const auto channels = readField<int32_t> (bytes, 44);
    const auto frames = readField<int32_t> (bytes, 48);
    // Capping channels at MAX_HISTORY_CHANNELS keeps the histories array bounded.
    if (channels < 0 || channels > MAX_HISTORY_CHANNELS || frames < 0)
        return false;

    const auto sampleCount = static_cast<uint64_t> (channels) * static_cast<uint64_t> (frames);
    // Each sample is two bytes, so 2 channels of 256 frames need at least 1024 bytes after the
    // header.
    if (sampleCount > (numBytes - MONITORING_HEADER_SIZE) / 2)
        return false;

    const auto scale = readField<float> (bytes, 52);
    const auto* samples = bytes + MONITORING_HEADER_SIZE;

    const juce::ScopedLock sl (monitoringLock);

    for (size_t b = 0; b < 4; ++b)
    {
        bandGainDb[b].store (readField<float> (bytes, 4 * b), std::memory_order_relaxed);
        bandLevelDb[b].store (readField<float> (bytes, 16 + 4 * b), std::memory_order_relaxed);
    }
    inputLevelDb.store (readField<float> (bytes, 32), std::memory_order_relaxed);
    outputLevelDb.store (readField<float> (bytes, 36), std::memory_order_relaxed);
    sampleRate.store (readField<int32_t> (bytes, 40), std::memory_order_relaxed);
    numChannels.store (channels, std::memory_order_relaxed);
    numFrames.store (frames, std::memory_order_relaxed);
    sampleScale.store (scale, std::memory_order_relaxed);

    // A packet with fewer channels than the last one drops the surplus histories.
    channelHistories.resize (channels);

    constexpr int H = CHANNEL_HISTORY_LENGTH;
    for (int c = 0; c < channels; ++c)
    {
        auto& history = channelHistories.getReference (c);
        history.resize (H);   // new places are zero-filled
        auto* h = history.getRawDataPointer();

        // This moves the kept history left by frames, dropping the oldest samples; with 256
        // frames, 3840 floats move to the front.
        if (frames < H)
            std::memmove (h, h + frames, sizeof (float) * (size_t) (H - frames));

        const auto channelStart = static_cast<int64_t> (c) * frames;
        // Samples are stored channel after channel, and only the last H frames of a longer packet
        // are kept. With frames 256, k runs from 3840 to 4095 and index runs from c*256 to
        // c*256+255.
        for (int k = juce::jmax (0, H - frames); k < H; ++k)
        {
            const auto index = channelStart + frames - H + k;
            h[k] = static_cast<float> (readField<int16_t> (samples, 2 * static_cast<size_t> (index))) * scale;
        }
    }

    if (announce != nullptr)
        announce->sendActionMessage ("Monitoring");

    return true;
}

void MonitoringSnapshot::copyChannelHistories (juce::Array<juce::Array<float>>& dest) const
{
    const juce::ScopedLock sl (monitoringLock);
    dest = channelHistories;
}
