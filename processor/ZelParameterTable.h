#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  The 35 automatable parameters, declared once.

    Everything else (the layout handed to the tree state, the engine feed,
    the change notices, the saved state and the factory programs) reads IDs
    and ranges from here. Host order: the four band groups, seven parameters
    each, then the seven globals.
*/
namespace zel
{
enum class ParamKind { floating, integer, boolean };

struct ParamSpec
{
    const char* id;
    const char* name;
    ParamKind kind;
    float minimum, maximum, defaultValue;
};

constexpr int NUM_BANDS = 4;                // band groups "Band1".."Band4"
constexpr int NUM_CROSSOVERS = 3;           // "Crossover1".."Crossover3"
constexpr int PARAMS_PER_BAND = 7;
constexpr int NUM_PARAMETERS = 35;
constexpr float ATTACK_RELEASE_MAX_MS = 999.9f;

// Suffixes of the band parameters, in host order within a band.
extern const char* const BAND_SUFFIXES[PARAMS_PER_BAND];

// Every parameter in host order (index = host index).
const std::array<ParamSpec, NUM_PARAMETERS>& parameterTable();

// Host index of an ID, or -1 for an ID that names no parameter.
int parameterIndex (const juce::String& id);

// Host indices in ascending order of their IDs' character codes (the order
// of a sorted set of the ID texts, and of the tree state's own children).
const std::array<int, NUM_PARAMETERS>& parameterIndicesById();

juce::String bandParameterId (int band, const char* suffix);  // band counts from 0
juce::String crossoverParameterId (int index);                // index counts from 0

// The action message a change of this parameter is announced with:
// "Band2Ratio" -> "BandRatio", "Crossover3" -> "Crossover", others unchanged.
juce::String familyMessageFor (const juce::String& parameterId);

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();
}
