// Scalar FFT backend: iterative radix-2 with a bit-reversed copy; the real
// kind runs through a complex transform of half the size.
#include "fft_internal.h"

#include <cmath>

namespace {

// Computes radix-2 FFTs on interleaved (re, im) floats without SIMD. The input is first gathered
// in bit-reversed order, then iterative butterflies run, with twiddles from an N-point (cos, sin)
// table. A real transform of N samples runs as an N/2-point complex transform, followed by a split
// step (forward) or preceded by a merge step (inverse). Setup must succeed with the scalar layout
// before forward or inverse accept the transform. Neither inverse divides by the size.
const float TWO_PI_F = 6.2831855f;

struct cpx {
    float re, im;
};

inline cpx mul(cpx a, cpx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline cpx add(cpx a, cpx b) { return {a.re + b.re, a.im + b.im}; }
inline cpx sub(cpx a, cpx b) { return {a.re - b.re, a.im - b.im}; }
inline cpx conj(cpx a) { return {a.re, -a.im}; }
inline cpx times_j(cpx a) { return {-a.im, a.re}; }
inline cpx scale(cpx a, float s) { return {a.re * s, a.im * s}; }

inline cpx twiddle(const fft_transform* t, int32_t k)
{
    return {t->twiddles[2 * k], t->twiddles[2 * k + 1]};
}

int32_t points(const fft_setup& s)
{
    // A real transform of N samples treats its input as N/2 complex points.
    return s.kind == FFT_KIND_COMPLEX ? s.size : s.size / 2;
}

// M-point butterflies on data already in bit-reversed order; `inverse`
// conjugates the twiddles.
void butterflies(const fft_transform* t, cpx* data, int32_t m, bool inverse)
{
    const int32_t n = t->setup.size;
    for (int32_t span = 1; span < m; span *= 2) {
        // The table is indexed for N points whatever m is, so entry j * n / (2 * span) is the
        // twiddle this span needs. With n = 8, span 1 uses entry 0, span 2 uses entries 0 and 2,
        // and span 4 uses entries 0 to 3.
        int32_t stride = n / (2 * span);
        for (int32_t j = 0; j < span; ++j) {
            cpx w = twiddle(t, j * stride);
            if (inverse)
                w = conj(w);
            for (int32_t i = j; i < m; i += 2 * span) {
                cpx u = data[i];
                cpx v = mul(w, data[i + span]);
                data[i] = add(u, v);
                data[i + span] = sub(u, v);
            }
        }
    }
}

void complex_transform(const fft_transform* t, const float* in, float* out, int32_t m, bool inverse)
{
    const cpx* src = reinterpret_cast<const cpx*>(in);
    cpx* dst = reinterpret_cast<cpx*>(out);
    // The gather reads src while filling dst, so in and out must be different buffers.
    for (int32_t i = 0; i < m; ++i)
        dst[i] = src[t->bitrev[i]];
    butterflies(t, dst, m, inverse);
}

bool tables_ready(const fft_transform* t)
{
    // The layout check refuses tables laid out for the vector backend.
    return t->ready != 0 && t->bitrev != nullptr && t->twiddles != nullptr
        && t->twiddle_layout == FFT_LAYOUT_SCALAR;
}

}  // namespace

int32_t fft_scalar_setup(fft_transform* t, const fft_setup* setup)
{
    if (t == nullptr || setup == nullptr)
        return DSP_ERR_NULL;
    // A real transform of one sample has no half-size complex transform.
    if (!fft_size_valid(setup->size) || (setup->kind != FFT_KIND_COMPLEX && setup->size < 2))
        return DSP_ERR_INVALID;
    const int32_t n = setup->size;
    const int32_t m = points(*setup);
    const bool was_scalar = t->twiddle_layout == FFT_LAYOUT_SCALAR;

    // The bit-reversal table depends only on the point count, and the twiddles only on the size.
    // Each is rebuilt when its count changes or when the tables were last built in another layout.
    if (m != t->bitrev_length || !was_scalar) {
        if (fft_reserve_bitrev(t, m) != 0) {
            // ready and layout are cleared on failure so that forward and inverse refuse the
            // transform.
            t->ready = 0;
            t->twiddle_layout = FFT_LAYOUT_NONE;
            return DSP_ERR_ALLOC;
        }
        for (int32_t i = 0; i < m; ++i)
            t->bitrev[i] = fft_bit_reverse(i, m);
        t->bitrev_length = m;
    }
    if (n != t->twiddle_length || !was_scalar) {
        if (fft_reserve_twiddles(t, n) != 0) {
            t->ready = 0;
            t->twiddle_layout = FFT_LAYOUT_NONE;
            return DSP_ERR_ALLOC;
        }
        // Only n / 2 (cos, sin) pairs are filled, out of n floats reserved. For example, n = 8 and
        // k = 2 give theta = -pi/2, about (0, -1).
        for (int32_t k = 0; k < n / 2; ++k) {
            float theta = -(static_cast<float>(k) * TWO_PI_F / static_cast<float>(n));
            t->twiddles[2 * k] = cosf(theta);
            t->twiddles[2 * k + 1] = sinf(theta);
        }
        t->twiddle_length = n;
    }
    t->twiddle_layout = FFT_LAYOUT_SCALAR;
    t->setup = *setup;
    t->ready = 1;
    return 0;
}

int32_t fft_scalar_forward(fft_transform* t, const float* in, float* out)
{
    if (t == nullptr || in == nullptr || out == nullptr)
        return DSP_ERR_NULL;
    if (!tables_ready(t))
        return DSP_ERR_ALLOC;
    const int32_t m = points(t->setup);
    complex_transform(t, in, out, m, false);
    if (t->setup.kind == FFT_KIND_COMPLEX)
        return 0;

    // Splits the half-size result into the real spectrum, pairing bin k with bin m - k.
    cpx* z = reinterpret_cast<cpx*>(out);
    for (int32_t k = 1; k <= m / 2; ++k) {
        cpx zk = z[k];
        cpx zm = conj(z[m - k]);
        cpx even = scale(add(zk, zm), 0.5f);
        cpx odd = scale(sub(zk, zm), 0.5f);
        cpx jwo = times_j(mul(twiddle(t, k), odd));
        z[k] = sub(even, jwo);
        z[m - k] = conj(add(even, jwo));
    }
    // Bin 0 packs the two real end bins: the DC bin in out[0] and the Nyquist bin in out[1]. For
    // input [1, 1], m = 1 and z0 = (1, 1), so out becomes [2, 0].
    cpx z0 = z[0];
    out[0] = z0.re + z0.im;
    out[1] = z0.re - z0.im;
    return 0;
}

int32_t fft_scalar_inverse(fft_transform* t, const float* in, float* out)
{
    if (t == nullptr || in == nullptr || out == nullptr)
        return DSP_ERR_NULL;
    if (!tables_ready(t))
        return DSP_ERR_ALLOC;
    const int32_t m = points(t->setup);
    if (t->setup.kind == FFT_KIND_COMPLEX) {
        complex_transform(t, in, out, m, true);
        return 0;
    }

    // The merge reads x while writing z, so in and out must be different buffers.
    const cpx* x = reinterpret_cast<const cpx*>(in);
    cpx* z = reinterpret_cast<cpx*>(out);
    // Rebuilds point 0 from the packed DC and Nyquist values. For example, [2, 0] gives (2, 2),
    // and with m = 1 the output is [2, 2], twice the input [1, 1] that produced it.
    z[0] = {in[0] + in[1], in[0] - in[1]};
    for (int32_t k = 1; k <= m / 2; ++k) {
        cpx xk = x[k];
        cpx xm = conj(x[m - k]);
        cpx w = twiddle(t, k);
        z[k] = add(add(xk, xm), times_j(mul(conj(w), sub(xk, xm))));
        // The mirror bin, from the same two inputs with the roles swapped.
        cpx xmk = x[m - k];
        cpx xkc = conj(x[k]);
        z[m - k] = sub(add(xmk, xkc), times_j(mul(w, sub(xmk, xkc))));
    }
    // An in-place bit-reversal permutation. Swapping only when i < j moves each pair once.
    for (int32_t i = 0; i < m; ++i) {
        int32_t j = t->bitrev[i];
        if (i < j) {
            cpx tmp = z[i];
            z[i] = z[j];
            z[j] = tmp;
        }
    }
    butterflies(t, z, m, true);
    return 0;
}
