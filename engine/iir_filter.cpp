// IIR biquad-cascade filter: designs in double precision (bilinear transform
// with pre-warping), processing in single precision six samples per vector
// step through precomputed block coefficients.
#include "zel_engine.h"
#include "iir_internal.h"
#include "simd.h"

#include <cmath>
#include <cstring>

namespace {

const double PI = 3.14159265358979323846;

bool omega_valid(double omega)
{
    // NaN fails both comparisons; reject it rather than design NaN filters.
    return omega >= IIR_OMEGA_MIN && omega <= IIR_OMEGA_MAX;
}

// An order near INT32_MAX would overflow the section count (order + 1) / 2
// and ask for an array no allocator can give.
bool order_valid(int32_t order)
{
    return order >= 1 && order <= IIR_MAX_ORDER;
}

bool even_order_valid(int32_t order)
{
    // Linkwitz-Riley and all-pass designs split the order in half, so it must be even.
    return order_valid(order) && order % 2 == 0;
}

// Six steps of the section's recursion from the unit input `which` (0..5 the
// samples x0..x5, 6 = s1, 7 = s2): fills Y (y0..y3) and V (y4, y5, s1', s2').
void impulse_vectors(const iir_section& s, int which, double* y_out, double* v_out)
{
    // This is the same transposed direct form II recursion as scalar_tail, run from a single unit
    // input. By linearity, one six-sample step equals the sum of these eight responses weighted by
    // x0..x5, s1 and s2. That sum is what block_step computes.
    double x[6] = {0, 0, 0, 0, 0, 0};
    double s1 = which == 6 ? 1.0 : 0.0;
    double s2 = which == 7 ? 1.0 : 0.0;
    if (which < 6)
        x[which] = 1.0;
    double y[6];
    for (int k = 0; k < 6; ++k) {
        y[k] = s.b0 * x[k] + s1;
        double n1 = s.b1 * x[k] + s2 - s.a1 * y[k];
        s2 = s.b2 * x[k] - s.a2 * y[k];
        s1 = n1;
    }
    for (int k = 0; k < 4; ++k)
        y_out[k] = y[k];
    v_out[0] = y[4];
    v_out[1] = y[5];
    v_out[2] = s1;
    v_out[3] = s2;
}

// Block vector order: Y,V of x0..x3, V of x4, V of x5, Y,V of s1, Y,V of s2.
void derive_block(iir_section& s)
{
    // Writes fourteen vectors of four floats into s.block: x0 Y/V at 0/4, x1 8/12, x2 16/20, x3
    // 24/28, x4 V 32, x5 V 36, s1 Y/V 40/44, s2 Y/V 48/52. Y of x4 and x5 is left out because
    // y0..y3 come before those inputs, so it is zero. Processing reads only this block, so it must
    // be re-derived whenever b0..a2 change.
    int slot = 0;
    auto put = [&](const double* v) {
        for (int k = 0; k < 4; ++k)
            s.block[slot * 4 + k] = static_cast<float>(v[k]);
        ++slot;
    };
    double y[4], v[4];
    for (int which = 0; which < 8; ++which) {
        impulse_vectors(s, which, y, v);
        if (which != 4 && which != 5)
            put(y);
        put(v);
    }
}

#ifdef ZEL_HAVE_SSE2
// The fourteen block vectors of one section, loaded once per call.
struct block_vectors {
    // The field order follows the 4-float offsets laid out by derive_block.
    __m128 yx0, vx0, yx1, vx1, yx2, vx2, yx3, vx3, vx4, vx5, ys1, vs1, ys2, vs2;

