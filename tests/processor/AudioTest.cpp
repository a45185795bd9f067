// The processor feeding the engine: preparation, layouts, the per-block
// parameter refresh, long host blocks and the monitoring packets.
#include "Tarvx_zelAudioProcessor.h"
#include "ProcessorTestSupport.h"
#include "DocumentedEngine.h"
#include <gtest/gtest.h>

namespace documented = zeltest::documented;

namespace
{
// Each channel gets a sine whose frequency grows with the channel index (channel 1 runs twice as
// fast as channel 0), plus uniform noise of at most ±0.1 from a seeded juce::Random. The same seed
// therefore gives the same buffer, and no sample exceeds 0.7 in size.
juce::AudioBuffer<float> testSignal (int channels, int frames, int seed = 1)
{
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int k = 0; k < frames; ++k)
            audio.setSample (ch, k, 0.6f * std::sin (0.013f * (float) k * (float) (ch + 1)) + 0.2f * (random.nextFloat() - 0.5f));
    return audio;
}

// Sets a parameter the way a host does, in its own units.
void setParameter (Tarvx_zelAudioProcessor& p, const juce::String& id, double value)
{
    // ASSERT_NE in a void helper only leaves this function. A misspelt id then fails the test but
    // sets nothing, and the caller carries on.
    auto* parameter = p.getValueTreeState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // convertTo0to1 maps the value from the parameter's own range, for example dB or ms, to the
    // normalised value a host sends. The value is cast to float first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
}

// The sample rate in the settings is not a parameter. Callers pass it to prepareToPlay themselves.
void setGlobals (Tarvx_zelAudioProcessor& p, const documented::GlobalSettings& g, int bands)
{
    setParameter (p, "InputGain", g.inputGainDb);
    setParameter (p, "OutputGain", g.outputGainDb);
    setParameter (p, "WetMix", g.wetPercent);
    setParameter (p, "NumBands", bands);
}

void setBand (Tarvx_zelAudioProcessor& p, int band, const documented::BandSettings& s)
{
    // Band indices here are zero-based, while parameter ids count from one, so band 0 is
    // "Band1Threshold" and so on.
    const auto prefix = "Band" + juce::String (band + 1);
    setParameter (p, prefix + "Threshold", s.thresholdDb);
    setParameter (p, prefix + "Ratio", s.ratio);
    setParameter (p, prefix + "Gain", s.gainDb);
    setParameter (p, prefix + "Attack", s.attackMs);
    setParameter (p, prefix + "Release", s.releaseMs);
}

// Runs audio through the processor in host blocks of hostBlock frames.
void processInBlocks (Tarvx_zelAudioProcessor& p, juce::AudioBuffer<float>& audio, int hostBlock)
{
    juce::MidiBuffer midi;
    for (int offset = 0; offset < audio.getNumSamples(); offset += hostBlock)
    {
        // The block refers to audio's own channel memory, so the processor writes its output back
        // into audio in place. The last block is shorter: 3000 frames in blocks of 512 give five
        // of 512 and one of 440.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), offset,
                                        juce::jmin (hostBlock, audio.getNumSamples() - offset));
        p.processBlock (block, midi);
    }
}

// Amplitude of the sine at omega in samples [start, end), by least squares.
double sineAmplitude (const float* samples, int start, int end, double omega)
{
    // Fits y ≈ A sin(ωn) + B cos(ωn) over the window, so the phase of the sine does not matter.
    // These sums build the 2×2 normal equations.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int n = start; n < end; ++n)
    {
        const auto s = std::sin (omega * n), c = std::cos (omega * n);
        ss += s * s; cc += c * c; sc += s * c; ys += samples[n] * s; yc += samples[n] * c;
    }
    // The normal equations are solved by Cramer's rule, and the amplitude is the length of (A, B).
    // A window of whole periods makes sc almost zero.
    const auto det = ss * cc - sc * sc;
    return std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
}

// Takes a ratio of amplitudes, not powers: 0.5 gives about -6.02 dB, 2 gives about +6.02 dB.
double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

