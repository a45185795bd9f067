// processBlock must allocate nothing and take no lock once prepared, and an
// engine that could not get its memory must not silence the instance for
// good. Every allocation and every mutex lock of the process goes through
// the functions defined here; only those made on the audio thread while
// counting is armed are counted, and a thread can make large requests fail.
#include "Tarvx_zelAudioProcessor.h"
#include <gtest/gtest.h>
#include <atomic>
#include <pthread.h>
#include <cmath>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
int __pthread_mutex_lock (pthread_mutex_t*);
int __pthread_mutex_trylock (pthread_mutex_t*);
}
__asm__ (".symver __pthread_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver __pthread_mutex_trylock,__pthread_mutex_trylock@GLIBC_2.2.5");

namespace
{
thread_local bool countThisThread = false;
thread_local size_t refuseAbove = 0;   // bytes; 0 lets every request through
std::atomic<long> counted { 0 };
std::atomic<long> locked { 0 };

void note() noexcept
{
    if (countThisThread)
        counted.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (countThisThread)
        locked.fetch_add (1, std::memory_order_relaxed);
}


bool refused (size_t n) noexcept { return refuseAbove != 0 && n > refuseAbove; }
}

extern "C"
{
void* malloc (size_t n) { note(); return refused (n) ? nullptr : __libc_malloc (n); }
void* calloc (size_t n, size_t size) { note(); return refused (n * size) ? nullptr : __libc_calloc (n, size); }
void* realloc (void* p, size_t n) { note(); return refused (n) ? nullptr : __libc_realloc (p, n); }
void free (void* p) { __libc_free (p); }
int pthread_mutex_lock (pthread_mutex_t* m) { noteLock(); return __pthread_mutex_lock (m); }
int pthread_mutex_trylock (pthread_mutex_t* m) { noteLock(); return __pthread_mutex_trylock (m); }
}

namespace
{
// Allocations made by work; its mutex locks are added to locksTaken.
long allocationsDuring (const std::function<void()>& work, long* locksTaken = nullptr)
{
    counted = 0;
    locked = 0;
    countThisThread = true;
    work();
    countThisThread = false;
    if (locksTaken != nullptr)
        *locksTaken += locked.load();
    return counted.load();
}
}

TEST (AudioThread, ProcessBlockAllocatesNothingAndTakesNoLockOncePrepared)
{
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
    long allocations = 0, locks = 0;
    for (int i = 0; i < 200; ++i)
    {
        // Host automation between blocks, as a VST3 host applies it.
        ratio->setValueNotifyingHost ((float) (i % 10) / 10.0f);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 512 * (i % 4), 512);
        allocations += allocationsDuring ([&] { processor.processBlock (block, midi); }, &locks);
    }
    allocations += allocationsDuring ([&] { processor.processBlock (audio, midi); }, &locks);   // longer than prepared: split
    allocations += allocationsDuring ([&] { processor.processBlock (empty, midi); }, &locks);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    // The counters themselves work.
    EXPECT_GT (allocationsDuring ([] { juce::MemoryBlock m (100); }), 0);
    long sectionLocks = 0;
    juce::CriticalSection section;
    allocationsDuring ([&] { const juce::ScopedLock sl (section); }, &sectionLocks);
    EXPECT_EQ (sectionLocks, 1);
}

TEST (AudioThread, AnEngineThatCouldNotGetItsMemoryIsReplacedAtTheNextPreparation)
{
    // On this machine nothing above 1 MB can be had: a host block of 2^20
    // frames (its monitoring capture alone needs 4 MB) fails the engine.
    juce::ScopedJuceInitialiser_GUI juce;
    Tarvx_zelAudioProcessor processor;
    processor.getValueTreeState().getParameter ("OutputGain")->setValueNotifyingHost (0.75f);   // -7 dB
    for (auto band : { "Band1Ratio", "Band2Ratio", "Band3Ratio", "Band4Ratio" })
        processor.getValueTreeState().getParameter (band)->setValueNotifyingHost (0.0f);        // 1:1, no compression
    refuseAbove = 1 << 20;

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    auto outputOfOneBlock = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 512; ++k)
                audio.setSample (ch, k, 0.25f);
        processor.processBlock (audio, midi);
        return audio.getSample (0, 511);
    };

    processor.prepareToPlay (48000.0, 1 << 20);
    EXPECT_EQ (outputOfOneBlock(), 0.25f) << "the engine did get its memory: nothing is tested";

    // The next preparation, with a block the engine can have memory for.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_NEAR (outputOfOneBlock(), 0.25f * std::pow (10.0f, -7.0f / 20.0f), 1e-3f);
    refuseAbove = 0;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