    explicit block_vectors(const float* c)
        : yx0(_mm_loadu_ps(c + 0)), vx0(_mm_loadu_ps(c + 4)), yx1(_mm_loadu_ps(c + 8)), vx1(_mm_loadu_ps(c + 12)),
          yx2(_mm_loadu_ps(c + 16)), vx2(_mm_loadu_ps(c + 20)), yx3(_mm_loadu_ps(c + 24)), vx3(_mm_loadu_ps(c + 28)),
          vx4(_mm_loadu_ps(c + 32)), vx5(_mm_loadu_ps(c + 36)), ys1(_mm_loadu_ps(c + 40)), vs1(_mm_loadu_ps(c + 44)),
          ys2(_mm_loadu_ps(c + 48)), vs2(_mm_loadu_ps(c + 52))
    {
    }
};

// One six-sample step in place; `st` holds (y4, y5, s1, s2) of the last step.
inline __m128 block_step(const block_vectors& c, float* p, __m128 st)
{
    // Each sample is broadcast to all lanes so it scales a whole response vector.
    __m128 in0 = _mm_load1_ps(p + 0), in1 = _mm_load1_ps(p + 1);
    __m128 in2 = _mm_load1_ps(p + 2), in3 = _mm_load1_ps(p + 3);
    __m128 in4 = _mm_load1_ps(p + 4), in5 = _mm_load1_ps(p + 5);
    // The input parts do not depend on the state, so they run ahead of the
    // state's dependency chain.
    __m128 yin = _mm_add_ps(_mm_add_ps(_mm_mul_ps(in0, c.yx0), _mm_mul_ps(in1, c.yx1)),
                            _mm_add_ps(_mm_mul_ps(in2, c.yx2), _mm_mul_ps(in3, c.yx3)));
    __m128 vin = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(in0, c.vx0), _mm_mul_ps(in1, c.vx1)),
                                       _mm_add_ps(_mm_mul_ps(in2, c.vx2), _mm_mul_ps(in3, c.vx3))),
                            _mm_add_ps(_mm_mul_ps(in4, c.vx4), _mm_mul_ps(in5, c.vx5)));
    // Only lanes 2 and 3 (s1, s2) feed the next step. Lanes 0 and 1 carry y4 and y5 only so they
    // can be stored.
    __m128 b1 = _mm_shuffle_ps(st, st, _MM_SHUFFLE(2, 2, 2, 2));
    __m128 b2 = _mm_shuffle_ps(st, st, _MM_SHUFFLE(3, 3, 3, 3));
    __m128 yo = _mm_add_ps(yin, _mm_add_ps(_mm_mul_ps(b1, c.ys1), _mm_mul_ps(b2, c.ys2)));
    st = _mm_add_ps(vin, _mm_add_ps(_mm_mul_ps(b1, c.vs1), _mm_mul_ps(b2, c.vs2)));
    _mm_storeu_ps(p, yo);
    // The low two lanes, y4 and y5, complete the six outputs at p[4] and p[5].
    _mm_storel_pi(reinterpret_cast<__m64*>(p + 4), st);
    return st;
}

// index must be 0..3.
inline float lane(__m128 v, int index)
{
    float out[4];
    _mm_storeu_ps(out, v);
    return out[index];
}
#else
// Portable form of one six-sample step.
inline void block_step_scalar(const float* c, float* p, float& s1, float& s2)
{
    // Uses the same offsets as block_vectors, with each lane's sum written out.
    float y[4], v[4];
    for (int l = 0; l < 4; ++l) {
        y[l] = p[0] * c[0 + l] + p[1] * c[8 + l] + p[2] * c[16 + l] + p[3] * c[24 + l] + s1 * c[40 + l]
            + s2 * c[48 + l];
        v[l] = p[0] * c[4 + l] + p[1] * c[12 + l] + p[2] * c[20 + l] + p[3] * c[28 + l] + p[4] * c[32 + l]
            + p[5] * c[36 + l] + s1 * c[44 + l] + s2 * c[52 + l];
    }
    p[0] = y[0]; p[1] = y[1]; p[2] = y[2]; p[3] = y[3]; p[4] = v[0]; p[5] = v[1];
    s1 = v[2];
    s2 = v[3];
}
#endif

