// Internal entry of the IIR filter used by the crossover splitter.
#ifndef ZEL_ENGINE_IIR_INTERNAL_H
#define ZEL_ENGINE_IIR_INTERNAL_H

#include "zel_engine.h"

// Runs filter a over xa and filter b over xb (both in place, `frames` each),
// giving exactly what a's process then b's process would, with the two
// recursions interleaved so their latencies overlap.
int32_t iir_process_pair(iir_filter* a, float* xa, iir_filter* b, float* xb, int32_t frames);

#endif  // ZEL_ENGINE_IIR_INTERNAL_H
