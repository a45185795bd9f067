/*
 * Holds the factory programs as a table of rows and turns each row into complete engine settings.
 * buildFactoryPresets starts every program from initPresetParams, whose zeroing leaves each field
 * the table does not cover at 0. It then copies a row's gains, band count, bands and crossovers
 * over it. Output limiting and the dialogue side-chain are not in the rows but follow from a row's
 * index, so the order of PRESET_ROWS is part of the data.
 */
#include "FactoryPresets.h"

namespace zel
{
namespace
{
// An aggregate, so each five-number brace group in the table fills these fields in declaration
// order.
struct BandValues { float threshold, ratio, gain, attack, release; };

// One program as written: every row lists all four bands and all three crossovers, even a two-band
// one, and all of them are copied into its settings.
struct PresetRow
{
    const char* name;
    float wet, inputGain, outputGain;
    int bands;
    BandValues band[4];
    float crossovers[3];
};

// Threshold dB / ratio / gain dB / attack ms / release ms per band.
const PresetRow PRESET_ROWS[NUM_FACTORY_PRESETS] = {
    { "Default", 100, 0, 0, 4,
      { { -24, 2, 0, 30, 80 }, { -24, 2, 0, 30, 80 }, { -24, 2, 0, 30, 80 }, { -24, 2, 0, 30, 80 } }, { 200, 2000, 10000 } },
    { "Master Bus Compression (Light, Retain Highs)", 100, 0, 0, 4,
      { { -25.8f, 3, 12, 30, 80 }, { -35, 3, 8, 8, 30 }, { -22.4f, 2, 6, 5, 20 }, { -7.4f, 2, 2, 2, 10 } }, { 200, 2000, 10000 } },
    { "Master Bus Limiter (Light, No Makeup Gain)", 100, 0, 0, 4,
      { { -10, 20, 0, 1, 120 }, { -10, 20, 0, 1, 60 }, { -8, 20, 0, 1, 20 }, { -6, 20, 0, 1, 10 } }, { 200, 2000, 10000 } },
    { "Master Bus Compression (Squashed)", 100, 7.5f, 8, 4,
      { { -39.5f, 10, 12, 30, 80 }, { -37, 10, 8, 8, 30 }, { -35.8f, 10, 3, 5, 20 }, { -36.7f, 10, -2.1f, 2, 10 } }, { 200, 2338, 11921 } },
    { "Master Bus Compression - Handheld Speakers (Bright)", 100, 0, 11.4f, 4,
      { { -42, 3, -9.4f, 30, 80 }, { -35, 3, 5.2f, 8, 30 }, { -31.7f, 2.2f, 0, 5, 20 }, { -45.1f, 1.7f, -5.7f, 2, 10 } }, { 196, 1258, 8781 } },
    { "Master Bus Compression (Light)", 100, 0, 0, 4,
      { { -25.8f, 3, 12, 30, 80 }, { -35, 3, 8, 8, 30 }, { -17.4f, 2, 6, 5, 20 }, { -30.1f, 2, 2, 2, 10 } }, { 200, 1735, 8316 } },
    { "Master Bus Compression (Medium, Retain Highs)", 100, 0, 0, 4,
      { { -28.6f, 3.5f, 12, 30, 80 }, { -37.3f, 4, 9, 8, 30 }, { -25.8f, 3, 6, 5, 20 }, { -7.4f, 2, 2, 2, 10 } }, { 200, 2000, 10000 } },
    { "Master Bus Compression (Medium)", 100, 0, 0, 4,
      { { -28.6f, 3.5f, 12, 30, 80 }, { -37.3f, 4, 9, 8, 30 }, { -25.8f, 3, 6, 5, 20 }, { -25.2f, 3, 2, 10, 10 } }, { 200, 2000, 10000 } },
    { "Master Bus Compression (Heavy, Retain Highs)", 100, 0, 1, 4,
      { { -38, 5, 13.1f, 30, 80 }, { -41.7f, 4, 12.8f, 8, 30 }, { -34.2f, 4, 6, 5, 20 }, { -17.4f, 2, 2, 2, 10 } }, { 200, 1697, 8917 } },
    { "Master Bus Compression (Heavy)", 100, 0, 2.5f, 4,
      { { -38, 5, 13.1f, 30, 80 }, { -41.7f, 4, 12.8f, 8, 30 }, { -34.2f, 4, 6, 5, 20 }, { -28.9f, 2, 2, 2, 10 } }, { 200, 1696, 11497 } },
    { "Master Bus Limiter (Medium, 3dB Makeup Gain)", 100, 0, 3, 4,
      { { -17.4f, 20, 0, 1, 120 }, { -16.5f, 20, 0, 1, 60 }, { -14.6f, 20, 0, 1, 20 }, { -17.7f, 20, 0, 1, 10 } }, { 151, 1319, 10606 } },
    { "Master Bus Limiter (Heavy, 8dB Makeup Gain)", 100, 0, 8, 4,
      { { -21.1f, 20, 0, 30, 120 }, { -20.8f, 20, 0, 1, 80 }, { -20.5f, 20, 0, 1, 20 }, { -28.3f, 20, 0, 1, 10 } }, { 150, 1320, 10450 } },
    { "Master Bus Compression - Handheld Speakers", 100, 0, 8, 4,
      { { -42, 3, -9.4f, 30, 80 }, { -35, 3, 5.2f, 8, 30 }, { -28.6f, 2.2f, 0, 5, 20 }, { -37, 1.7f, -6.4f, 2, 10 } }, { 196, 1258, 11249 } },
    { "Music Bus Compression (Light, Retain Highs)", 100, 0, 0, 4,
      { { -13.4f, 3, 3, 30, 80 }, { -19.3f, 3, 3, 8, 30 }, { -30.5f, 2, 3, 5, 20 }, { -7.4f, 2, 3, 2, 10 } }, { 200, 2000, 10000 } },
    { "Music Bus Compression (Medium)", 100, 0, 2, 4,
      { { -26.4f, 4, 3, 30, 80 }, { -24, 3, 3.6f, 8, 30 }, { -34.5f, 3, 4.4f, 5, 20 }, { -21.8f, 2, 3, 30, 10 } }, { 162, 1465, 11004 } },
    { "Music Bus Compression (Medium) - 2 Band)", 100, 0, 2, 2,
      { { -26.4f, 4, 3, 30, 80 }, { -24, 3, 3.6f, 8, 30 }, { -34.5f, 3, 4.4f, 5, 20 }, { -21.8f, 2, 3, 30, 10 } }, { 339, 1465, 11004 } },
    { "Music Bus Compression (Light, Retain Highs) - 2 Band", 100, 0, 0, 2,
      { { -13.4f, 3, 2, 30, 80 }, { -19.3f, 3, 3, 8, 30 }, { -30.4f, 2, 3, 5, 20 }, { -7.4f, 2, 3, 2, 10 } }, { 632, 2000, 10000 } },
    { "Bass Boomer", 100, 0, 2, 4,
      { { -33.9f, 6, 17, 30, 80 }, { -24, 3, -2.2f, 8, 30 }, { -34.5f, 3, 1, 3, 20 }, { -21.8f, 2, -2.9f, 30, 10 } }, { 162, 1465, 11004 } },
    { "Master Bus Compression - Dialogue Punch", 100, 0, 0, 4,
      { { -28.6f, 3.5f, 12, 30, 80 }, { -37.3f, 4, 9, 8, 30 }, { -29.9f, 4, 14, 5, 20 }, { -25.2f, 3, 2, 10, 10 } }, { 200, 1289, 4648 } },
    { "Master Bus Compression - Dialogue Sidechain (Heavy)", 100, 0, 0, 4,
      { { -10, 1.5f, 0, 30, 100 }, { -30, 5, 0, 8, 100 }, { -30, 5, 0, 5, 100 }, { -10, 1.5f, 0, 2, 100 } }, { 250, 2000, 8000 } },
    { "Master Bus Compression - Dialogue Sidechain (Medium)", 100, 0, 0, 4,
      { { -10, 1.3f, 0, 30, 75 }, { -30, 2.5f, 0, 8, 75 }, { -30, 2.5f, 0, 5, 75 }, { -10, 1.3f, 0, 2, 75 } }, { 250, 2000, 8000 } },
    { "Master Bus Compression - Dialogue Sidechain (Light)", 100, 0, 0, 4,
      { { -10, 1.1f, 0, 30, 50 }, { -30, 1.5f, 0, 8, 50 }, { -30, 1.5f, 0, 5, 50 }, { -10, 1.1f, 0, 2, 50 } }, { 250, 2000, 8000 } },
};

// Index of "Master Bus Limiter (Light, No Makeup Gain)", the only row given output limiting.
constexpr int LIMITER_LIGHT = 2;
// Side-chain level for every row from index 19 on, which in this table are the three "Dialogue
// Sidechain" programs.
constexpr float DIALOGUE_SIDECHAIN_LEVEL_DB = -100.0f;
}

// Within buildFactoryPresets the row overwrites each value set here after the zeroing, so only the
// zeroing of the remaining fields carries through. The starting band values last only in settings
// taken straight from this function.
engine_params initPresetParams()
{
    static const BandValues starting[4] = { { -42, 3, 12, 30, 80 }, { -35, 3, 8, 8, 30 }, { -28, 2.2f, 6, 5, 20 }, { -30, 1.7f, 4, 2, 10 } };

    engine_params p;
    // Fields not assigned below start at 0, among them both gains, limit_output and the side-chain
    // settings.
    std::memset (&p, 0, sizeof (p));
    p.wet_percent = 100.0f;
    p.num_bands = 4;
    p.crossover_hz[0] = 200.0f;
    p.crossover_hz[1] = 2000.0f;
    p.crossover_hz[2] = 10000.0f;
    for (int b = 0; b < 4; ++b)
    {
        p.bands[b].threshold_db = starting[b].threshold;
        p.bands[b].ratio = starting[b].ratio;
        p.bands[b].gain_db = starting[b].gain;
        p.bands[b].attack_ms = starting[b].attack;
        p.bands[b].release_ms = starting[b].release;
    }
    return p;
}

// Clears both vectors first, so a second call still leaves NUM_FACTORY_PRESETS entries in each
// rather than twice as many.
void buildFactoryPresets (std::vector<engine_params>& presets, std::vector<juce::String>& names)
{
    presets.clear();
    names.clear();
    presets.reserve (NUM_FACTORY_PRESETS);
    names.reserve (NUM_FACTORY_PRESETS);

    for (int i = 0; i < NUM_FACTORY_PRESETS; ++i)
    {
        const auto& row = PRESET_ROWS[i];
        auto p = initPresetParams();
        p.wet_percent = row.wet;
        p.input_gain_db = row.inputGain;
        p.output_gain_db = row.outputGain;
        p.num_bands = row.bands;
        // Copied regardless of row.bands: two-band program 15 carries in its unused bands 2 and 3
        // the same values as four-band program 14.
        for (int b = 0; b < 4; ++b)
        {
            p.bands[b].threshold_db = row.band[b].threshold;
            p.bands[b].ratio = row.band[b].ratio;
            p.bands[b].gain_db = row.band[b].gain;
            p.bands[b].attack_ms = row.band[b].attack;
            p.bands[b].release_ms = row.band[b].release;
        }
        for (int c = 0; c < 3; ++c)
            p.crossover_hz[c] = row.crossovers[c];

        // Limiter rows 10 and 11 keep limit_output at 0 from the zeroing.
        if (i == LIMITER_LIGHT)
            p.limit_output = 1;
        // Selected by position: inserting a row before index 19 moves today's index 18 into this
        // range, and a row appended after index 21 would get the side-chain too.
        if (i >= 19)
        {
            p.sidechain_mode = ENGINE_SIDECHAIN_SINGLE;
            p.sidechain_level_db = DIALOGUE_SIDECHAIN_LEVEL_DB;
        }

        // Both vectors grow in the same iteration, so names[i] names presets[i].
        presets.push_back (p);
        names.push_back (juce::String (row.name));
    }
}
}