void setLayout (Tarvx_zelAudioProcessor& p, int channels)
{
    // canonicalChannelSet gives mono for one channel and stereo for two. The fatal assert stops
    // the helper if the processor refuses the layout.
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
    // Only a matching mono or stereo pair is accepted. Mismatched, disabled and surround layouts
    // are all refused.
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
    // The rate is truncated (44100.9 becomes 44100), and a rate of 0 leaves the previous one.
    // max_frames starts at 1024 and only grows: 512 keeps 1024, 2048 raises it, and a later 256
    // keeps 2048.
    const Step steps[] = { { 44100.9, 512, 44100, 1024 }, { 48000.0, 2048, 48000, 2048 }, { 48000.0, 256, 48000, 2048 },
                           { 0.0, 128, 48000, 2048 } };
    for (const auto& s : steps)
    {
        p.prepareToPlay (s.rate, s.block);
        EXPECT_EQ (p.getEngineParams().sample_rate, s.expectedRate) << s.rate;
        EXPECT_EQ (p.getEngineParams().max_frames, s.expectedMax) << s.block;
    }
}

TEST (AudioProcessor, OneBandFollowsTheDocumentedCompressorFrameByFrame)
{
    // A single band is the input itself, so with steps of constant level the
    // output is the input times the compressor's gain, frame by frame: gains,
    // effect amount, threshold, ratio, attack and release set through the
    // parameters, at the prepared rate, in the engine's 64-frame chunks.
    struct Case
    {
        const char* name;
        documented::GlobalSettings global;
        documented::BandSettings band;
        int hostBlock;
        // Defaults to stereo. Only the mono case sets it to 1.
        int channels = 2;
    };
    const Case cases[] = {
        { "input below, output above", { -6.0, 10.0, 100.0, 48000 }, { -20.0, 4.0, 0.0, 2.0, 20.0 }, 512 },
        { "the same gains swapped", { 10.0, -6.0, 100.0, 48000 }, { -20.0, 4.0, 0.0, 2.0, 20.0 }, 512 },
        { "half the effect, band gain, 44.1 kHz, odd blocks", { 3.0, -2.0, 50.0, 44100 }, { -30.0, 8.0, 5.0, 5.0, 50.0 }, 100 },
        { "no effect at all", { 12.0, -7.0, 0.0, 48000 }, { -40.0, 20.0, 9.0, 1.0, 10.0 }, 512 },
        { "blocks longer than prepared", { 0.0, 0.0, 100.0, 96000 }, { -12.0, 2.5, -3.0, 10.0, 30.0 }, 3000 },
        { "slow attack, fast release", { 4.0, 1.0, 80.0, 48000 }, { -18.0, 6.0, 2.0, 40.0, 3.0 }, 256 },
        { "mono", { -2.0, 3.0, 100.0, 48000 }, { -26.0, 3.0, 1.0, 3.0, 15.0 }, 512, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor p;
        setLayout (p, c.channels);
        setGlobals (p, c.global, 1);
        setBand (p, 0, c.band);
        p.prepareToPlay (c.global.sampleRate, 512);

        // Steps of constant level, the last one loud on the second channel only.
        const struct { float left, right; } steps[] = { { 0.5f, 0.5f }, { 0.02f, 0.02f }, { 0.1f, -0.9f } };
        // Each step lasts 200 ms, which is 9600 frames at 48 kHz. The three steps are loud, then
        // quiet, then loud on the second channel.
        const auto stepFrames = c.global.sampleRate / 5;
        juce::AudioBuffer<float> audio (c.channels, stepFrames * 3);
        for (int k = 0; k < audio.getNumSamples(); ++k)
            for (int ch = 0; ch < c.channels; ++ch)
                audio.setSample (ch, k, ch == 0 ? steps[k / stepFrames].left : steps[k / stepFrames].right);
        // The input is copied before processing, because processInBlocks overwrites audio with the
        // output.
        const auto input = audio;
        processInBlocks (p, audio, c.hostBlock);

        documented::Compressor compressor (c.global, c.band);
        std::vector<double> gains;
        int frame = 0;
        // The processor's largest block stays at its initial 1024, since preparing with 512 never
        // lowers it. A host block of 3000 therefore reaches the engine as 1024 + 1024 + 952
        // frames. The 952 becomes fourteen chunks of 64 and one of 56, while blocks of 100 give
        // chunks of 64 and 36.
        for (const auto n : documented::engineChunks (audio.getNumSamples(), c.hostBlock, juce::jmax (1024, 512)))
        {
            double peak = 0.0;
            // The level is the largest squared sample over all channels. In the last step the
            // right channel's 0.9 sets the gain for the left channel's 0.1 too.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int k = frame; k < frame + n; ++k)
                    peak = std::max (peak, (double) input.getSample (ch, k) * input.getSample (ch, k));
            compressor.chunk (n, peak, gains);
            frame += n;
        }

        for (int ch = 0; ch < c.channels; ++ch)
            for (int k = 0; k < audio.getNumSamples(); ++k)
            {
                // One gain per frame, shared by all channels. The tolerance is relative (2e-4)
                // with a small absolute floor for near-zero samples.
                const auto expected = input.getSample (ch, k) * gains[(size_t) k];
                ASSERT_NEAR (audio.getSample (ch, k), expected, 2e-4 * std::abs (expected) + 1e-7)
                    << "channel " << ch << ", frame " << k << ": " << decibels (audio.getSample (ch, k) / expected) << " dB off";
            }
    }
}

TEST (AudioProcessor, EveryBandSettlesWhereTheDocumentedCurvesPutIt)
{
    // A steady sine whose period divides the 64-frame chunk reaches every
    // band through its crossover filters; each band's compressor settles on
    // the target of its own level, and the output is the sum of the bands,
    // each filtered and scaled by its gain.
    struct Case
    {
        const char* name;
        documented::GlobalSettings global;
        int bands;
        double crossovers[3];
        documented::BandSettings band[4];
        // Every period used here (32, 8, 16, 64, 4) divides 64. Each engine chunk then holds whole
        // periods and measures the same peak, so the compressor settles on a constant gain.
        int period;   // of the test sine, in frames
    };
    // All four bands attack in 1 ms and release in 5 ms. After one second each has long since
    // settled.
    const documented::BandSettings b1 { -30.0, 2.0, 3.0, 1.0, 5.0 }, b2 { -25.0, 4.0, -4.0, 1.0, 5.0 },
                                   b3 { -20.0, 8.0, 6.0, 1.0, 5.0 }, b4 { -35.0, 3.0, 1.0, 1.0, 5.0 };
    const Case cases[] = {
        { "four bands", { 4.0, -3.0, 100.0, 48000 }, 4, { 500.0, 2500.0, 8000.0 }, { b1, b2, b3, b4 }, 32 },
        { "four bands, gains swapped", { -3.0, 4.0, 100.0, 48000 }, 4, { 500.0, 2500.0, 8000.0 }, { b1, b2, b3, b4 }, 32 },
        { "four bands, other crossovers, higher sine", { 4.0, -3.0, 100.0, 48000 }, 4, { 150.0, 4000.0, 5000.0 }, { b1, b2, b3, b4 }, 8 },
        { "four bands, 60 % effect", { 2.0, 1.0, 60.0, 48000 }, 4, { 500.0, 2500.0, 8000.0 }, { b4, b3, b2, b1 }, 16 },
        { "three bands at 44.1 kHz", { 0.0, 2.0, 100.0, 44100 }, 3, { 300.0, 3000.0, 10000.0 }, { b3, b1, b2, b4 }, 64 },
        { "two bands", { -2.0, 0.0, 100.0, 48000 }, 2, { 1000.0, 2000.0, 10000.0 }, { b2, b3, b1, b4 }, 4 },
    };
    constexpr double amplitude = 0.5;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tarvx_zelAudioProcessor p;
        setGlobals (p, c.global, c.bands);
        for (int i = 0; i < 3; ++i)
            setParameter (p, "Crossover" + juce::String (i + 1), c.crossovers[i]);
        for (int b = 0; b < 4; ++b)
            setBand (p, b, c.band[b]);
        p.prepareToPlay (c.global.sampleRate, 512);

        // At 48 kHz a period of 32 frames is a 1500 Hz sine.
        const auto omega = juce::MathConstants<double>::twoPi / c.period;
        juce::AudioBuffer<float> audio (2, c.global.sampleRate);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < audio.getNumSamples(); ++k)
                audio.setSample (ch, k, (float) (amplitude * std::sin (omega * k)));
        processInBlocks (p, audio, 512);

        double crossoverOmegas[3];
        for (int i = 0; i < 3; ++i)
            crossoverOmegas[i] = documented::crossoverOmega (c.crossovers[i], c.global.sampleRate);
        const auto responses = documented::bandResponses (c.bands, crossoverOmegas, omega);

        documented::Complex sum = 0.0;
        for (int b = 0; b < c.bands; ++b)
        {
            // The band's largest squared sample over a chunk of whole periods.
            const auto& h = responses[(size_t) b];
            // Only whole sample instants are tried, as the engine sees them. Because the period
            // divides the chunk, one period gives the same peak as a whole chunk.
            double peak = 0.0;
            for (int k = 0; k < c.period; ++k)
                peak = std::max (peak, std::pow (amplitude * std::abs (h) * std::sin (omega * k + std::arg (h)), 2.0));
            const auto gainDb = documented::Compressor (c.global, c.band[b]).targetDb (peak);
            // Each band's complex response is scaled by its settled linear gain before summing.
            // Phase differences between bands therefore count in the expected amplitude.
            sum += h * std::pow (10.0, gainDb / 20.0);
        }
        const auto expected = amplitude * std::abs (sum);

        // Only the last 200 ms are measured, well after the gains have settled.
        const auto tail = audio.getNumSamples() - c.global.sampleRate / 5;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto measured = sineAmplitude (audio.getReadPointer (ch), tail, audio.getNumSamples(), omega);
            // A 0.02 dB tolerance allows about 0.23 % error in amplitude.
            EXPECT_NEAR (decibels (measured / expected), 0.0, 0.02) << "channel " << ch << ": " << measured << " for " << expected;
        }
    }
}

