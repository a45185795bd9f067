/*
 * Builds the parameter table once and turns it into the tree state's layout of JUCE parameters.
 * The table repeats the per-band shapes for each of the four bands and then appends seven global
 * entries. Its order is the host order, so a band entry sits at index band * 7 + suffix position
 * and the globals sit at 28 onward. Lookups by ID scan the table, and a second array built once
 * lists the same indices sorted by ID text.
 */
#include "ZelParameterTable.h"
#include "NumberText.h"
#include <algorithm>
#include <cstring>
#include <numeric>

namespace zel
{
// A suffix's position k also selects the matching BAND_SHAPES row and the host index band * 7 + k,
// so this order and the shapes must stay in step.
const char* const BAND_SUFFIXES[PARAMS_PER_BAND] = { "Threshold", "Ratio", "Gain", "Attack", "Release", "Solo", "Bypass" };

namespace
{
struct BandParamShape
{
    ParamKind kind;
    float minimum, maximum, defaultValue;
};

// Each row is copied into all four bands, so, for example, every band's Ratio runs from 1 to 20
// with a default of 2.
constexpr BandParamShape BAND_SHAPES[PARAMS_PER_BAND] = {
    { ParamKind::floating, -100.0f, 24.0f, -24.0f },                       // Threshold, dB
    { ParamKind::floating, 1.0f, 20.0f, 2.0f },                            // Ratio, x:1
    { ParamKind::floating, -24.0f, 24.0f, 0.0f },                          // Gain, dB
    { ParamKind::floating, 1.0f, ATTACK_RELEASE_MAX_MS, 30.0f },           // Attack, ms
    { ParamKind::floating, 1.0f, ATTACK_RELEASE_MAX_MS, 80.0f },           // Release, ms
    { ParamKind::boolean, 0.0f, 1.0f, 0.0f },                              // Solo
    { ParamKind::boolean, 0.0f, 1.0f, 0.0f },                              // Bypass
};

// IDs and names must outlive the table; build them once as static texts.
struct TableStorage
{
    std::array<ParamSpec, NUM_PARAMETERS> specs {};
    std::vector<std::string> texts;

    TableStorage()
    {
        // Each band parameter takes two texts, so 4 * 7 * 2 = 56 entries are reserved and no
        // push_back below exceeds that.
        texts.reserve (NUM_BANDS * PARAMS_PER_BAND * 2);
        int i = 0;
        for (int band = 0; band < NUM_BANDS; ++band)
        {
            for (int k = 0; k < PARAMS_PER_BAND; ++k)
            {
                // The ID has no spaces and the name does: band 0 with k 2 gives "Band1Gain" and
                // "Band 1 Gain".
                texts.push_back ("Band" + std::to_string (band + 1) + BAND_SUFFIXES[k]);
                const char* id = texts.back().c_str();
                texts.push_back ("Band " + std::to_string (band + 1) + " " + BAND_SUFFIXES[k]);
                const char* name = texts.back().c_str();
                const auto& shape = BAND_SHAPES[k];
                specs[(size_t) i++] = { id, name, shape.kind, shape.minimum, shape.maximum, shape.defaultValue };
            }
        }

        // The globals follow the 28 band entries and take indices 28 to 34 in this order.
        specs[(size_t) i++] = { "InputGain", "Input Gain", ParamKind::floating, -100.0f, 24.0f, 0.0f };
        specs[(size_t) i++] = { "OutputGain", "Output Gain", ParamKind::floating, -100.0f, 24.0f, 0.0f };
        specs[(size_t) i++] = { "NumBands", "# of Bands", ParamKind::integer, 1.0f, 4.0f, 4.0f };
        specs[(size_t) i++] = { "WetMix", "Effect Amount", ParamKind::floating, 0.0f, 100.0f, 100.0f };
        specs[(size_t) i++] = { "Crossover1", "Crossover 1", ParamKind::floating, 10.0f, 18000.0f, 200.0f };
        specs[(size_t) i++] = { "Crossover2", "Crossover 2", ParamKind::floating, 10.0f, 18000.0f, 2000.0f };
        specs[(size_t) i++] = { "Crossover3", "Crossover 3", ParamKind::floating, 10.0f, 18000.0f, 10000.0f };
        jassert (i == NUM_PARAMETERS);
    }
};

const TableStorage& storage()
{
    // The reserve above keeps the c_str pointers stable while texts grows.
    static const TableStorage table;
    return table;
}

constexpr float FLOAT_STEP = 0.01f;          // every float parameter snaps to this grid
constexpr int FLOAT_TEXT_DECIMALS = 2;       // digits after the point in its text

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& spec)
{
    const juce::ParameterID id { spec.id, 0 };
    switch (spec.kind)
    {
        case ParamKind::floating:
        {
            // JUCE's own texts, "-38.00", written and read the same in every
            // locale, and a typed "nan" or long exponent read as a number.
            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withStringFromValueFunction ([] (float value, int length)
                                  {
                                      const auto text = formatFixed (value, FLOAT_TEXT_DECIMALS);
                                      // A positive length keeps at most that many leading
                                      // characters, while a length of 0 returns the whole text.
                                      return length > 0 ? text.substring (0, length) : text;
                                  })
                                  .withValueFromStringFunction ([] (const juce::String& text)
                                  {
                                      return readTypedNumber (text.toStdString());
                                  });
            // The range's 0.01 interval makes JUCE snap each float value to that grid, so a ratio
            // of 2.004 is held as 2.00.
            return std::make_unique<juce::AudioParameterFloat> (id, spec.name, juce::NormalisableRange<float> (spec.minimum, spec.maximum, FLOAT_STEP),
                                                                spec.defaultValue, attributes);
        }
        case ParamKind::integer:
            // The limits and default are stored as floats and truncated here, so NumBands becomes
            // 1 to 4 with a default of 4.
            return std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.minimum, (int) spec.maximum, (int) spec.defaultValue);
        case ParamKind::boolean:
            // A bool parameter takes no range, only its default, which counts as on when it is at
            // least 0.5.
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f);
    }
    // This is reached only for a kind outside the three above, and it returns nullptr.
    return {};
}
}