// The remaining zero to five samples: the plain recursion, coefficients in float.
void scalar_tail(const iir_section& s, float* x, int32_t from, int32_t frames, float& s1, float& s2)
{
    if (from >= frames)
        return;
    // These coefficients are narrowed to float here, while the block vectors were derived in
    // double. Tail samples and block samples may therefore round differently.
    const float b0 = static_cast<float>(s.b0), b1 = static_cast<float>(s.b1);
    const float b2 = static_cast<float>(s.b2), a1 = static_cast<float>(s.a1);
    const float a2 = static_cast<float>(s.a2);
    for (int32_t k = from; k < frames; ++k) {
        float in = x[k];
        float y = b0 * in + s1;
        s1 = b1 * in + s2 - a1 * y;
        s2 = b2 * in - a2 * y;
        x[k] = y;
    }
}

void store_state(iir_section& s, float s1, float s2)
{
    // A non-finite input would otherwise stay in the recursion for good and
    // silence the band with NaN until a reset; drop the state instead.
    if (!std::isfinite(s1) || !std::isfinite(s2)) {
        s1 = 0.0f;
        s2 = 0.0f;
    }
    s.s1 = s1;
    s.s2 = s2;
}

int32_t block_end(int32_t frames)
{
    // With six-frame blocks, 20 frames give end 18, leaving two samples for scalar_tail.
    return frames - frames % IIR_BLOCK_FRAMES;
}

void section_process(iir_section& s, float* x, int32_t frames)
{
    // Works in place. State is read once and written once through store_state, so a non-finite
    // state is dropped only at the end of the call.
    const int32_t end = block_end(frames);
    float s1 = s.s1;
    float s2 = s.s2;
#ifdef ZEL_HAVE_SSE2
    if (end > 0) {
        const block_vectors c(s.block);
        // block_step never reads lanes 0 and 1 of the incoming state, so the zeros are only
        // filler.
        __m128 st = _mm_setr_ps(0.0f, 0.0f, s1, s2);
        for (int32_t k = 0; k < end; k += IIR_BLOCK_FRAMES)
            st = block_step(c, x + k, st);
        s1 = lane(st, 2);
        s2 = lane(st, 3);
    }
#else
    for (int32_t k = 0; k < end; k += IIR_BLOCK_FRAMES)
        block_step_scalar(s.block, x + k, s1, s2);
#endif
    scalar_tail(s, x, end, frames, s1, s2);
    store_state(s, s1, s2);
}

// Two independent sections over two buffers in lockstep: the same
// arithmetic as running them one after the other, but the two state
// dependency chains overlap.
void section_process_pair(iir_section& sa, float* xa, iir_section& sb, float* xb, int32_t frames)
{
#ifdef ZEL_HAVE_SSE2
    const int32_t end = block_end(frames);
    float a1 = sa.s1, a2 = sa.s2, b1 = sb.s1, b2 = sb.s2;
    if (end > 0) {
        const block_vectors ca(sa.block);
        const block_vectors cb(sb.block);
        __m128 sta = _mm_setr_ps(0.0f, 0.0f, a1, a2);
        __m128 stb = _mm_setr_ps(0.0f, 0.0f, b1, b2);
        // Each section keeps its own state and buffer; interleaving only lets the two chains
        // overlap in time.
        for (int32_t k = 0; k < end; k += IIR_BLOCK_FRAMES) {
            sta = block_step(ca, xa + k, sta);
            stb = block_step(cb, xb + k, stb);
        }
        a1 = lane(sta, 2);
        a2 = lane(sta, 3);
        b1 = lane(stb, 2);
        b2 = lane(stb, 3);
    }
    scalar_tail(sa, xa, end, frames, a1, a2);
    scalar_tail(sb, xb, end, frames, b1, b2);
    store_state(sa, a1, a2);
    store_state(sb, b1, b2);
#else
    section_process(sa, xa, frames);
    section_process(sb, xb, frames);
#endif
}

void iir_destroy(iir_filter* f)
{
    if (f == nullptr)
        return;
    mem_free(&f->hooks, f->sections);
    // The hooks live inside f, so they are copied out before f itself is freed.
    alloc_hooks hooks = f->hooks;
    mem_free(&hooks, f);
}

