// Four-wide vector FFT backend (SSE2). Data are worked on in blocks of four
// complex values, four real parts then four imaginary parts: the input is
// read in bit-reversed order straight into blocks, the first two stages run
// inside each block, later stages take per-stage twiddle blocks, and the
// blocks are interleaved back into (re, im) pairs at the end. Sizes too small
// for whole blocks run the scalar code with scalar tables.
#include "fft_internal.h"

#include <cmath>
#include <emmintrin.h>

namespace {

const double TWO_PI = 6.283185307179586476925286766559;
const int32_t FFT_SIMD_MIN_COMPLEX = 4;  // one block of four values
const int32_t FFT_SIMD_MIN_REAL = 16;    // split works four bins at a time

// Sizes below one block (complex) or below sixteen reals use the scalar setup and transforms;
// setup and both transforms apply this same test, so they agree on which code owns the tables.
bool uses_scalar_path(const fft_setup& s)
{
    return s.kind == FFT_KIND_COMPLEX ? s.size < FFT_SIMD_MIN_COMPLEX : s.size < FFT_SIMD_MIN_REAL;
}

// Setup rebuilds the bit-reversal table when the stored layout is not one of these two, even if
// its length already matches.
bool is_vector_layout(int32_t layout)
{
    return layout == FFT_LAYOUT_VECTOR_COMPLEX || layout == FFT_LAYOUT_VECTOR_REAL;
}

// Stage twiddle blocks of an m-point complex transform: for spans 4, 8, ...,
// m/2 the angles -2 pi j / (2 span), four cosines then four sines per block.
int32_t fill_stage_twiddles(float* table, int32_t m)
{
    int32_t at = 0;
    // Each span adds span/4 blocks of eight floats, which is 2 * span floats, so the total is 2 *
    // (4 + 8 + ... + m/2) = 2 * (m - 4). For m = 16, spans 4 and 8 give 8 + 16 = 24 floats; m = 4
    // writes nothing.
    for (int32_t span = 4; span < m; span *= 2) {
        for (int32_t j0 = 0; j0 < span; j0 += 4) {
            for (int32_t l = 0; l < 4; ++l) {
                double theta = -TWO_PI * static_cast<double>(j0 + l) / static_cast<double>(2 * span);
                table[at + l] = static_cast<float>(cos(theta));
                table[at + 4 + l] = static_cast<float>(sin(theta));
            }
            at += 8;
        }
    }
    return at;
}

// Offset of the split factors in a real transform's table.
int32_t split_offset(int32_t m)
{
    // This equals the count fill_stage_twiddles returns, so the split factors start right after
    // the stage blocks.
    return m > 4 ? 2 * (m - 4) : 0;
}

// Gathers the four inputs that land at positions base..base+3 after bit reversal and writes them
// as one block. Only m/2 reversal entries are stored. For p >= m/2, the top bit of p becomes the
// lowest bit of its reversal, so the +1 adds it back. With m = 8, p = 5 (101): the reversal of 1
// (001) is 4 (100), and 4 + 1 = 5.
void load_block(const fft_transform* t, const float* in, float* block, int32_t base, int32_t m)
{
    const int32_t half = m / 2;
    float re[4], im[4];
    for (int32_t l = 0; l < 4; ++l) {
        int32_t p = base + l;
        int32_t src = p < half ? t->bitrev[p] : t->bitrev[p - half] + 1;
        re[l] = in[2 * src];
        im[l] = in[2 * src + 1];
    }
    __m128 r = _mm_loadu_ps(re);
    __m128 i = _mm_loadu_ps(im);
    _mm_storeu_ps(block, r);
    _mm_storeu_ps(block + 4, i);
}

// Spans 1 and 2 inside one block; `inverse` turns the -j twiddle into +j.
void first_stages(float* block, bool inverse)
{
    // Multiplying the odd lanes by -1 turns the duplicated pairs into sums in lanes 0 and 2 and
    // differences in lanes 1 and 3.
    const __m128 alt = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f);
    __m128 r = _mm_loadu_ps(block);
    __m128 i = _mm_loadu_ps(block + 4);
    // Span 1: (x0 + x1, x0 - x1, x2 + x3, x2 - x3).
    __m128 rp = _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 0, 0));
    __m128 rq = _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 1, 1));
    __m128 ip = _mm_shuffle_ps(i, i, _MM_SHUFFLE(2, 2, 0, 0));
    __m128 iq = _mm_shuffle_ps(i, i, _MM_SHUFFLE(3, 3, 1, 1));
    r = _mm_add_ps(rp, _mm_mul_ps(rq, alt));
    i = _mm_add_ps(ip, _mm_mul_ps(iq, alt));
    // Span 2: pairs (0, 2) with twiddle 1 and (1, 3) with -j (forward).
    __m128 rlo = _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 1, 0));
    __m128 ilo = _mm_shuffle_ps(i, i, _MM_SHUFFLE(1, 0, 1, 0));
    __m128 rhi = _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 3, 2));
    __m128 ihi = _mm_shuffle_ps(i, i, _MM_SHUFFLE(3, 2, 3, 2));
    // t_re = (r2, i3, r2, i3), t_im = (i2, r3, i2, r3)
    __m128 t_re = _mm_shuffle_ps(_mm_unpacklo_ps(rhi, ihi), _mm_unpacklo_ps(rhi, ihi), _MM_SHUFFLE(3, 0, 3, 0));
    __m128 t_im = _mm_shuffle_ps(_mm_unpacklo_ps(ihi, rhi), _mm_unpacklo_ps(ihi, rhi), _MM_SHUFFLE(3, 0, 3, 0));
    // The signs give (x0 + x2, x1 + w x3, x0 - x2, x1 - w x3), with w = -j forward and +j inverse.
    // Since (-j)(a + jb) = b - ja, lane 1 gets re r1 + i3 and im i1 - r3; the inverse masks swap
    // those signs.
    __m128 s_re = inverse ? _mm_setr_ps(1.0f, -1.0f, -1.0f, 1.0f) : _mm_setr_ps(1.0f, 1.0f, -1.0f, -1.0f);
    __m128 s_im = inverse ? _mm_setr_ps(1.0f, 1.0f, -1.0f, -1.0f) : _mm_setr_ps(1.0f, -1.0f, -1.0f, 1.0f);
    _mm_storeu_ps(block, _mm_add_ps(rlo, _mm_mul_ps(t_re, s_re)));
    _mm_storeu_ps(block + 4, _mm_add_ps(ilo, _mm_mul_ps(t_im, s_im)));
}

