// Cost of the processor's per-block call sequence on the engine:
// set_params, set_channel_buffer for each channel, process, get_monitoring.
// Monitoring and capture are on and every band compresses. The counter
// ns_per_sample_ch is the time of one block divided by frames x channels.
#include "zel_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum signal_kind { SIGNAL = 0, SILENCE_AFTER_SIGNAL = 1 };

engine_params bench_params(int32_t bands, int32_t channels, int32_t block)
{
    engine* e = engine_create();
    engine_params p = e->params;
    e->ops.destroy(e);
    p.max_frames = block;
    p.num_channels = channels;
    p.num_bands = bands;
    p.monitoring = 1;
    p.capture_samples = 1;
    for (engine_band_params& b : p.bands) {
        b.threshold_db = -30.0f;  // the test signal is well above: active compression
        b.ratio = 4.0f;
        b.gain_db = 3.0f;
    }
    return p;
}

// Broadband test signal: a few sines across all bands plus a little noise.
std::vector<float> test_signal(size_t frames, int channel)
{
    std::vector<float> v(frames);
    uint32_t seed = 12345u + static_cast<uint32_t>(channel);
    for (size_t k = 0; k < frames; ++k) {
        seed = seed * 1664525u + 1013904223u;
        float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        float t = static_cast<float>(k);
        v[k] = 0.2f * std::sin(0.004f * t) + 0.15f * std::sin(0.06f * t + channel) + 0.1f * std::sin(0.4f * t)
             + 0.1f * std::sin(1.9f * t) + 0.05f * noise;
    }
    return v;
}

void engine_block(benchmark::State& state)
{
    const int32_t bands = static_cast<int32_t>(state.range(0));
    const int32_t channels = static_cast<int32_t>(state.range(1));
    const int32_t block = static_cast<int32_t>(state.range(2));
    const auto kind = static_cast<signal_kind>(state.range(3));

    engine* e = engine_create();
    engine_params p = bench_params(bands, channels, block);
    e->ops.set_params(e, &p);
    e->ops.reset(e);

    const size_t source_frames = 48000;
    std::vector<std::vector<float>> source;
    for (int32_t c = 0; c < channels; ++c)
        source.push_back(test_signal(source_frames, c));
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(block)));

    auto run_block = [&](size_t at, bool silent) {
        e->ops.set_params(e, &p);
        for (int32_t c = 0; c < channels; ++c) {
            float* dst = buffers[static_cast<size_t>(c)].data();
            if (silent)
                std::memset(dst, 0, sizeof(float) * static_cast<size_t>(block));
            else
                std::memcpy(dst, source[static_cast<size_t>(c)].data() + at, sizeof(float) * static_cast<size_t>(block));
            e->ops.set_channel_buffer(e, c, dst);
        }
        e->ops.process(e, block);
        const engine_monitoring_packet* packet = nullptr;
        int32_t size = 0;
        e->ops.get_monitoring(e, &packet, &size);
        benchmark::DoNotOptimize(packet);
        benchmark::DoNotOptimize(buffers[0][0]);
    };

    // Warm up with signal so filter states and gains are in their working range.
    size_t at = 0;
    for (int i = 0; i < 200; ++i) {
        run_block(at, false);
        at = (at + static_cast<size_t>(block)) % (source_frames - static_cast<size_t>(block));
    }
    int64_t since_signal = 0;
    for (auto _ : state) {
        if (kind == SILENCE_AFTER_SIGNAL) {
            // Silence measured while the filters and gains decay from a
            // burst of signal, repeated every second of audio; the burst
            // itself is not timed.
            if (++since_signal > 48000 / block) {
                state.PauseTiming();
                for (int i = 0; i < 8; ++i) {
                    run_block(at, false);
                    at = (at + static_cast<size_t>(block)) % (source_frames - static_cast<size_t>(block));
                }
                since_signal = 0;
                state.ResumeTiming();
            }
            run_block(0, true);
        } else {
            run_block(at, false);
            at = (at + static_cast<size_t>(block)) % (source_frames - static_cast<size_t>(block));
        }
    }
    // Seconds per sample and channel; the console shows it with an SI prefix
    // ("11.6n" is 11.6 ns), scripts/bench prints it in ns.
    state.counters["per_sample_ch"] = benchmark::Counter(
        static_cast<double>(block) * channels,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    e->ops.destroy(e);
}

void all_cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"bands", "channels", "block", "silence"});
    for (int64_t kind : {SIGNAL, SILENCE_AFTER_SIGNAL})
        for (int64_t bands : {1, 4})
            for (int64_t channels : {1, 2})
                for (int64_t block : {64, 512})
                    b->Args({bands, channels, block, kind});
}

BENCHMARK(engine_block)->Apply(all_cases);

}  // namespace

BENCHMARK_MAIN();