const std::array<ParamSpec, NUM_PARAMETERS>& parameterTable()
{
    return storage().specs;
}

// A linear scan that returns the first match; the comparison is exact, so an ID differing only in
// letter case gives -1.
int parameterIndex (const juce::String& id)
{
    const auto& table = parameterTable();
    for (int i = 0; i < NUM_PARAMETERS; ++i)
        if (id == table[(size_t) i].id)
            return i;
    return -1;
}

const std::array<int, NUM_PARAMETERS>& parameterIndicesById()
{
    // Built on the first call and then reused. Sorting by byte value puts all Band1 IDs first, so
    // the array starts 3, 6, 2, 1, 4, 5, 0 (Attack, Bypass, Gain, Ratio, Release, Solo,
    // Threshold).
    static const auto order = []
    {
        std::array<int, NUM_PARAMETERS> indices {};
        std::iota (indices.begin(), indices.end(), 0);
        const auto& table = parameterTable();
        std::sort (indices.begin(), indices.end(),
                   [&table] (int a, int b) { return std::strcmp (table[(size_t) a].id, table[(size_t) b].id) < 0; });
        return indices;
    }();
    return order;
}

juce::String bandParameterId (int band, const char* suffix)
{
    // There is no range check: band 3 with "Gain" gives "Band4Gain", while band 4 gives an ID that
    // parameterIndex answers with -1.
    return "Band" + juce::String (band + 1) + suffix;
}

juce::String crossoverParameterId (int index)
{
    return "Crossover" + juce::String (index + 1);
}

juce::String familyMessageFor (const juce::String& parameterId)
{
    // Skipping five characters drops "Band" and a single digit, which holds while band numbers
    // stay within 1 to 4: "Band4Solo" becomes "BandSolo".
    if (parameterId.startsWith ("Band"))
        return "Band" + parameterId.substring (5);
    if (parameterId.startsWith ("Crossover"))
        return "Crossover";
    return parameterId;
}

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto& table = parameterTable();

    for (int band = 0; band < NUM_BANDS; ++band)
    {
        // Groups "Band1" to "Band4" are named "Band 1" to "Band 4", and each takes its seven table
        // entries starting at index band * 7.
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("Band" + juce::String (band + 1),
                                                                           "Band " + juce::String (band + 1), "");
        for (int k = 0; k < PARAMS_PER_BAND; ++k)
            group->addChild (makeParameter (table[(size_t) (band * PARAMS_PER_BAND + k)]));
        layout.add (std::move (group));
    }

    // The globals are added outside any group, after the four groups, which keeps the table's host
    // order.
    for (int i = NUM_BANDS * PARAMS_PER_BAND; i < NUM_PARAMETERS; ++i)
        layout.add (makeParameter (table[(size_t) i]));

    return layout;
}
}