// Radix-2 butterflies for spans 4 through m/2 on blocked data. Element g + j starts at float 2 *
// (g + j) because j steps by four and each block of four elements takes eight floats. Every group
// of a span reuses that span's twiddles. Then tw skips 2 * span floats, which matches
// fill_stage_twiddles' order.
void later_stages(const float* twiddles, float* data, int32_t m, bool inverse)
{
    // Negating the stored sines conjugates every twiddle for the inverse; the result is not
    // divided by m here.
    const __m128 sign = _mm_set1_ps(inverse ? -1.0f : 1.0f);
    const float* tw = twiddles;
    for (int32_t span = 4; span < m; span *= 2) {
        for (int32_t g = 0; g < m; g += 2 * span) {
            const float* w = tw;
            for (int32_t j = 0; j < span; j += 4, w += 8) {
                float* u = data + 2 * (g + j);
                float* v = data + 2 * (g + j + span);
                __m128 wr = _mm_loadu_ps(w);
                __m128 wi = _mm_mul_ps(_mm_loadu_ps(w + 4), sign);
                __m128 ur = _mm_loadu_ps(u), ui = _mm_loadu_ps(u + 4);
                __m128 vr = _mm_loadu_ps(v), vi = _mm_loadu_ps(v + 4);
                __m128 xr = _mm_sub_ps(_mm_mul_ps(wr, vr), _mm_mul_ps(wi, vi));
                __m128 xi = _mm_add_ps(_mm_mul_ps(wr, vi), _mm_mul_ps(wi, vr));
                _mm_storeu_ps(u, _mm_add_ps(ur, xr));
                _mm_storeu_ps(u + 4, _mm_add_ps(ui, xi));
                _mm_storeu_ps(v, _mm_sub_ps(ur, xr));
                _mm_storeu_ps(v + 4, _mm_sub_ps(ui, xi));
            }
        }
        tw += 2 * span;
    }
}

// Rewrites each block (r0..r3, i0..i3) in place as pairs (r0, i0, ..., r3, i3): unpacklo yields
// the first two pairs and unpackhi the last two.
void interleave_blocks(float* data, int32_t m)
{
    for (int32_t b = 0; b < m; b += 4) {
        float* p = data + 2 * b;
        __m128 r = _mm_loadu_ps(p);
        __m128 i = _mm_loadu_ps(p + 4);
        _mm_storeu_ps(p, _mm_unpacklo_ps(r, i));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(r, i));
    }
}

// m-point complex transform of interleaved pairs, in -> out.
void complex_transform(const fft_transform* t, const float* in, float* out, int32_t m, bool inverse)
{
    // out is the workspace from the first step. Blocks of out are written while later blocks still
    // read in at bit-reversed indices, so in must not overlap out. m must be a multiple of four.
    for (int32_t b = 0; b < m; b += 4) {
        load_block(t, in, out + 2 * b, b, m);
        first_stages(out + 2 * b, inverse);
    }
    later_stages(t->twiddles, out, m, inverse);
    interleave_blocks(out, m);
}

