// Internal four-wide helpers of the engine's inner loops (SSE2, which every
// x86-64 machine has; a plain loop elsewhere). Not part of the public header.
#ifndef ZEL_ENGINE_SIMD_H
#define ZEL_ENGINE_SIMD_H

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZEL_HAVE_SSE2 1
#endif

// Largest squared sample of `samples`, at least `floor`. A NaN sample never
// raises the result.
inline float zel_peak_power(const float* samples, int32_t frames, float floor)
{
    int32_t k = 0;
    float peak = floor;
#ifdef ZEL_HAVE_SSE2
    if (frames >= 8) {
        __m128 acc0 = _mm_set1_ps(floor);
        __m128 acc1 = acc0;
        for (; k + 8 <= frames; k += 8) {
            __m128 a = _mm_loadu_ps(samples + k);
            __m128 b = _mm_loadu_ps(samples + k + 4);
            // maxps returns its second operand when the first is NaN.
            acc0 = _mm_max_ps(_mm_mul_ps(a, a), acc0);
            acc1 = _mm_max_ps(_mm_mul_ps(b, b), acc1);
        }
        acc0 = _mm_max_ps(acc0, acc1);
        acc0 = _mm_max_ps(acc0, _mm_movehl_ps(acc0, acc0));
        acc0 = _mm_max_ss(acc0, _mm_shuffle_ps(acc0, acc0, 1));
        peak = _mm_cvtss_f32(acc0);
    }
#endif
    for (; k < frames; ++k) {
        float sq = samples[k] * samples[k];
        if (sq > peak)
            peak = sq;
    }
    return peak;
}

// Multiplies sample k by start * step^k and returns start * step^frames,
// both as a running product.
inline float zel_apply_ramp(float* samples, int32_t frames, float start, float step)
{
    int32_t k = 0;
    float a = start;
#ifdef ZEL_HAVE_SSE2
    if (frames >= 4) {
        float s2 = step * step;
        __m128 gain = _mm_setr_ps(start, start * step, start * s2, start * s2 * step);
        __m128 step4 = _mm_set1_ps(s2 * s2);
        for (; k + 4 <= frames; k += 4) {
            _mm_storeu_ps(samples + k, _mm_mul_ps(_mm_loadu_ps(samples + k), gain));
            gain = _mm_mul_ps(gain, step4);
        }
        a = _mm_cvtss_f32(gain);
    }
#endif
    for (; k < frames; ++k) {
        samples[k] *= a;
        a *= step;
    }
    return a;
}

// dst[k] += src[k]
inline void zel_accumulate(float* dst, const float* src, int32_t frames)
{
    int32_t k = 0;
#ifdef ZEL_HAVE_SSE2
    for (; k + 4 <= frames; k += 4)
        _mm_storeu_ps(dst + k, _mm_add_ps(_mm_loadu_ps(dst + k), _mm_loadu_ps(src + k)));
#endif
    for (; k < frames; ++k)
        dst[k] += src[k];
}

// Clamps every sample to [-1, 1]; a NaN stays NaN.
inline void zel_clamp_unit(float* samples, int32_t frames)
{
    for (int32_t k = 0; k < frames; ++k) {
        float v = samples[k];
        if (v > 1.0f)
            samples[k] = 1.0f;
        else if (v < -1.0f)
            samples[k] = -1.0f;
    }
}

// dst[k] = samples[k] / scale truncated toward zero, clamped to +-32767;
// NaN gives 0.
inline void zel_capture(int16_t* dst, const float* samples, int32_t frames, float scale)
{
    const float full_scale = 32767.0f;
    int32_t k = 0;
#ifdef ZEL_HAVE_SSE2
    const __m128 vscale = _mm_set1_ps(scale);
    const __m128 top = _mm_set1_ps(full_scale);
    const __m128 bottom = _mm_set1_ps(-full_scale);
    for (; k + 8 <= frames; k += 8) {
        __m128 a = _mm_div_ps(_mm_loadu_ps(samples + k), vscale);
        __m128 b = _mm_div_ps(_mm_loadu_ps(samples + k + 4), vscale);
        // NaN lanes are masked to 0; min/max keep the other lanes in range.
        a = _mm_and_ps(_mm_cmpord_ps(a, a), _mm_max_ps(_mm_min_ps(a, top), bottom));
        b = _mm_and_ps(_mm_cmpord_ps(b, b), _mm_max_ps(_mm_min_ps(b, top), bottom));
        __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), packed);
    }
#endif
    for (; k < frames; ++k) {
        float q = samples[k] / scale;
        if (!(q == q))
            dst[k] = 0;
        else if (q >= full_scale)
            dst[k] = 32767;
        else if (q <= -full_scale)
            dst[k] = -32767;
        else
            dst[k] = static_cast<int16_t>(q);
    }
}

#endif  // ZEL_ENGINE_SIMD_H