TEST (AudioProcessor, BlockLongerThanTheLargestBlockIsProcessedInPiecesWithAPacketEach)
{
    Tarvx_zelAudioProcessor p;
    // 256 is below the initial 1024, so the largest block stays 1024, and a 3000-frame host block
    // has to be split.
    p.prepareToPlay (48000.0, 256);   // max_frames stays 1024
    auto audio = testSignal (2, 3000);
    const auto input = audio;
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    EXPECT_GT (audio.getMagnitude (0, 0, 3000), 0.0f);
    bool changed = false;
    // Frames from 2048 onward belong to the third piece. One frame changed by processing is enough
    // to show that piece was handed to the engine.
    for (int k = 2048; k < 3000 && ! changed; ++k)
        changed = audio.getSample (0, k) != input.getSample (0, k);
    EXPECT_TRUE (changed) << "the last piece went through unprocessed";

    // 1024 + 1024 + 952 frames.
    zeltest::ActionRecorder recorder (*p.getActionBroadcaster());
    p.drainMonitoring();
    zeltest::pumpMessages (30);
    // One monitoring message is expected per piece given to the engine: three.
    EXPECT_EQ (recorder.messages.size(), 3);
}

TEST (AudioProcessor, OneBadSampleRateNeverDisablesTheInstance)
{
    // A 10 Hz crossover is inside its parameter's range but below what the
    // splitter takes at 2.4 MHz. The audio must still be processed there,
    // and at 48 kHz afterwards. With equal band gains and no compression the
    // bands sum to an all-pass, so the level is the two gains alone.
    Tarvx_zelAudioProcessor p;
    // At 2.4 MHz, 10 Hz is 2π·10/2.4e6 ≈ 2.6e-5 rad per sample, under the engine's floor. At 48
    // kHz it is about 1.3e-3 and allowed.
    setParameter (p, "Crossover1", 10.0);
    setParameter (p, "OutputGain", -12.0);
    for (int b = 0; b < 4; ++b)
        setParameter (p, "Band" + juce::String (b + 1) + "Ratio", 1.0);

    // The bad rate comes twice, each time followed by a normal one. This shows the instance
    // recovers after every bad preparation, not just the first.
    for (const int rate : { 2400000, 48000, 2400000, 44100 })
    {
        SCOPED_TRACE (rate);
        p.prepareToPlay (rate, 512);
        const auto omega = juce::MathConstants<double>::twoPi * 1000.0 / rate;
        juce::AudioBuffer<float> audio (2, rate / 2);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < audio.getNumSamples(); ++k)
                audio.setSample (ch, k, (float) (0.5 * std::sin (omega * k)));
        processInBlocks (p, audio, 512);

        // The second half is measured, after the filters and gains have settled.
        const auto measured = sineAmplitude (audio.getReadPointer (0), audio.getNumSamples() / 2, audio.getNumSamples(), omega);
        // Unity ratios and equal band gains leave only the -12 dB output gain, within 0.05 dB.
        EXPECT_NEAR (decibels (measured / 0.5), -12.0, 0.05);
    }
}

