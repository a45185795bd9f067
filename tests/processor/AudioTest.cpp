// The processor feeding the engine: preparation, layouts, the per-block
// parameter refresh, long host blocks and the monitoring packets.
#include "Tarvx_zelAudioProcessor.h"
#include "ProcessorTestSupport.h"
#include <gtest/gtest.h>

namespace
{
bool engineAvailable()
{
    auto* e = engine_create();
    if (e == nullptr)
        return false;
    e->ops.destroy (e);
    return true;
}

#define REQUIRE_ENGINE() \
    if (! engineAvailable()) GTEST_SKIP() << "the engine library is not built yet"

juce::AudioBuffer<float> testSignal (int channels, int frames, int seed = 1)
{
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int k = 0; k < frames; ++k)
            audio.setSample (ch, k, 0.6f * std::sin (0.013f * (float) k * (float) (ch + 1)) + 0.2f * (random.nextFloat() - 0.5f));
    return audio;
}

// The engine alone, driven with exactly the processor's settings, in pieces
// of at most pieceFrames.
juce::AudioBuffer<float> engineAlone (const engine_params& params, juce::AudioBuffer<float> audio, int pieceFrames)
{
    auto* e = engine_create();
    e->ops.set_params (e, &params);
    e->ops.reset (e);
    for (int offset = 0; offset < audio.getNumSamples(); offset += pieceFrames)
    {
        const auto n = juce::jmin (pieceFrames, audio.getNumSamples() - offset);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            e->ops.set_channel_buffer (e, ch, audio.getWritePointer (ch) + offset);
        EXPECT_EQ (e->ops.process (e, n), 0);
    }
    e->ops.destroy (e);
    return audio;
}

void setLayout (Tarvx_zelAudioProcessor& p, int channels)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}
}

TEST (AudioProcessor, BusesAndFixedAnswers)
{
    Tarvx_zelAudioProcessor p;
    EXPECT_EQ (p.getName(), "Tarvexa Zel");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getParameters().size(), 35);

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true }, { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false }, { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::mono(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (AudioProcessor, PreparationTruncatesTheRateAndOnlyGrowsTheLargestBlock)
{
    Tarvx_zelAudioProcessor p;
    EXPECT_EQ (p.getEngineParams().sample_rate, 48000);
    EXPECT_EQ (p.getEngineParams().max_frames, 1024);
    EXPECT_EQ (p.getEngineParams().monitoring, 1);
    EXPECT_EQ (p.getEngineParams().capture_samples, 1);

    struct Step { double rate; int block; int expectedRate; int expectedMax; };
    const Step steps[] = { { 44100.9, 512, 44100, 1024 }, { 48000.0, 2048, 48000, 2048 }, { 48000.0, 256, 48000, 2048 },
                           { 0.0, 128, 48000, 2048 } };
    for (const auto& s : steps)
    {
        p.prepareToPlay (s.rate, s.block);
        EXPECT_EQ (p.getEngineParams().sample_rate, s.expectedRate) << s.rate;
        EXPECT_EQ (p.getEngineParams().max_frames, s.expectedMax) << s.block;
    }
}

TEST (AudioProcessor, OutputEqualsTheEngineAloneWithTheSameSettings)
{
    REQUIRE_ENGINE();
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        Tarvx_zelAudioProcessor p;
        setLayout (p, channels);
        p.setBandThreshold (1, -40.0f);
        p.setBandRatio (1, 8.0f);
        p.setInputGain (3.0f);
        p.prepareToPlay (48000.0, 512);

        const auto input = testSignal (channels, 512 * 8);
        auto processed = input;
        juce::MidiBuffer midi;
        for (int offset = 0; offset < input.getNumSamples(); offset += 512)
        {
            juce::AudioBuffer<float> block (processed.getArrayOfWritePointers(), channels, offset, 512);
            p.processBlock (block, midi);
        }

        EXPECT_EQ (p.getEngineParams().num_channels, channels);
        EXPECT_EQ (p.getEngineParams().bands[1].ratio, 8.0f);
        const auto expected = engineAlone (p.getEngineParams(), input, 512);
        for (int ch = 0; ch < channels; ++ch)
            for (int k = 0; k < input.getNumSamples(); ++k)
                ASSERT_EQ (processed.getSample (ch, k), expected.getSample (ch, k)) << "channel " << ch << " frame " << k;

        float difference = 0.0f;
        for (int k = 0; k < input.getNumSamples(); ++k)
            difference = juce::jmax (difference, std::abs (processed.getSample (0, k) - input.getSample (0, k)));
        EXPECT_GT (difference, 0.01f) << "the audio went through unprocessed";
    }
}

TEST (AudioProcessor, BlockLongerThanTheLargestBlockIsStillCompressed)
{
    REQUIRE_ENGINE();
    Tarvx_zelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);   // max_frames stays 1024
    const auto input = testSignal (2, 3000);
    auto processed = input;
    juce::MidiBuffer midi;
    p.processBlock (processed, midi);

    const auto expected = engineAlone (p.getEngineParams(), input, 1024);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < input.getNumSamples(); ++k)
            ASSERT_EQ (processed.getSample (ch, k), expected.getSample (ch, k)) << "channel " << ch << " frame " << k;

    // Each piece sent its own packet: 1024 + 1024 + 952 frames.
    zeltest::ActionRecorder recorder (*p.getActionBroadcaster());
    p.drainMonitoring();
    zeltest::pumpMessages (30);
    EXPECT_EQ (recorder.messages.size(), 3);
}

TEST (AudioProcessor, PacketsReachTheSnapshotAndAnEmptyBlockStillMeters)
{
    REQUIRE_ENGINE();
    Tarvx_zelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    zeltest::ActionRecorder recorder (*p.getActionBroadcaster());

    auto audio = testSignal (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return recorder.messages.contains ("Monitoring"); }, 1000));

    EXPECT_EQ (p.getMonitoringSampleRate(), 44100);
    EXPECT_GT (p.getInputLevel(), -10.0f);
    juce::Array<juce::Array<float>> h;
    p.copyChannelHistories (h);
    ASSERT_EQ (h.size(), 2);
    EXPECT_EQ (h[0].size(), 4096);
    EXPECT_NEAR (h[0][4095], audio.getSample (0, 511), 1e-3f);

    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);
    p.drainMonitoring();
    EXPECT_EQ (p.getInputLevel(), -200.0f);
    juce::Array<juce::Array<float>> after;
    p.copyChannelHistories (after);
    EXPECT_EQ (after, h);
}

TEST (AudioProcessor, ParameterChangesTakeEffectFromTheNextBlock)
{
    REQUIRE_ENGINE();
    Tarvx_zelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto audio = testSignal (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    EXPECT_EQ (p.getEngineParams().num_bands, 4);

    p.getValueTreeState().getParameter ("NumBands")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (p.getEngineParams().num_bands, 4);
    p.processBlock (audio, midi);
    EXPECT_EQ (p.getEngineParams().num_bands, 1);
}
