// The monitoring snapshot: packets in, meters and channel histories out.
#include "MonitoringSnapshot.h"
#include "ProcessorTestSupport.h"
#include <gtest/gtest.h>

namespace
{
// Describes one test packet; inputLevel lets a test tell which packet set the meters.
struct PacketSpec
{
    int channels = 2;
    int frames = 0;
    float scale = 0.5f;
    int firstSample = 0;      // samples count up from here, channel after channel
    float inputLevel = -10.0f;
};

// Builds an engine_monitoring_packet header followed by channels × frames int16 samples, all of
// channel 0's frames first, then channel 1's; band b gets gain -1 - b and level -20 - b, so each
// band can be checked by its index.
juce::MemoryBlock makePacket (const PacketSpec& spec)
{
    engine_monitoring_packet header {};
    for (int b = 0; b < 4; ++b)
    {
        header.band_gain_db[b] = -1.0f - (float) b;
        header.band_level_db[b] = -20.0f - (float) b;
    }
    header.input_level_db = spec.inputLevel;
    header.output_level_db = -12.0f;
    header.sample_rate = 44100;
    header.num_channels = spec.channels;
    header.num_frames = spec.frames;
    header.sample_scale = spec.scale;

    juce::MemoryBlock packet (&header, sizeof (header));
    for (int i = 0; i < spec.channels * spec.frames; ++i)
    {
        // The modulo keeps every sample within int16_t, so the cast never wraps.
        const auto s = (int16_t) ((spec.firstSample + i) % 30000);
        packet.append (&s, 2);
    }
    return packet;
}

juce::Array<juce::Array<float>> histories (const MonitoringSnapshot& snapshot)
{
    juce::Array<juce::Array<float>> h;
    snapshot.copyChannelHistories (h);
    return h;
}

constexpr int H = MonitoringSnapshot::CHANNEL_HISTORY_LENGTH;
}

TEST (MonitoringSnapshot, HeaderFieldsBecomeTheMeters)
{
    MonitoringSnapshot snapshot;
    const auto packet = makePacket ({});
    ASSERT_TRUE (snapshot.applyPacket (packet.getData(), packet.getSize(), nullptr));
    EXPECT_EQ (snapshot.getSampleRate(), 44100);
    EXPECT_EQ (snapshot.getInputLevel(), -10.0f);
    EXPECT_EQ (snapshot.getOutputLevel(), -12.0f);
    EXPECT_EQ (snapshot.getBandGainChange (2), -3.0f);
    EXPECT_EQ (snapshot.getBandLevel (3), -23.0f);
}

TEST (MonitoringSnapshot, HistoriesSlideByTheFrameCountAndEndWithTheNewSamples)
{
    MonitoringSnapshot snapshot;
    // Each packet holds 512 frames, so the two fill the last 1024 history slots, scaled by their
    // own sample_scale: channel 1, frame 0 of the first packet is 512 × 0.5 = 256.
    const auto first = makePacket ({ 2, 512, 0.5f, 0 });
    const auto second = makePacket ({ 2, 512, 0.25f, 5000 });
    ASSERT_TRUE (snapshot.applyPacket (first.getData(), first.getSize(), nullptr));
    ASSERT_TRUE (snapshot.applyPacket (second.getData(), second.getSize(), nullptr));

    const auto h = histories (snapshot);
    ASSERT_EQ (h.size(), 2);
    for (int c = 0; c < 2; ++c)
    {
        ASSERT_EQ (h[c].size(), H);
        // Slot H - 1025 lies before both packets, so it keeps the zero a new history starts with.
        EXPECT_EQ (h[c][H - 1025], 0.0f) << "never reached";
        for (int k = 0; k < 512; ++k)
        {
            ASSERT_EQ (h[c][H - 1024 + k], (float) (c * 512 + k) * 0.5f) << "channel " << c << " old " << k;
            ASSERT_EQ (h[c][H - 512 + k], (float) (5000 + c * 512 + k) * 0.25f) << "channel " << c << " new " << k;
        }
    }
}