TEST (AudioProcessor, CrossoversAreRaisedOnlyWhereTheEnginesFloorDemands)
{
    // The engine's filters need a crossover of at least 5e-4 rad per sample;
    // up to 96 kHz that lies below the parameters' 10 Hz minimum, so every
    // setting reaches the engine as it is. Above, only what lies under the
    // floor is raised, to the floor itself.
    constexpr double floorOmega = 5.0e-4;
    struct Case { int rate; float expected; };
    // At 96 kHz the floor is 5e-4·96000/2π ≈ 7.6 Hz, below 10 Hz, so nothing changes. At 192 kHz
    // it is ≈ 15.3 Hz, which replaces the 10 Hz setting.
    const Case cases[] = {
        { 44100, 10.0f }, { 48000, 10.0f }, { 96000, 10.0f },
        { 192000, (float) (floorOmega * 192000 / juce::MathConstants<double>::twoPi) },   // 15.3 Hz
        { 768000, (float) (floorOmega * 768000 / juce::MathConstants<double>::twoPi) },   // 61.1 Hz
    };

    Tarvx_zelAudioProcessor p;
    setParameter (p, "Crossover1", 10.0);
    setParameter (p, "Crossover2", 100.0);
    setParameter (p, "Crossover3", 12000.0);
    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        p.prepareToPlay (c.rate, 64);
        juce::AudioBuffer<float> block (2, 64);
        // Silence is enough, since only the crossovers handed to the engine are checked, not the
        // audio.
        block.clear();
        p.processBlock (block, midi);
        const auto* hz = p.getEngineParams().crossover_hz;
        EXPECT_FLOAT_EQ (hz[0], c.expected) << "in a block";
        // 100 Hz and 12 kHz lie above the floor at every rate tested here, so they pass unchanged.
        EXPECT_FLOAT_EQ (hz[1], 100.0f);
        EXPECT_FLOAT_EQ (hz[2], 12000.0f);

        // The preparation hands the engine the same.
        p.prepareToPlay (c.rate, 64);
        EXPECT_FLOAT_EQ (hz[0], c.expected) << "after a preparation";
    }
}

