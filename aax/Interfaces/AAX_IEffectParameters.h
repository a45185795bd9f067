#pragma once

#include "AAX_IACFEffectParameters.h"

// The plug-in side's view of the effect-parameters interface: the newest
// version, through which every older one is reached.
class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4
{
public:
    virtual ~AAX_IEffectParameters() = default;
};
