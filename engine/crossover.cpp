// Placeholder until the implementation lands.
#include "zel_engine.h"

crossover* crossover_create(const alloc_hooks*) { return nullptr; }
