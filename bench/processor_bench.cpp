// The whole processBlock of the processor against the engine alone with the
// same settings and call sequence (4 bands, stereo, blocks of 512, every
// band compressing, monitoring and capture on). The difference is what the
// processor adds: 35 parameter reads, the settings record and the copy of
// the monitoring packet into its ring. Counter per_sample_ch as in
// zel_bench: time of one block divided by frames x channels.
#include "Tarvx_zelAudioProcessor.h"

#include "ProcessorBenchmarkMain.h"

#include <cmath>

namespace
{
constexpr int CHANNELS = 2;
constexpr int BLOCK = 512;
constexpr int SOURCE_FRAMES = 48000;

juce::AudioBuffer<float> sourceSignal()
{
    juce::AudioBuffer<float> audio (CHANNELS, SOURCE_FRAMES);
    for (int c = 0; c < CHANNELS; ++c)
        for (int k = 0; k < SOURCE_FRAMES; ++k)
        {
            const auto t = (float) k;
            audio.setSample (c, k, 0.2f * std::sin (0.004f * t) + 0.15f * std::sin (0.06f * t + (float) c)
                                       + 0.1f * std::sin (0.4f * t) + 0.1f * std::sin (1.9f * t));
        }
    return audio;
}

void compressEveryBand (Tarvx_zelAudioProcessor& p)
{
    for (int b = 0; b < 4; ++b)
    {
        p.setBandThreshold (b, -30.0f);
        p.setBandRatio (b, 4.0f);
        p.setBandGain (b, 3.0f);
    }
}

void setPerSampleCounter (benchmark::State& state)
{
    state.counters["per_sample_ch"] = benchmark::Counter (
        (double) BLOCK * CHANNELS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void processor_block (benchmark::State& state)
{
    Tarvx_zelAudioProcessor processor;
    compressEveryBand (processor);
    processor.prepareToPlay (48000.0, BLOCK);

    const auto source = sourceSignal();
    juce::AudioBuffer<float> block (CHANNELS, BLOCK);
    juce::MidiBuffer midi;
    int at = 0;
    auto runBlock = [&]
    {
        for (int c = 0; c < CHANNELS; ++c)
            block.copyFrom (c, 0, source, c, at, BLOCK);
        processor.processBlock (block, midi);
        at = (at + BLOCK) % (SOURCE_FRAMES - BLOCK);
    };

    for (int i = 0; i < 200; ++i)
    {
        runBlock();
        processor.drainMonitoring();   // the message thread keeps the ring from filling
    }
    int sinceDrain = 0;
    for (auto _ : state)
    {
        runBlock();
        if (++sinceDrain == 16)
        {
            state.PauseTiming();
            processor.drainMonitoring();
            sinceDrain = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }
    setPerSampleCounter (state);
}

void engine_alone (benchmark::State& state)
{
    engine_params p;
    {
        // The very settings the processor hands its engine.
        Tarvx_zelAudioProcessor processor;
        compressEveryBand (processor);
        processor.prepareToPlay (48000.0, BLOCK);
        juce::AudioBuffer<float> silent (CHANNELS, BLOCK);
        silent.clear();
        juce::MidiBuffer midi;
        processor.processBlock (silent, midi);
        p = processor.getEngineParams();
    }

    auto* e = engine_create();
    e->ops.set_params (e, &p);
    e->ops.reset (e);

    const auto source = sourceSignal();
    juce::AudioBuffer<float> block (CHANNELS, BLOCK);
    int at = 0;
    auto runBlock = [&]
    {
        for (int c = 0; c < CHANNELS; ++c)
            block.copyFrom (c, 0, source, c, at, BLOCK);
        e->ops.set_params (e, &p);
        for (int c = 0; c < CHANNELS; ++c)
            e->ops.set_channel_buffer (e, c, block.getWritePointer (c));
        e->ops.process (e, BLOCK);
        const engine_monitoring_packet* packet = nullptr;
        int32_t size = 0;
        e->ops.get_monitoring (e, &packet, &size);
        benchmark::DoNotOptimize (packet);
        at = (at + BLOCK) % (SOURCE_FRAMES - BLOCK);
    };

    for (int i = 0; i < 200; ++i)
        runBlock();
    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }
    setPerSampleCounter (state);
    e->ops.destroy (e);
}
}

BENCHMARK (engine_alone)->Name ("engine_alone/bands:4/channels:2/block:512");
BENCHMARK (processor_block)->Name ("processor_block/bands:4/channels:2/block:512");

int main (int argc, char** argv) { return runProcessorBenchmarks (argc, argv); }