int32_t iir_process(iir_filter* f, float* samples, int32_t frames)
{
    if (f == nullptr || samples == nullptr)
        return DSP_ERR_NULL;
    // Zero frames succeeds before the sign test; only negative counts are rejected.
    if (frames == 0)
        return 0;
    if (frames < 0)
        return DSP_ERR_INVALID;
    // Sections run in series over the same buffer, in the order they were added.
    for (int32_t i = 0; i < f->count; ++i)
        section_process(f->sections[i], samples, frames);
    return 0;
}

int32_t iir_reset(iir_filter* f)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    // This clears the state only; coefficients and block vectors stay.
    for (int32_t i = 0; i < f->count; ++i) {
        f->sections[i].s1 = 0.0f;
        f->sections[i].s2 = 0.0f;
    }
    return 0;
}

int32_t iir_clear(iir_filter* f)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    // Drops the sections but keeps the array and its capacity for later additions.
    f->count = 0;
    return 0;
}

int32_t iir_get_sections(iir_filter* f, double* b, double* a, int32_t* count)
{
    if (f == nullptr || b == nullptr || a == nullptr || count == nullptr)
        return DSP_ERR_NULL;
    // On entry *count is the room in b and a, in doubles each; on success it is the number
    // written.
    if (*count < 0)
        return DSP_ERR_INVALID;
    // Widening to 64 bits keeps 3 * count from overflowing.
    if (*count < 3 * static_cast<int64_t>(f->count))
        return DSP_ERR_TOO_SMALL;
    for (int32_t i = 0; i < f->count; ++i) {
        const iir_section& s = f->sections[i];
        b[3 * i] = s.b0;
        b[3 * i + 1] = s.b1;
        b[3 * i + 2] = s.b2;
        // Every section has an implicit a0 of 1.
        a[3 * i] = 1.0;
        a[3 * i + 1] = s.a1;
        a[3 * i + 2] = s.a2;
    }
    *count = 3 * f->count;
    return 0;
}

int32_t iir_get_polynomial(iir_filter* f, double* num, double* den, int32_t* degree)
{
    if (f == nullptr || num == nullptr || den == nullptr || degree == nullptr)
        return DSP_ERR_NULL;
    // On entry *degree is the highest index num and den may take, so each needs capacity + 1
    // doubles. On success it holds the product's degree. On TOO_SMALL it holds the degree reached
    // before the section that did not fit, and num and den hold that partial product.
    int32_t capacity = *degree;
    if (capacity < 0)
        return DSP_ERR_INVALID;
    int32_t d = 0;
    num[0] = 1.0;
    den[0] = 1.0;
    for (int32_t i = 0; i < f->count; ++i) {
        const iir_section& s = f->sections[i];
        // `!= 0.0` is true for NaN, which then counts as a second-order term.
        int32_t grow = (s.b2 != 0.0 || s.a2 != 0.0) ? 2 : ((s.b1 != 0.0 || s.a1 != 0.0) ? 1 : 0);
        if (grow == 0) {
            // A pure-gain section scales only the numerator.
            for (int32_t j = 0; j <= d; ++j)
                num[j] *= s.b0;
            continue;
        }
        if (static_cast<int64_t>(d) + grow > capacity) {
            *degree = d;
            return DSP_ERR_TOO_SMALL;
        }
        // The new top coefficients are zeroed so the update reads zeros above the old degree.
        for (int32_t j = d + 1; j <= d + grow; ++j) {
            num[j] = 0.0;
            den[j] = 0.0;
        }
        d += grow;
        // Descending j keeps num[j-1] and num[j-2] at their old values while num[j] is rewritten,
        // which gives an in-place polynomial multiply. Starting from [1] and [1], one section
        // gives num = [b0, b1, b2] and den = [1, a1, a2].
        for (int32_t j = d; j >= 1; --j) {
            double nv = s.b0 * num[j] + s.b1 * num[j - 1];
            double dv = den[j] + s.a1 * den[j - 1];
            if (grow == 2 && j >= 2) {
                nv += s.b2 * num[j - 2];
                dv += s.a2 * den[j - 2];
            }
            num[j] = nv;
            den[j] = dv;
        }
        num[0] *= s.b0;
    }
    *degree = d;
    return 0;
}