// Real split of the m-point transform z (in place) into the packed layout.
void real_split(const fft_transform* t, float* out, int32_t m)
{
    // Z is the m-point transform of the n = 2m reals read as (even, odd) pairs. For each k: E =
    // (Z[k] + conj Z[m-k]) / 2 and O = (Z[k] - conj Z[m-k]) / 2, giving X[k] = E - j W^k O and
    // X[m-k] = conj(E + j W^k O), with W = e^(-2 pi j / n). Each bin and its mirror are computed
    // from their old values before either is written.
    const float* split = t->twiddles + split_offset(m);
    const __m128 half = _mm_set1_ps(0.5f);
    int32_t k0 = 1;
    // This loop handles bins k0..k0+3 and mirrors m-k0-3..m-k0 while the two groups are disjoint.
    // For m = 16 it runs once (bins 1-4, mirrors 15-12) and the scalar loop does bins 5-8. For m =
    // 8 it never runs.
    for (; 2 * k0 + 6 < m; k0 += 4) {
        float* pk = out + 2 * k0;
        float* pm = out + 2 * (m - k0 - 3);
        __m128 a = _mm_loadu_ps(pk), b = _mm_loadu_ps(pk + 4);
        __m128 zr = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 zi = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        __m128 c = _mm_loadu_ps(pm), d = _mm_loadu_ps(pm + 4);
        // Mirror values in lane order k0..k0+3 (descending addresses).
        __m128 mr = _mm_shuffle_ps(_mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)),
                                   _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)), _MM_SHUFFLE(0, 1, 2, 3));
        __m128 mi = _mm_shuffle_ps(_mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)),
                                   _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)), _MM_SHUFFLE(0, 1, 2, 3));
        // zm = conj(mirror)
        __m128 er = _mm_mul_ps(_mm_add_ps(zr, mr), half);
        __m128 ei = _mm_mul_ps(_mm_sub_ps(zi, mi), half);
        __m128 orr = _mm_mul_ps(_mm_sub_ps(zr, mr), half);
        __m128 oi = _mm_mul_ps(_mm_add_ps(zi, mi), half);
        // Split blocks hold bins 1-4, 5-8, ..., so bins k0..k0+3 use block (k0 - 1) / 4.
        const float* w = split + 8 * ((k0 - 1) / 4);
        __m128 wr = _mm_loadu_ps(w), wi = _mm_loadu_ps(w + 4);
        __m128 wor = _mm_sub_ps(_mm_mul_ps(wr, orr), _mm_mul_ps(wi, oi));
        __m128 woi = _mm_add_ps(_mm_mul_ps(wr, oi), _mm_mul_ps(wi, orr));
        // j * WO = (-woi, wor)
        __m128 xr = _mm_add_ps(er, woi);
        __m128 xi = _mm_sub_ps(ei, wor);
        __m128 yr = _mm_sub_ps(er, woi);             // Re of conj(E + jWO)
        __m128 yi = _mm_sub_ps(_mm_setzero_ps(), _mm_add_ps(ei, wor));
        _mm_storeu_ps(pk, _mm_unpacklo_ps(xr, xi));
        _mm_storeu_ps(pk + 4, _mm_unpackhi_ps(xr, xi));
        __m128 ryr = _mm_shuffle_ps(yr, yr, _MM_SHUFFLE(0, 1, 2, 3));
        __m128 ryi = _mm_shuffle_ps(yi, yi, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_ps(pm, _mm_unpacklo_ps(ryr, ryi));
        _mm_storeu_ps(pm + 4, _mm_unpackhi_ps(ryr, ryi));
    }
    for (int32_t k = k0; k <= m / 2; ++k) {
        // Lane (k - 1) % 4 of that block holds bin k's factor. At k = m/2 the bin is its own
        // mirror, and every read comes before the writes.
        const float* w = split + 8 * ((k - 1) / 4) + (k - 1) % 4;
        float wr = w[0], wi = w[4];
        float zr = out[2 * k], zi = out[2 * k + 1];
        float mr = out[2 * (m - k)], mi = -out[2 * (m - k) + 1];
        float er = 0.5f * (zr + mr), ei = 0.5f * (zi + mi);
        float orr = 0.5f * (zr - mr), oi = 0.5f * (zi - mi);
        float wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        out[2 * k] = er + woi;
        out[2 * k + 1] = ei - wor;
        out[2 * (m - k)] = er - woi;
        out[2 * (m - k) + 1] = -(ei + wor);
    }
    // Z[0] is the even-sample sum plus j times the odd-sample sum. So r0 + i0 is the DC bin and r0
    // - i0 the Nyquist bin, both real and packed into out[0] and out[1].
    float r0 = out[0], i0 = out[1];
    out[0] = r0 + i0;
    out[1] = r0 - i0;
}

