// Placeholder until the implementation lands.
#include "zel_engine.h"

compressor* compressor_create(const alloc_hooks*) { return nullptr; }
