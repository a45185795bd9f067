/*
 * Makes six seconds of stereo test audio at 48 kHz from three summed sines. Their level switches
 * every 24000 frames, and the right channel is the left at 0.8 gain.
 */
#include "DemoSignal.h"

namespace zelhost
{
void makeDemoSignal (juce::AudioBuffer<float>& audio, double& sampleRate)
{
    sampleRate = 48000.0;
    const int frames = 6 * 48000;
    audio.setSize (2, frames);

    constexpr double tones[] = { 80.0, 1000.0, 6000.0 };
    constexpr float loud = 0.25f, quiet = 0.01f;
    for (int k = 0; k < frames; ++k)
    {
        const auto t = k / sampleRate;
        // Frames 0 to 23999 are loud, 24000 to 47999 quiet, and so on. The loud peak is at most 3
        // × 0.25 = 0.75, below full scale.
        const auto burst = ((k / 24000) % 2) == 0 ? loud : quiet;
        double sample = 0.0;
        for (int i = 0; i < 3; ++i)
            sample += burst * std::sin (juce::MathConstants<double>::twoPi * tones[i] * t + i);
        audio.setSample (0, k, (float) sample);
        audio.setSample (1, k, (float) (sample * 0.8));
    }
}
}
