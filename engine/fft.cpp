// Placeholder until the implementation lands.
#include "zel_engine.h"

fft_context* fft_context_create() { return nullptr; }
void fft_context_destroy(fft_context*) {}
int32_t fft_install_simd(fft_context*) { return DSP_ERR_NULL; }
int32_t fft_install_scalar(fft_context*) { return DSP_ERR_NULL; }
int32_t fft_bit_reverse(int32_t, int32_t) { return 0; }
void* fft_default_alloc(void*, uint64_t) { return nullptr; }
void fft_default_free(void*, void*) {}
