// Native-only helpers; the plug-in needs none beyond the basic types.
#pragma once

#include "AAX.h"
