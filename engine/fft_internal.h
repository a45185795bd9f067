// Internal helpers shared by the FFT context and its two backends.
#ifndef ZEL_ENGINE_FFT_INTERNAL_H
#define ZEL_ENGINE_FFT_INTERNAL_H

#include "zel_engine.h"

// Twiddle layouts a transform's table can hold.
enum {
    FFT_LAYOUT_NONE = 0,
    FFT_LAYOUT_SCALAR = 1,          // (cos, sin) pairs of the N-point table
    FFT_LAYOUT_VECTOR_COMPLEX = 2,  // per-stage blocks of four cosines, four sines
    FFT_LAYOUT_VECTOR_REAL = 3      // stage blocks, then the real split factors
};

bool fft_size_valid(int32_t size);
int32_t fft_log2(int32_t size);

// Grows the transform's tables (contents not kept) to hold at least `entries`.
int32_t fft_reserve_bitrev(fft_transform* t, int32_t entries);
int32_t fft_reserve_twiddles(fft_transform* t, int32_t floats);

// Shared entries of both backends.
fft_transform* fft_backend_create_transform(fft_backend* b);
void fft_backend_destroy(fft_backend* b);
void fft_destroy_transform(fft_transform* t);

// The scalar backend's entries (also the vector backend's path for sizes its
// four-value blocks cannot hold).
int32_t fft_scalar_setup(fft_transform* t, const fft_setup* setup);
int32_t fft_scalar_forward(fft_transform* t, const float* in, float* out);
int32_t fft_scalar_inverse(fft_transform* t, const float* in, float* out);

int32_t fft_simd_setup(fft_transform* t, const fft_setup* setup);
int32_t fft_simd_forward(fft_transform* t, const float* in, float* out);
int32_t fft_simd_inverse(fft_transform* t, const float* in, float* out);

#endif  // ZEL_ENGINE_FFT_INTERNAL_H