TEST (AudioProcessor, PacketsReachTheSnapshotAndAnEmptyBlockStillMeters)
{
    Tarvx_zelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    zeltest::ActionRecorder recorder (*p.getActionBroadcaster());

    auto audio = testSignal (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    // Waits until a "Monitoring" message has been broadcast, giving up after the limit passed to
    // pumpUntil.
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return recorder.messages.contains ("Monitoring"); }, 1000));

    EXPECT_EQ (p.getMonitoringSampleRate(), 44100);
    EXPECT_GT (p.getInputLevel(), -10.0f);
    juce::Array<juce::Array<float>> h;
    p.copyChannelHistories (h);
    ASSERT_EQ (h.size(), 2);
    // Each channel's history holds 4096 samples with the newest last. Its final entry matches the
    // last frame of the processed block, which processBlock left in audio.
    EXPECT_EQ (h[0].size(), 4096);
    EXPECT_NEAR (h[0][4095], audio.getSample (0, 511), 1e-3f);

    juce::AudioBuffer<float> empty (2, 0);
    // A block of zero frames still produces monitoring. Its input level reads -200 rather than
    // keeping the previous value.
    p.processBlock (empty, midi);
    p.drainMonitoring();
    EXPECT_EQ (p.getInputLevel(), -200.0f);
    juce::Array<juce::Array<float>> after;
    p.copyChannelHistories (after);
    // The empty block adds no samples, so the histories stay exactly as they were.
    EXPECT_EQ (after, h);
}

TEST (AudioProcessor, ParameterChangesTakeEffectFromTheNextBlock)
{
    Tarvx_zelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto audio = testSignal (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    EXPECT_EQ (p.getEngineParams().num_bands, 4);

    // Normalised 0 is the parameter's minimum: one band.
    p.getValueTreeState().getParameter ("NumBands")->setValueNotifyingHost (0.0f);
    // The engine's settings are refreshed only inside processBlock, so the change appears after
    // the next block and not at once.
    EXPECT_EQ (p.getEngineParams().num_bands, 4);
    p.processBlock (audio, midi);
    EXPECT_EQ (p.getEngineParams().num_bands, 1);
}