TEST (MonitoringSnapshot, LongPacketReplacesTheHistoryAndEmptyPacketKeepsIt)
{
    MonitoringSnapshot snapshot;
    // 8192 frames at scale 1 overrun the history, which keeps only the newest H: slot k of channel
    // c holds (c × 8192 + 8192 - H + k) modulo 30000, as makePacket built it.
    const auto longPacket = makePacket ({ 2, 8192, 1.0f, 0 });
    ASSERT_TRUE (snapshot.applyPacket (longPacket.getData(), longPacket.getSize(), nullptr));
    auto h = histories (snapshot);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < H; k += 97)
            ASSERT_EQ (h[c][k], (float) ((c * 8192 + 8192 - H + k) % 30000)) << c << ", " << k;

    // A zero-frame packet still sets the meters, here an input level of -3, but leaves every
    // history as it was.
    const auto empty = makePacket ({ 2, 0, 1.0f, 0, -3.0f });
    ASSERT_TRUE (snapshot.applyPacket (empty.getData(), empty.getSize(), nullptr));
    EXPECT_EQ (snapshot.getInputLevel(), -3.0f);
    EXPECT_EQ (histories (snapshot), h);
}

TEST (MonitoringSnapshot, ChannelCountChangesDropOrAddHistories)
{
    MonitoringSnapshot snapshot;
    const auto stereo = makePacket ({ 2, 100, 1.0f, 1 });
    const auto mono = makePacket ({ 1, 100, 1.0f, 1 });
    // Going to mono drops the second history; going back to stereo adds a new history of zeros, of
    // which only the 100 newest frames are overwritten.
    snapshot.applyPacket (stereo.getData(), stereo.getSize(), nullptr);
    snapshot.applyPacket (mono.getData(), mono.getSize(), nullptr);
    EXPECT_EQ (histories (snapshot).size(), 1);

    snapshot.applyPacket (stereo.getData(), stereo.getSize(), nullptr);
    const auto h = histories (snapshot);
    ASSERT_EQ (h.size(), 2);
    EXPECT_EQ (h[1][H - 101], 0.0f);   // the new history starts as zeros
    // The last frame of channel 1 is firstSample 1, plus 100 frames of channel 0, plus 99, giving
    // 200.
    EXPECT_EQ (h[1][H - 1], 200.0f);
}

TEST (MonitoringSnapshot, ShortOrInconsistentPacketsAreDroppedWhole)
{
    MonitoringSnapshot snapshot;
    const auto good = makePacket ({ 2, 64, 1.0f, 0, -5.0f });
    ASSERT_TRUE (snapshot.applyPacket (good.getData(), good.getSize(), nullptr));
    const auto before = histories (snapshot);

    // Takes the packet by value, so each case patches its own copy and other stays intact.
    auto withInt = [] (juce::MemoryBlock p, size_t offset, int32_t value)
    {
        std::memcpy (static_cast<char*> (p.getData()) + offset, &value, 4);
        return p;
    };
    // These cases carry an input level of -50, so any bad packet that was accepted would show in
    // getInputLevel.
    const auto other = makePacket ({ 2, 64, 1.0f, 0, -50.0f });
    // Covers a cut header, a missing last sample, negative counts, a channel count too large even
    // with no samples, and counts of 2^20 each whose product is 2^40.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "shorter than a header", juce::MemoryBlock (other.getData(), 40) },
        { "samples missing", juce::MemoryBlock (other.getData(), other.getSize() - 2) },
        { "negative channels", withInt (other, 44, -2) },
        { "negative frames", withInt (other, 48, -64) },
        { "channels beyond any layout", withInt (makePacket ({ 2, 0 }), 44, 1 << 30) },
        { "counts whose product overflows", withInt (withInt (other, 44, 1 << 20), 48, 1 << 20) },
    };
    for (const auto& [name, packet] : cases)
    {
        SCOPED_TRACE (name);
        // Rejection is all or nothing: the meters and histories stay as the good packet left them.
        EXPECT_FALSE (snapshot.applyPacket (packet.getData(), packet.getSize(), nullptr));
        EXPECT_EQ (snapshot.getInputLevel(), -5.0f);
        EXPECT_EQ (histories (snapshot), before);
    }
}

TEST (MonitoringSnapshot, EveryPacketAnnouncesMonitoringOnce)
{
    MonitoringSnapshot snapshot;
    juce::ActionBroadcaster broadcaster;
    zeltest::ActionRecorder recorder (broadcaster);
    const auto a = makePacket ({ 2, 16, 1.0f, 0, -7.0f });
    const auto b = makePacket ({ 2, 16, 1.0f, 0, -8.0f });
    // The broadcaster's messages reach the recorder only once the message loop is pumped, and the
    // later packet's meters win.
    snapshot.applyPacket (a.getData(), a.getSize(), &broadcaster);
    snapshot.applyPacket (b.getData(), b.getSize(), &broadcaster);
    zeltest::pumpMessages (30);
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "Monitoring", "Monitoring" }));
    EXPECT_EQ (snapshot.getInputLevel(), -8.0f);
}