int32_t iir_get_response(iir_filter* f, double omega, double* re, double* im)
{
    if (f == nullptr || re == nullptr || im == nullptr)
        return DSP_ERR_NULL;
    if (omega < -IIR_RESPONSE_OMEGA_LIMIT || omega > IIR_RESPONSE_OMEGA_LIMIT)
        return DSP_ERR_INVALID;
    // z^-1 = e^(+j omega): the magnitude is |H|, the phase has the opposite sign.
    double c1 = cos(omega), s1 = sin(omega);
    double c2 = cos(2.0 * omega), s2 = sin(2.0 * omega);
    // Sections multiply as complex numbers, each N/D computed as N conj(D) / |D|^2.
    double hr = 1.0, hi = 0.0;
    for (int32_t i = 0; i < f->count; ++i) {
        const iir_section& s = f->sections[i];
        double nr = s.b0 + s.b1 * c1 + s.b2 * c2;
        double ni = s.b1 * s1 + s.b2 * s2;
        double dr = 1.0 + s.a1 * c1 + s.a2 * c2;
        double di = s.a1 * s1 + s.a2 * s2;
        double mag = dr * dr + di * di;
        double qr = (nr * dr + ni * di) / mag;
        double qi = (ni * dr - nr * di) / mag;
        double tr = hr * qr - hi * qi;
        hi = hr * qi + hi * qr;
        hr = tr;
    }
    *re = hr;
    *im = hi;
    return 0;
}

int32_t butterworth(iir_filter* f, int32_t order, double omega, bool highpass)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    if (!order_valid(order) || !omega_valid(omega))
        return DSP_ERR_INVALID;
    // The prototype is scaled by t = tan(omega / 2) so the bilinear map puts the cutoff at omega.
    double t = tan(omega / 2.0);
    // Reserves one slot per conjugate pole pair, plus one for the real pole of an odd order.
    int32_t result = iir_reserve(f, f->count + (order + 1) / 2);
    if (result != 0)
        return result;
    for (int32_t i = 0; i < order / 2; ++i) {
        // Left-half-plane prototype poles at angles (N + 1 + 2i) pi / 2N; only i < N/2 are used,
        // one per conjugate pair.
        double theta = (order + 1 + 2 * i) * PI / (2.0 * order);
        double c = cos(theta), s = sin(theta);
        // The bilinear map z = (1 + t e^(j theta)) / (1 - t e^(j theta)) gives d = |1 - t e^(j
        // theta)|^2 and the pole re + j im. That pole sets a1 = -2 re and a2 = |pole|^2.
        double d = 1.0 - 2.0 * c * t + t * t;
        double re = (1.0 - t * t) / d;
        double im = 2.0 * s * t / d;
        double a2 = re * re + im * im;
        // g scales the (1, 2, 1) or (1, -2, 1) numerator to unit gain at DC or Nyquist, where the
        // gain is 4g / (1 -+ 2 re + a2). For order 2 and omega = pi/2: t = 1, re = 0, im ~ 0.414,
        // a2 ~ 0.172, g ~ 0.293, giving the section (0.293, 0.586, 0.293, 0, 0.172).
        double g = highpass ? (1.0 + 2.0 * re + a2) / 4.0 : (1.0 - 2.0 * re + a2) / 4.0;
        result = iir_add_section(f, g, highpass ? -2.0 * g : 2.0 * g, g, -2.0 * re, a2);
        if (result != 0)
            return result;
    }
    if (order % 2 == 1) {
        // The real pole sits at theta = pi; g = (1 -+ p) / 2 gives unit gain at DC or Nyquist for
        // the (1, +-1) numerator.
        double p = (1.0 - t) / (1.0 + t);
        double g = highpass ? (1.0 + p) / 2.0 : (1.0 - p) / 2.0;
        result = iir_add_section(f, g, highpass ? -g : g, 0.0, -p, 0.0);
    }
    return result;
}

