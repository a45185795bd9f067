#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelhost
{
// Six seconds of stereo test material at 48 kHz: a low, a middle and a high
// tone whose level jumps between loud and quiet every half second, so that
// compression of each band is visible in the meters and audible in the file.
void makeDemoSignal (juce::AudioBuffer<float>& audio, double& sampleRate);
}
