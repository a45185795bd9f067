// Placeholder until the implementation lands.
#include "zel_engine.h"

iir_filter* iir_create(const alloc_hooks*) { return nullptr; }
int32_t iir_add_section(iir_filter*, double, double, double, double, double) { return DSP_ERR_NULL; }
int32_t iir_reserve(iir_filter*, int32_t) { return DSP_ERR_NULL; }
