#pragma once

// What the engine does to audio, computed in double precision from its
// documented formulas alone: the band compressor, how the engine derives it
// from the processor's settings, the 64-frame chunks, and the responses of
// the crossover filters. It shares no code with the engine, so an audio test
// that compares against it fails when the processor hands the engine the
// wrong settings (swapped gains, a crossover in the wrong place) as well as
// when the engine computes wrongly.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace zeltest::documented
{
constexpr int CHUNK_FRAMES = 64;

// The processor's settings for one band, in parameter units.
struct BandSettings
{
    double thresholdDb = -24.0, ratio = 2.0, gainDb = 0.0, attackMs = 30.0, releaseMs = 80.0;
};

struct GlobalSettings
{
    double inputGainDb = 0.0, outputGainDb = 0.0, wetPercent = 100.0;
    int sampleRate = 48000;
};

// One band's compressor as the engine derives and runs it: the effect
// amount w blends the slope 1/ratio with 1 and scales the static gain; one
// level per chunk, a target from the static curve, a one-pole step in dB
// towards it spread as a geometric ramp over the chunk's frames.
class Compressor
{
public:
    Compressor (const GlobalSettings& global, const BandSettings& band)
    {
        const auto w = global.wetPercent / 100.0;
        inputDb = global.inputGainDb;
        makeupDb = (band.gainDb + global.outputGainDb) * w - (1.0 - w) * global.inputGainDb;
        thresholdDb = band.thresholdDb;
        ratio = 1.0 / (1.0 - (1.0 - 1.0 / band.ratio) * w);
        attackSamples = global.sampleRate * band.attackMs / 1000.0;
        releaseSamples = global.sampleRate * band.releaseMs / 1000.0;
        gain = std::pow (10.0, (inputDb + makeupDb) / 20.0);   // where a reset leaves it
    }

    // The target gain in dB for a chunk whose largest squared sample is peakPower.
    double targetDb (double peakPower) const
    {
        const auto level = 10.0 * std::log10 (std::max (peakPower, 1e-20));
        const auto s = inputDb + level;
        const auto reduction = s > thresholdDb ? -(s - thresholdDb) * (ratio - 1.0) / ratio : 0.0;
        return reduction + inputDb + makeupDb;
    }

    // One chunk of n frames: appends the gain each frame is multiplied by.
    void chunk (int n, double peakPower, std::vector<double>& frameGains)
    {
        const auto current = 20.0 * std::log10 (gain);
        const auto target = targetDb (peakPower);
        const auto tau = current > target ? attackSamples : releaseSamples;
        const auto step = (1.0 - std::exp (-n / tau)) * (target - current);
        const auto perFrame = std::pow (10.0, step / n / 20.0);
        for (int k = 0; k < n; ++k)
        {
            frameGains.push_back (gain);
            gain *= perFrame;
        }
    }

private:
    double inputDb, makeupDb, thresholdDb, ratio, attackSamples, releaseSamples, gain;
};

// The frame counts of the engine's chunks when the processor is handed host
// blocks of hostBlock frames and gives the engine at most maxFrames at once.
inline std::vector<int> engineChunks (int totalFrames, int hostBlock, int maxFrames)
{
    std::vector<int> chunks;
    for (int block = 0; block < totalFrames; block += hostBlock)
    {
        const auto blockEnd = std::min (block + hostBlock, totalFrames);
        for (int piece = block; piece < blockEnd; piece += maxFrames)
        {
            auto n = std::min (maxFrames, blockEnd - piece);
            for (; n > CHUNK_FRAMES; n -= CHUNK_FRAMES)
                chunks.push_back (CHUNK_FRAMES);
            chunks.push_back (n);
        }
    }
    return chunks;
}

//==============================================================================
using Complex = std::complex<double>;

// A section (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) at omega.
inline Complex section (double omega, double b0, double b1, double b2, double a1, double a2)
{
    const auto z1 = std::polar (1.0, -omega);
    const auto z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

// A crossover frequency as the engine turns it into radians per sample:
// in single precision, floored at pi * 1e-5 and capped at 3.14.
inline double crossoverOmega (double hz, int sampleRate)
{
    const auto omega = (float) hz * 6.2831855f / (float) sampleRate;
    return (double) std::min (std::max (omega, 3.1415926e-5f), 3.14f);
}

// The second-order Linkwitz-Riley pair and the matching all-pass, bilinear
// with pre-warping: one section each.
inline Complex lowpass (double omega, double crossover)
{
    const auto t = std::tan (crossover / 2.0), p = (1.0 - t) / (1.0 + t), g = t / (1.0 + t);
    return section (omega, g * g, 2.0 * g * g, g * g, -2.0 * p, p * p);
}

inline Complex highpass (double omega, double crossover)
{
    const auto t = std::tan (crossover / 2.0), p = (1.0 - t) / (1.0 + t), h = 1.0 / (1.0 + t);
    return section (omega, -h * h, 2.0 * h * h, -h * h, -2.0 * p, p * p);
}

inline Complex allpass (double omega, double crossover)
{
    const auto t = std::tan (crossover / 2.0), a = (t - 1.0) / (t + 1.0);
    return section (omega, a, 1.0, 0.0, a, 0.0);
}

// Each band's response at omega for the balanced tree of two-way stages:
// every band takes the low or high filter of each stage on its path and the
// all-pass of every crossover it does not pass through.
inline std::vector<Complex> bandResponses (int bands, const double crossovers[3], double omega)
{
    const auto lp = [&] (int c) { return lowpass (omega, crossovers[c]); };
    const auto hp = [&] (int c) { return highpass (omega, crossovers[c]); };
    const auto ap = [&] (int c) { return allpass (omega, crossovers[c]); };
    switch (bands)
    {
        case 1: return { 1.0 };
        case 2: return { lp (0), hp (0) };
        case 3: return { lp (0) * ap (1), hp (0) * lp (1), hp (0) * hp (1) };   // root 0, stage 1 on its high side
        default: return { lp (1) * ap (2) * lp (0), lp (1) * ap (2) * hp (0),   // root 1, stages 0 and 2 below it
                          hp (1) * ap (0) * lp (2), hp (1) * ap (0) * hp (2) };
    }
}
}
