#pragma once

#include "AAX_IACFEffectGUI.h"

// The plug-in side's view of the GUI interface.
class AAX_IEffectGUI : public AAX_IACFEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
};
