// Placeholder until the implementation lands.
#include "zel_engine.h"

engine* engine_create() { return nullptr; }