int32_t iir_add_butterworth_lowpass(iir_filter* f, int32_t order, double omega)
{
    return butterworth(f, order, omega, false);
}

int32_t iir_add_butterworth_highpass(iir_filter* f, int32_t order, double omega)
{
    return butterworth(f, order, omega, true);
}

int32_t iir_add_linkwitz_riley_lowpass(iir_filter* f, int32_t order, double omega)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    if (!even_order_valid(order))
        return DSP_ERR_INVALID;
    // Cascades two identical half-order Butterworth designs. For odd order/2 the second
    // first-order section merges in iir_add_section, for example into the one the first call
    // added. For order 2, (g, g, 0, -p, 0) twice becomes (g^2, 2g^2, g^2, -2p, p^2).
    int32_t result = butterworth(f, order / 2, omega, false);
    if (result != 0)
        return result;
    return butterworth(f, order / 2, omega, false);
}

int32_t iir_add_linkwitz_riley_highpass(iir_filter* f, int32_t order, double omega)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    if (!even_order_valid(order))
        return DSP_ERR_INVALID;
    int32_t result = butterworth(f, order / 2, omega, true);
    if (result == 0)
        result = butterworth(f, order / 2, omega, true);
    if (result != 0)
        return result;
    if ((order / 2) % 2 == 1) {
        // Inverted polarity so the pair sums with the low-pass to an all-pass
        // instead of cancelling at the crossover.
        iir_section& s = f->sections[f->count - 1];
        s.b0 = -s.b0;
        s.b1 = -s.b1;
        s.b2 = -s.b2;
        // Processing reads the block vectors, not b0..b2, so the negated numerator needs them
        // re-derived; negating one section flips the whole cascade.
        derive_block(s);
    }
    return 0;
}

int32_t iir_add_allpass(iir_filter* f, int32_t order, double omega)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    if (!even_order_valid(order) || !omega_valid(omega))
        return DSP_ERR_INVALID;
    // Uses the poles of an order/2 Butterworth design. Each section puts its denominator in
    // reverse as the numerator, (a2, a1, 1) over (1, a1, a2), which keeps |H| = 1. Order 4 gives
    // one section at theta = 3pi/4; order 6 adds a first-order section.
    int32_t m = order / 2;
    double t = tan(omega / 2.0);
    int32_t result = iir_reserve(f, f->count + (m + 1) / 2);
    if (result != 0)
        return result;
    for (int32_t i = 0; i < order / 4; ++i) {
        double theta = (m + 1 + 2 * i) * PI / order;
        double c = cos(theta), s = sin(theta);
        double d = 1.0 - 2.0 * c * t + t * t;
        double re = (1.0 - t * t) / d;
        double im = 2.0 * s * t / d;
        double mag = re * re + im * im;
        result = iir_add_section(f, mag, -2.0 * re, 1.0, -2.0 * re, mag);
        if (result != 0)
            return result;
    }
    if (m % 2 == 1) {
        // The first-order all-pass is (a + z^-1) / (1 + a z^-1), with a the negated real
        // Butterworth pole.
        double a = -(1.0 - t) / (t + 1.0);
        result = iir_add_section(f, a, 1.0, 0.0, a, 0.0);
    }
    return result;
}

}  // namespace

int32_t iir_process_pair(iir_filter* a, float* xa, iir_filter* b, float* xb, int32_t frames)
{
    if (a == nullptr || xa == nullptr || b == nullptr || xb == nullptr)
        return DSP_ERR_NULL;
    if (frames == 0)
        return 0;
    if (frames < 0)
        return DSP_ERR_INVALID;
    // Sections pair by index, and the longer cascade's extra sections then run alone. Each buffer
    // still passes through its own sections in order.
    int32_t both = a->count < b->count ? a->count : b->count;
    for (int32_t i = 0; i < both; ++i)
        section_process_pair(a->sections[i], xa, b->sections[i], xb, frames);
    for (int32_t i = both; i < a->count; ++i)
        section_process(a->sections[i], xa, frames);
    for (int32_t i = both; i < b->count; ++i)
        section_process(b->sections[i], xb, frames);
    return 0;
}

