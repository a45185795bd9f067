// processBlock must allocate nothing once prepared. Every allocation of the
// process goes through the malloc family defined here; only those made on
// the audio thread while counting is armed are counted.
#include "Tarvx_zelAudioProcessor.h"
#include <gtest/gtest.h>
#include <atomic>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool countThisThread = false;
std::atomic<long> counted { 0 };

void note() noexcept
{
    if (countThisThread)
        counted.fetch_add (1, std::memory_order_relaxed);
}
}

extern "C"
{
void* malloc (size_t n) { note(); return __libc_malloc (n); }
void* calloc (size_t n, size_t size) { note(); return __libc_calloc (n, size); }
void* realloc (void* p, size_t n) { note(); return __libc_realloc (p, n); }
void free (void* p) { __libc_free (p); }
}

namespace
{
long allocationsDuring (const std::function<void()>& work)
{
    counted = 0;
    countThisThread = true;
    work();
    countThisThread = false;
    return counted.load();
}
}

TEST (AudioThread, ProcessBlockAllocatesNothingOncePrepared)
{
    auto* probe = engine_create();
    if (probe == nullptr)
        GTEST_SKIP() << "the engine library is not built yet";
    probe->ops.destroy (probe);

    juce::ScopedJuceInitialiser_GUI juce;
    Tarvx_zelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> audio (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 4096; ++k)
            audio.setSample (ch, k, 0.5f * std::sin (0.01f * (float) k));
    juce::MidiBuffer midi;

    // The first block lets the engine size its buffers for this layout.
    juce::AudioBuffer<float> first (audio.getArrayOfWritePointers(), 2, 0, 512);
    processor.processBlock (first, midi);

    auto* ratio = processor.getValueTreeState().getParameter ("Band2Ratio");
    juce::AudioBuffer<float> empty (2, 0);
    long allocations = 0;
    for (int i = 0; i < 200; ++i)
    {
        // Host automation between blocks, as a VST3 host applies it.
        ratio->setValueNotifyingHost ((float) (i % 10) / 10.0f);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 512 * (i % 4), 512);
        allocations += allocationsDuring ([&] { processor.processBlock (block, midi); });
    }
    allocations += allocationsDuring ([&] { processor.processBlock (audio, midi); });   // longer than prepared: split
    allocations += allocationsDuring ([&] { processor.processBlock (empty, midi); });
    EXPECT_EQ (allocations, 0);

    // The counter itself works.
    EXPECT_GT (allocationsDuring ([] { juce::MemoryBlock m (100); }), 0);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
