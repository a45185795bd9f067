// The AAX module and the VST3 module carry the same processor: the same
// settings must give the same audio through either plug-in interface.
#include "Host.h"
#include "Instance.h"
#include "Module.h"
#include "XlibSetup.h"
#include "ZelPluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Used only for the VST3 side's load and prepare.
constexpr double kRate = 48000.0;
// Both plug-ins process the second of audio in blocks of this many frames.
constexpr int kBlock = 512;

// Host order of the processor's parameters (the AAX module adds the bypass after them).
std::vector<std::string> parameterIDs()
{
    // 4 bands times 7 suffixes gives 28 IDs, then 7 global ones, 35 in all; an ID's position here
    // is used as its VST3 parameter index.
    std::vector<std::string> ids;

    for (int band = 1; band <= 4; ++band)
        for (const char* suffix : { "Threshold", "Ratio", "Gain", "Attack", "Release", "Solo", "Bypass" })
            ids.push_back ("Band" + std::to_string (band) + suffix);

    for (const char* id : { "InputGain", "OutputGain", "NumBands", "WetMix", "Crossover1", "Crossover2", "Crossover3" })
        ids.push_back (id);

    return ids;
}

std::vector<std::vector<float>> testSignal (int frames)
{
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) frames));
    // A fixed seed makes the input the same on every run.
    uint32_t noise = 777;

    for (int n = 0; n < frames; ++n)
    {
        // One linear congruential step; unsigned overflow wraps it modulo 2^32.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1); after subtracting 0.5 and scaling by 0.3,
        // the hiss lies in [-0.15, 0.15).
        const float hiss = ((float) (noise >> 8) / 16777216.0f - 0.5f) * 0.3f;
        // Alternates every 6000 frames: frames 0 to 5999 are at 0.95 and frames 6000 to 11999 at
        // 0.1, so 48000 frames give eight loud and quiet stretches.
        const float level = (n / 6000) % 2 == 0 ? 0.95f : 0.1f;
        channels[0][(size_t) n] = level * std::sin (0.011f * (float) n) + hiss;
        // The channels get different frequencies, and the right one gets half of the hiss,
        // inverted.
        channels[1][(size_t) n] = level * std::sin (0.23f * (float) n) - 0.5f * hiss;
    }

    return channels;
}
} // namespace

TEST (AaxModule, ProcessesExactlyLikeTheVst3ModuleWithTheSameSettings)
{
    // Normalised 0 to 1 values, applied unchanged to both plug-ins.
    const std::vector<std::pair<std::string, double>> settings {
        { "Band1Threshold", 0.45 }, { "Band2Threshold", 0.5 }, { "Band3Threshold", 0.55 }, { "Band4Threshold", 0.6 },
        { "Band1Ratio", 0.4 }, { "Band2Attack", 0.01 }, { "Band3Release", 0.2 }, { "Band4Gain", 0.6 },
        { "InputGain", 0.85 }, { "OutputGain", 0.8 }, { "WetMix", 0.8 }, { "Crossover1", 0.01 },
    };

    // One second of stereo audio at kRate.
    const auto input = testSignal (48000);

    // Through the AAX module and its registered process procedure.
    auto aaxOutput = input;
    {
        aaxhost::Host host;
        aaxhost::Module module (ZEL_AAX_MODULE);
        ASSERT_TRUE (module.isLoaded()) << module.error();
        ASSERT_EQ (module.startup (host.hostUnknown()), 0);
        void* handOff = nullptr;
        ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &handOff), 0);

        {
            aaxhost::Instance fx (host, host.description().effects.front());
            ASSERT_TRUE (fx.valid());
            ASSERT_EQ (fx.initialize(), 0);

            for (const auto& s : settings)
                ASSERT_EQ (fx.apply (s.first, s.second), 0) << s.first;

            // Processes aaxOutput in place, kBlock frames at a time.
            fx.process (aaxOutput, kBlock);
        }

        module.shutdown (nullptr);
    }

    // Through the VST3 module in JUCE's own VST3 hosting.
    zelhost::ZelPluginHost vst3;
    juce::String error;
    ASSERT_TRUE (vst3.load (zelhost::ZelPluginHost::builtBundle(), kRate, kBlock, error)) << error;
    ASSERT_TRUE (vst3.prepare (2, kRate, kBlock));

    const auto ids = parameterIDs();
    auto& parameters = vst3.plugin().getParameters();
    ASSERT_GE (parameters.size(), (int) ids.size()); // JUCE's VST3 client adds its bypass after them

    for (const auto& s : settings)
    {
        // Assumes every setting name appears in ids, and the VST3 index is its position there.
        const auto index = std::find (ids.begin(), ids.end(), s.first) - ids.begin();
        parameters[(int) index]->setValue ((float) s.second);
    }

    juce::AudioBuffer<float> buffer (2, (int) input.front().size());
    for (int c = 0; c < 2; ++c)
        std::copy (input[(size_t) c].begin(), input[(size_t) c].end(), buffer.getWritePointer (c));

    vst3.process (buffer, kBlock);

    // Tracks the largest VST3 output peak and the largest sample difference, over both channels.
    float largest = 0.0f, difference = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            largest = std::max (largest, std::abs (buffer.getSample (c, n)));
            difference = std::max (difference, std::abs (buffer.getSample (c, n) - aaxOutput[(size_t) c][(size_t) n]));
        }

    EXPECT_GT (largest, 0.01f) << "the comparison is of real audio";
    // The two outputs may differ by at most 1e-6 in any sample.
    EXPECT_LE (difference, 1e-6f);
    EXPECT_NE (aaxOutput, input) << "the settings change the audio";
}

int main (int argc, char** argv)
{
    zelhost::installXlibThreadingAndErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);
    // Keeps JUCE initialised for the whole of RUN_ALL_TESTS, including the VST3 hosting.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
