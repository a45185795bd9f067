#pragma once

#include <juce_core/juce_core.h>
#include "zel_engine.h"
#include <vector>

/*  The 22 factory programs, in the form of complete engine settings. Only
    the values the processor has parameters for are ever applied; the rest
    (output limiting, side-chain) are kept as the programs were authored.
*/
namespace zel
{
constexpr int NUM_FACTORY_PRESETS = 22;

// Every field 0, then the values every program starts from.
engine_params initPresetParams();

// Fills both vectors (cleared first) with the programs, name i for record i.
void buildFactoryPresets (std::vector<engine_params>& presets, std::vector<juce::String>& names);
}