int32_t iir_reserve(iir_filter* f, int32_t n)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    // Grows to exactly n: existing sections are copied into the new array and the old array is
    // freed.
    if (f->capacity >= n)
        return 0;
    // Computes the size in 64 bits so a large n cannot wrap the multiplication.
    uint64_t bytes = sizeof(iir_section) * static_cast<uint64_t>(n);
    iir_section* array = static_cast<iir_section*>(mem_alloc(&f->hooks, bytes));
    if (array == nullptr)
        return DSP_ERR_ALLOC;
    // Slots beyond count start zeroed, both coefficients and state.
    std::memset(array, 0, static_cast<size_t>(bytes));
    if (f->count > 0)
        std::memcpy(array, f->sections, sizeof(iir_section) * static_cast<size_t>(f->count));
    mem_free(&f->hooks, f->sections);
    f->sections = array;
    f->capacity = n;
    return 0;
}

int32_t iir_add_section(iir_filter* f, double b0, double b1, double b2, double a1, double a2)
{
    if (f == nullptr)
        return DSP_ERR_NULL;
    // A first-order section is multiplied into the first existing first-order section rather than
    // taking a slot. Numerators and denominators multiply as degree-one polynomials. For example,
    // denominators a1 = 0.5 and a1 = -0.2 give a1 = 0.3 and a2 = -0.1.
    if (b2 == 0.0 && a2 == 0.0) {
        for (int32_t i = 0; i < f->count; ++i) {
            iir_section& s = f->sections[i];
            if (s.b2 == 0.0 && s.a2 == 0.0) {
                double nb0 = s.b0 * b0;
                double nb1 = s.b0 * b1 + s.b1 * b0;
                double nb2 = s.b1 * b1;
                double na1 = s.a1 + a1;
                double na2 = s.a1 * a1;
                s.b0 = nb0;
                s.b1 = nb1;
                s.b2 = nb2;
                s.a1 = na1;
                s.a2 = na2;
                derive_block(s);
                return 0;
            }
        }
    }
    if (iir_reserve(f, f->count + 1) != 0)
        return DSP_ERR_ALLOC;
    iir_section& s = f->sections[f->count];
    s.b0 = b0;
    s.b1 = b1;
    s.b2 = b2;
    s.a1 = a1;
    s.a2 = a2;
    derive_block(s);
    f->count += 1;
    return 0;
}

iir_filter* iir_create(const alloc_hooks* hooks)
{
    // Null hooks become a zeroed copy, and f stores its hooks by value.
    alloc_hooks copy = {};
    if (hooks != nullptr)
        copy = *hooks;
    iir_filter* f = static_cast<iir_filter*>(mem_alloc(&copy, sizeof(iir_filter)));
    if (f == nullptr)
        return nullptr;
    // Zeroing leaves count and capacity at 0 until the first reserve.
    std::memset(f, 0, sizeof(iir_filter));
    f->ops.destroy = iir_destroy;
    f->ops.process = iir_process;
    f->ops.reset = iir_reset;
    f->ops.clear = iir_clear;
    f->ops.get_polynomial = iir_get_polynomial;
    f->ops.get_sections = iir_get_sections;
    f->ops.get_response = iir_get_response;
    f->ops.add_butterworth_lowpass = iir_add_butterworth_lowpass;
    f->ops.add_butterworth_highpass = iir_add_butterworth_highpass;
    f->ops.add_linkwitz_riley_lowpass = iir_add_linkwitz_riley_lowpass;
    f->ops.add_linkwitz_riley_highpass = iir_add_linkwitz_riley_highpass;
    f->ops.add_allpass = iir_add_allpass;
    f->hooks = copy;
    return f;
}