bool tables_ready(const fft_transform* t)
{
    // If the layout does not match the kind, or setup failed part way, the transforms refuse to
    // run.
    int32_t want = t->setup.kind == FFT_KIND_COMPLEX ? FFT_LAYOUT_VECTOR_COMPLEX : FFT_LAYOUT_VECTOR_REAL;
    return t->ready != 0 && t->bitrev != nullptr && t->twiddles != nullptr && t->twiddle_layout == want;
}

}  // namespace

int32_t fft_simd_setup(fft_transform* t, const fft_setup* setup)
{
    if (t == nullptr || setup == nullptr)
        return DSP_ERR_NULL;
    // A real transform needs at least two samples to form one complex point.
    if (!fft_size_valid(setup->size) || (setup->kind != FFT_KIND_COMPLEX && setup->size < 2))
        return DSP_ERR_INVALID;
    if (uses_scalar_path(*setup))
        return fft_scalar_setup(t, setup);

    const bool complex_kind = setup->kind == FFT_KIND_COMPLEX;
    const int32_t n = setup->size;
    // A real transform of n samples runs an n/2-point complex transform, then the split.
    const int32_t m = complex_kind ? n : n / 2;  // complex points transformed
    const int32_t layout = complex_kind ? FFT_LAYOUT_VECTOR_COMPLEX : FFT_LAYOUT_VECTOR_REAL;
    const int32_t bitrev_entries = m / 2;
    // 2n floats fit both parts. For n = 32 (m = 16), 24 stage floats plus 32 split floats use 56
    // of 64.
    const int32_t twiddle_floats = 2 * n;

    if (bitrev_entries != t->bitrev_length || !is_vector_layout(t->twiddle_layout)) {
        if (fft_reserve_bitrev(t, bitrev_entries) != 0) {
            t->ready = 0;
            t->twiddle_layout = FFT_LAYOUT_NONE;
            return DSP_ERR_ALLOC;
        }
        for (int32_t i = 0; i < bitrev_entries; ++i)
            t->bitrev[i] = fft_bit_reverse(i, m);
        t->bitrev_length = bitrev_entries;
    }
    if (twiddle_floats != t->twiddle_length || layout != t->twiddle_layout) {
        // Tables of another layout no longer match whatever happens next.
        t->twiddle_layout = FFT_LAYOUT_NONE;
        if (fft_reserve_twiddles(t, twiddle_floats) != 0) {
            t->ready = 0;
            return DSP_ERR_ALLOC;
        }
        // For real kinds the returned count is replaced by split_offset(m), which has the same
        // value.
        int32_t at = fill_stage_twiddles(t->twiddles, m);
        if (!complex_kind) {
            at = split_offset(m);
            for (int32_t k0 = 1; k0 < n / 2; k0 += 4) {
                for (int32_t l = 0; l < 4; ++l) {
                    // Split angles use the real length n, not m.
                    double theta = -TWO_PI * static_cast<double>(k0 + l) / static_cast<double>(n);
                    t->twiddles[at + l] = static_cast<float>(cos(theta));
                    t->twiddles[at + 4 + l] = static_cast<float>(sin(theta));
                }
                at += 8;
            }
        }
        t->twiddle_length = twiddle_floats;
    }
    // These are reached only after both tables are filled; an allocation failure above leaves
    // ready = 0.
    t->twiddle_layout = layout;
    t->setup = *setup;
    t->ready = 1;
    return 0;
}

int32_t fft_simd_forward(fft_transform* t, const float* in, float* out)
{
    if (t == nullptr || in == nullptr || out == nullptr)
        return DSP_ERR_NULL;
    if (t->ready != 0 && uses_scalar_path(t->setup))
        return fft_scalar_forward(t, in, out);
    if (!tables_ready(t))
        return DSP_ERR_ALLOC;
    if (t->setup.kind == FFT_KIND_COMPLEX) {
        complex_transform(t, in, out, t->setup.size, false);
        return 0;
    }
    // n input floats are read as m interleaved pairs; the output is m packed complex pairs.
    const int32_t m = t->setup.size / 2;
    complex_transform(t, in, out, m, false);
    real_split(t, out, m);
    return 0;
}

int32_t fft_simd_inverse(fft_transform* t, const float* in, float* out)
{
    if (t == nullptr || in == nullptr || out == nullptr)
        return DSP_ERR_NULL;
    // Real kinds are refused here, even at sizes the scalar path would take.
    if (t->setup.kind != FFT_KIND_COMPLEX)
        return DSP_ERR_UNSUPPORTED;
    if (t->ready != 0 && uses_scalar_path(t->setup))
        return fft_scalar_inverse(t, in, out);
    if (!tables_ready(t))
        return DSP_ERR_ALLOC;
    complex_transform(t, in, out, t->setup.size, true);
    return 0;
}
