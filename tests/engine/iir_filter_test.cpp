// IIR filter: exact designs, responses, block processing against a double
// reference, exports and argument errors.
#include "iir_internal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>

namespace {

const double PI = 3.14159265358979323846;

// Each test gets a filter with default hooks (nullptr), and the destructor releases it. response()
// wraps get_response and also checks its status.
struct filter_fixture : ::testing::Test {
    iir_filter* f = iir_create(nullptr);
    ~filter_fixture() override { f->ops.destroy(f); }

    std::complex<double> response(double omega)
    {
        double re = 0, im = 0;
        EXPECT_EQ(f->ops.get_response(f, omega, &re, &im), 0);
        return {re, im};
    }
};

// Sections hold b0, b1, b2, a1 and a2, with a0 taken as 1. Coefficients are compared within 1e-12.
void expect_section(const iir_section& s, double b0, double b1, double b2, double a1, double a2)
{
    EXPECT_NEAR(s.b0, b0, 1e-12);
    EXPECT_NEAR(s.b1, b1, 1e-12);
    EXPECT_NEAR(s.b2, b2, 1e-12);
    EXPECT_NEAR(s.a1, a1, 1e-12);
    EXPECT_NEAR(s.a2, a2, 1e-12);
}

TEST_F(filter_fixture, LinkwitzRileyOrderTwoIsOneExactSection)
{
    const double w = 0.3;
    // t is the bilinear prewarp tan(w/2). A first-order Butterworth low-pass is g(1 + z⁻¹) / (1 -
    // p z⁻¹), and the high-pass is h(1 - z⁻¹) / (1 - p z⁻¹).
    const double t = std::tan(w / 2), p = (1 - t) / (1 + t), g = t / (1 + t), h = 1 / (1 + t);
    ASSERT_EQ(f->ops.add_linkwitz_riley_lowpass(f, 2, w), 0);
    ASSERT_EQ(f->count, 1);
    // LR2 is the first-order low-pass squared: numerator g²(1, 2, 1) and denominator (1, -2p, p²).
    expect_section(f->sections[0], g * g, 2 * g * g, g * g, -2 * p, p * p);

    iir_filter* hp = iir_create(nullptr);
    ASSERT_EQ(hp->ops.add_linkwitz_riley_highpass(hp, 2, w), 0);
    ASSERT_EQ(hp->count, 1);
    // The high-pass square comes out with its sign flipped, -h²(1, -2, 1), and that inversion is
    // what lets the LR2 pair add up to an all-pass.
    expect_section(hp->sections[0], -h * h, 2 * h * h, -h * h, -2 * p, p * p);
    hp->ops.destroy(hp);
}

TEST_F(filter_fixture, FirstOrderSectionsMerge)
{
    const double w1 = 0.2, w2 = 1.1;
    // The first-order all-pass is (a + z⁻¹) / (1 + a z⁻¹) with a = (t - 1) / (t + 1). An order-2
    // all-pass here is one such first-order section.
    const double t = std::tan(w1 / 2), a = (t - 1) / (t + 1);
    ASSERT_EQ(f->ops.add_allpass(f, 2, w1), 0);
    ASSERT_EQ(f->count, 1);
    expect_section(f->sections[0], a, 1, 0, a, 0);
    // A second first-order all-pass merges into the existing first-order section, turning it into
    // a biquad (a2 ≠ 0) while count stays 1.
    ASSERT_EQ(f->ops.add_allpass(f, 2, w2), 0);
    EXPECT_EQ(f->count, 1);
    EXPECT_NE(f->sections[0].a2, 0.0);

    iir_filter* g = iir_create(nullptr);
    // Three first-order low-passes give two sections: the first two merge into a biquad, and the
    // third stays first order.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(g->ops.add_butterworth_lowpass(g, 1, 0.5), 0);
    EXPECT_EQ(g->count, 2);
    EXPECT_NE(g->sections[0].a2, 0.0);
    EXPECT_EQ(g->sections[1].a2, 0.0);
    g->ops.destroy(g);
}

// The bilinear Butterworth magnitude is 1 / (1 + (tan(w/2) / tan(wc/2))^(2N))
// for the low-pass and the same with the ratio inverted for the high-pass.
TEST(IirDesign, ButterworthMagnitudeMatchesClosedForm)
{
    struct design {
        int order;
        double wc;
        bool highpass;
    };
    const design cases[] = {{1, 0.1, false}, {2, 0.1, false}, {3, 0.7, false}, {4, 1.5, false},
                            {5, 2.8, false}, {1, 0.1, true},  {2, 0.4, true},  {3, 1.0, true},
                            {6, 0.05, true}, {7, 3.0, false}};
    for (const design& d : cases) {
        iir_filter* f = iir_create(nullptr);
        auto add = d.highpass ? f->ops.add_butterworth_highpass : f->ops.add_butterworth_lowpass;
        ASSERT_EQ(add(f, d.order, d.wc), 0);
        // Order N gives (N + 1) / 2 sections, for example order 5 → 3 and order 7 → 4.
        EXPECT_EQ(f->count, (d.order + 1) / 2);
        for (double w : {0.001, 0.05, d.wc * 0.5, d.wc, d.wc * 1.7, 2.0, 3.1}) {
            // Test frequencies at or above π are skipped; for example, wc * 1.7 for wc = 2.8 is
            // about 4.76.
            if (w >= PI)
                continue;
            double ratio = std::tan(w / 2) / std::tan(d.wc / 2);
            if (d.highpass)
                ratio = 1 / ratio;
            // The square root of the closed form is the magnitude, compared against |H| from
            // get_response.
            double expected = 1 / std::sqrt(1 + std::pow(ratio, 2 * d.order));
            double re, im;
            ASSERT_EQ(f->ops.get_response(f, w, &re, &im), 0);
            EXPECT_NEAR(std::hypot(re, im), expected, 1e-9)
                << "order " << d.order << " wc " << d.wc << (d.highpass ? " HP" : " LP") << " at w " << w;
        }
        f->ops.destroy(f);
    }
}

// A Linkwitz-Riley pair sums to the all-pass of the same order (complex,
// not just in magnitude), for orders 2, 4 and 6.
TEST(IirDesign, LinkwitzRileyPairSumsToItsAllpass)
{
    for (int order : {2, 4, 6}) {
        for (double wc : {0.01, 0.3, 2.5}) {
            iir_filter* lp = iir_create(nullptr);
            iir_filter* hp = iir_create(nullptr);
            iir_filter* ap = iir_create(nullptr);
            ASSERT_EQ(lp->ops.add_linkwitz_riley_lowpass(lp, order, wc), 0);
            ASSERT_EQ(hp->ops.add_linkwitz_riley_highpass(hp, order, wc), 0);
            ASSERT_EQ(ap->ops.add_allpass(ap, order, wc), 0);
            for (double w : {0.001, wc / 3, wc, wc * 2, 3.0}) {
                double lr, li, hr, hi, ar, ai;
                lp->ops.get_response(lp, w, &lr, &li);
                hp->ops.get_response(hp, w, &hr, &hi);
                ap->ops.get_response(ap, w, &ar, &ai);
                // The all-pass has unit magnitude at every test frequency.
                EXPECT_NEAR(std::hypot(ar, ai), 1.0, 1e-9) << "order " << order;
                EXPECT_NEAR(lr + hr, ar, 1e-9) << "order " << order << " wc " << wc << " w " << w;
                EXPECT_NEAR(li + hi, ai, 1e-9) << "order " << order << " wc " << wc << " w " << w;
            }
            // -6 dB each at the crossover.
            double lr, li;
            lp->ops.get_response(lp, wc, &lr, &li);
            // At the crossover the low-pass is half amplitude. db comes from test_support.
            EXPECT_NEAR(db(std::hypot(lr, li)), db(0.5), 1e-6);
            lp->ops.destroy(lp);
            hp->ops.destroy(hp);
            ap->ops.destroy(ap);
        }
    }
}

// Double-precision transposed direct form II reference.
std::vector<double> reference(const iir_filter* f, const std::vector<float>& in)
{
    std::vector<double> x(in.begin(), in.end());
    for (int32_t i = 0; i < f->count; ++i) {
        const iir_section& s = f->sections[i];
        double s1 = 0, s2 = 0;
        for (double& v : x) {
            double y = s.b0 * v + s1;
            s1 = s.b1 * v + s2 - s.a1 * y;
            s2 = s.b2 * v - s.a2 * y;
            v = y;
        }
    }
    return x;
}

// Blocks of six, the scalar tail and their mix agree with the recursion
// for lengths that exercise each path, also when cut into several calls.
TEST(IirProcess, MatchesDoubleReferenceForEveryCut)
{
    struct cut {
        int length;
        int piece;
    };
    // Lengths 1 and 5 are below six, 6 is exactly one block and 7 is a block plus a tail. A piece
    // of 7 or 1 cuts 100 samples into many calls, so the state must carry across calls. 257 with
    // 64 ends in a one-sample call.
    const cut cases[] = {{1, 1}, {5, 5}, {6, 6}, {7, 7}, {64, 64}, {100, 100}, {100, 7}, {100, 1}, {257, 64}};
    for (const cut& c : cases) {
        iir_filter* f = iir_create(nullptr);
        ASSERT_EQ(f->ops.add_butterworth_lowpass(f, 3, 0.4), 0);
        ASSERT_EQ(f->ops.add_allpass(f, 4, 1.3), 0);
        std::vector<float> in(static_cast<size_t>(c.length));
        for (int k = 0; k < c.length; ++k)
            in[static_cast<size_t>(k)] = static_cast<float>(std::sin(0.37 * k) + 0.5 * std::cos(2.1 * k) + (k == 0));
        std::vector<double> want = reference(f, in);
        std::vector<float> got = in;
        for (int at = 0; at < c.length; at += c.piece)
            ASSERT_EQ(f->ops.process(f, got.data() + at, std::min(c.piece, c.length - at)), 0);
        for (int k = 0; k < c.length; ++k)
            ASSERT_NEAR(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)], 2e-5)
                << "length " << c.length << " piece " << c.piece << " sample " << k;
        f->ops.destroy(f);
    }
}

// The splitter runs a stage's two filters interleaved; that must give
// bit-for-bit what two separate process calls give, also when the filters
// hold different numbers of sections.
TEST(IirProcess, PairedRunEqualsSeparateRuns)
{
    for (int32_t frames : {1, 5, 6, 7, 64, 100}) {
        iir_filter* a = iir_create(nullptr);
        iir_filter* b = iir_create(nullptr);
        iir_filter* a2 = iir_create(nullptr);
        iir_filter* b2 = iir_create(nullptr);
        // a and a2 share one design, and b and b2 share another (a fifth-order Butterworth of
        // three sections), so each paired filter has a separate-run twin.
        for (iir_filter* f : {a, a2}) {
            f->ops.add_linkwitz_riley_lowpass(f, 2, 0.2);
            f->ops.add_allpass(f, 2, 1.1);
        }
        for (iir_filter* f : {b, b2})
            f->ops.add_butterworth_highpass(f, 5, 0.6);
        std::vector<float> xa = sine(frames, 0.3), xb = sine(frames, 1.7);
        std::vector<float> ya = xa, yb = xb;
        // Three rounds check that the state carried between calls also matches. Comparing whole
        // vectors with EXPECT_EQ demands exact float equality.
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(iir_process_pair(a, xa.data(), b, xb.data(), frames), 0);
            a2->ops.process(a2, ya.data(), frames);
            b2->ops.process(b2, yb.data(), frames);
            EXPECT_EQ(xa, ya) << frames;
            EXPECT_EQ(xb, yb) << frames;
        }
        for (iir_filter* f : {a, b, a2, b2})
            f->ops.destroy(f);
    }
}

TEST_F(filter_fixture, ClearAndRedesignKeepsTheState)
{
    // f and g get the same design and see the same input, so their states are identical before f
    // is cleared.
    ASSERT_EQ(f->ops.add_linkwitz_riley_lowpass(f, 4, 0.2), 0);
    iir_filter* g = iir_create(nullptr);
    ASSERT_EQ(g->ops.add_linkwitz_riley_lowpass(g, 4, 0.2), 0);
    std::vector<float> a = sine(64, 0.1), b = a;
    f->ops.process(f, a.data(), 64);
    g->ops.process(g, b.data(), 64);
    // Redesigning the same filter in place continues where it was.
    f->ops.clear(f);
    ASSERT_EQ(f->ops.add_linkwitz_riley_lowpass(f, 4, 0.2), 0);
    std::vector<float> c = sine(64, 0.1), d = c;
    f->ops.process(f, c.data(), 64);
    g->ops.process(g, d.data(), 64);
    // Matching g sample for sample shows that clear removed only the sections and kept the filter
    // state.
    for (size_t k = 0; k < c.size(); ++k)
        EXPECT_EQ(c[k], d[k]);
    // Reset zeroes the states: the output of silence is silence.
    f->ops.reset(f);
    std::vector<float> z(32, 0.0f);
    f->ops.process(f, z.data(), 32);
    // After reset, silence in must give exactly zero out.
    EXPECT_EQ(peak(z), 0.0);
    g->ops.destroy(g);
}

TEST_F(filter_fixture, SectionsExport)
{
    ASSERT_EQ(f->ops.add_butterworth_lowpass(f, 3, 0.5), 0);
    // Order 3 is one biquad plus one first-order section. The export needs three b and three a
    // values per section, so 6 values in all.
    ASSERT_EQ(f->count, 2);
    double b[6], a[6];
    std::fill(b, b + 6, 99.0);
    int32_t count = 5;
    // If the count given is too small, the call fails without touching the buffers or the count:
    // b[0] keeps its 99.
    EXPECT_EQ(f->ops.get_sections(f, b, a, &count), DSP_ERR_TOO_SMALL);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(b[0], 99.0);
    count = -1;
    EXPECT_EQ(f->ops.get_sections(f, b, a, &count), DSP_ERR_INVALID);
    count = 6;
    ASSERT_EQ(f->ops.get_sections(f, b, a, &count), 0);
    EXPECT_EQ(count, 6);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b[3 * i], f->sections[i].b0);
        // a[3i] holds the implicit leading 1 of each denominator.
        EXPECT_EQ(a[3 * i], 1.0);
        EXPECT_EQ(a[3 * i + 2], f->sections[i].a2);
    }
}

// The expanded polynomial evaluates to the same response as the sections.
TEST_F(filter_fixture, PolynomialMatchesResponse)
{
    double num[16], den[16];
    int32_t degree = 15;
    // degree carries the buffers' capacity in and the actual degree out. An empty filter is degree
    // 0 with num = den = 1.
    ASSERT_EQ(f->ops.get_polynomial(f, num, den, &degree), 0);
    EXPECT_EQ(degree, 0);
    EXPECT_EQ(num[0], 1.0);
    EXPECT_EQ(den[0], 1.0);

    // HP3 is a biquad plus a first-order section; the order-2 all-pass merges into the first-order
    // one, and the pure-gain section adds no degree, so the total is 2 + 2 = 4.
    ASSERT_EQ(f->ops.add_butterworth_highpass(f, 3, 0.9), 0);
    ASSERT_EQ(f->ops.add_allpass(f, 2, 0.3), 0);  // merges into the first-order section
    ASSERT_EQ(iir_add_section(f, 0.5, 0, 0, 0, 0), 0);  // pure gain
    degree = 15;
    ASSERT_EQ(f->ops.get_polynomial(f, num, den, &degree), 0);
    EXPECT_EQ(degree, 4);
    for (double w : {0.0, 0.4, 0.9, 2.2}) {
        std::complex<double> z1 = std::polar(1.0, w), n = 0, d = 0, zk = 1;
        // Both polynomials are evaluated by accumulating powers of the unit-circle point at angle
        // w, and their ratio must equal the section response.
        for (int j = 0; j <= degree; ++j, zk *= z1) {
            n += num[j] * zk;
            d += den[j] * zk;
        }
        std::complex<double> h = response(w);
        EXPECT_NEAR((n / d).real(), h.real(), 1e-9) << w;
        EXPECT_NEAR((n / d).imag(), h.imag(), 1e-9) << w;
    }
    // A capacity of 3 is below the needed 4, so the call gives DSP_ERR_TOO_SMALL; a negative
    // capacity gives DSP_ERR_INVALID.
    degree = 3;
    EXPECT_EQ(f->ops.get_polynomial(f, num, den, &degree), DSP_ERR_TOO_SMALL);
    degree = -1;
    EXPECT_EQ(f->ops.get_polynomial(f, num, den, &degree), DSP_ERR_INVALID);
}

TEST_F(filter_fixture, ArgumentErrors)
{
    float x[4] = {};
    double re, im, v[4];
    int32_t n = 4;
    struct call {
        const char* what;
        int32_t got;
        int32_t want;
    };
    // Every call runs as the array is initialised, left to right. None of the designs is accepted,
    // so the count stays 0. A frequency of -10 is accepted while 10.5 is refused.
    const call calls[] = {
        {"process null filter", f->ops.process(nullptr, x, 4), DSP_ERR_NULL},
        {"process null samples", f->ops.process(f, nullptr, 4), DSP_ERR_NULL},
        {"process negative", f->ops.process(f, x, -1), DSP_ERR_INVALID},
        {"process zero", f->ops.process(f, x, 0), 0},
        {"reset null", f->ops.reset(nullptr), DSP_ERR_NULL},
        {"clear null", f->ops.clear(nullptr), DSP_ERR_NULL},
        {"sections null count", f->ops.get_sections(f, v, v, nullptr), DSP_ERR_NULL},
        {"polynomial null den", f->ops.get_polynomial(f, v, nullptr, &n), DSP_ERR_NULL},
        {"response null im", f->ops.get_response(f, 0.1, &re, nullptr), DSP_ERR_NULL},
        {"response above 10", f->ops.get_response(f, 10.5, &re, &im), DSP_ERR_INVALID},
        {"response -10", f->ops.get_response(f, -10.0, &re, &im), 0},
        {"butterworth null", f->ops.add_butterworth_lowpass(nullptr, 2, 0.1), DSP_ERR_NULL},
        {"butterworth order 0", f->ops.add_butterworth_lowpass(f, 0, 0.1), DSP_ERR_INVALID},
        {"butterworth order -1", f->ops.add_butterworth_highpass(f, -1, 0.1), DSP_ERR_INVALID},
        {"omega below", f->ops.add_butterworth_lowpass(f, 2, IIR_OMEGA_MIN * 0.999), DSP_ERR_INVALID},
        {"omega above", f->ops.add_butterworth_lowpass(f, 2, 3.1415926), DSP_ERR_INVALID},
        {"omega NaN", f->ops.add_butterworth_lowpass(f, 2, std::nan("")), DSP_ERR_INVALID},
        {"LR odd", f->ops.add_linkwitz_riley_lowpass(f, 3, 0.1), DSP_ERR_INVALID},
        {"LR HP odd", f->ops.add_linkwitz_riley_highpass(f, 1, 0.1), DSP_ERR_INVALID},
        {"LR zero", f->ops.add_linkwitz_riley_lowpass(f, 0, 0.1), DSP_ERR_INVALID},
        {"allpass odd", f->ops.add_allpass(f, 3, 0.1), DSP_ERR_INVALID},
        {"allpass omega", f->ops.add_allpass(f, 2, 4.0), DSP_ERR_INVALID},
    };
    for (const call& c : calls)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(f->count, 0) << "rejected designs add nothing";
    // Both ends of the omega range, IIR_OMEGA_MIN and IIR_OMEGA_MAX, are accepted.
    EXPECT_EQ(f->ops.add_butterworth_lowpass(f, 1, IIR_OMEGA_MIN), 0);
    EXPECT_EQ(f->ops.add_butterworth_lowpass(f, 1, IIR_OMEGA_MAX), 0);
    // Destroying null is called only to check that it returns.
    f->ops.destroy(nullptr);
}

// Every designer takes orders up to IIR_MAX_ORDER. Orders above, up to
// INT32_MAX where (order + 1) / 2 overflows, are refused before anything is
// reserved or added.
TEST(IirDesign, OrdersAboveTheLimitAreRefused)
{
    struct designer {
        const char* name;
        int32_t (*add)(iir_filter*, int32_t, double);
        int32_t sections_at_limit;
    };
    iir_filter* probe = iir_create(nullptr);
    // The entries are plain function pointers taken from a probe filter, so they are used after
    // the probe is destroyed.
    const designer designers[] = {
        {"butterworth low-pass", probe->ops.add_butterworth_lowpass, IIR_MAX_ORDER / 2},
        {"butterworth high-pass", probe->ops.add_butterworth_highpass, IIR_MAX_ORDER / 2},
        {"linkwitz-riley low-pass", probe->ops.add_linkwitz_riley_lowpass, IIR_MAX_ORDER / 2},
        {"linkwitz-riley high-pass", probe->ops.add_linkwitz_riley_highpass, IIR_MAX_ORDER / 2},
        {"all-pass", probe->ops.add_allpass, IIR_MAX_ORDER / 4},
    };
    probe->ops.destroy(probe);
    for (const designer& d : designers) {
        // IIR_MAX_ORDER + 2 is the next even order above the limit, so the odd-order rejections of
        // Linkwitz-Riley and all-pass cannot mask the limit check. INT32_MIN covers a negative
        // order.
        for (int32_t order : {IIR_MAX_ORDER + 2, INT32_MAX - 1, INT32_MAX, INT32_MIN}) {
            iir_filter* f = iir_create(nullptr);
            ASSERT_EQ(d.add(f, order, 0.3), DSP_ERR_INVALID) << d.name << " order " << order;
            EXPECT_EQ(f->count, 0) << d.name;
            EXPECT_EQ(f->capacity, 0) << d.name << ": nothing reserved";
            f->ops.destroy(f);
        }
        iir_filter* f = iir_create(nullptr);
        EXPECT_EQ(d.add(f, IIR_MAX_ORDER, 0.3), 0) << d.name;
        // At the limit, Butterworth and Linkwitz-Riley give IIR_MAX_ORDER / 2 sections, and
        // all-pass gives IIR_MAX_ORDER / 4 because its first-order pieces merge in pairs.
        EXPECT_EQ(f->count, d.sections_at_limit) << d.name;
        f->ops.destroy(f);
    }
}

// Every allocation of a design fails once in turn: the error comes back,
// nothing leaks and the filter stays usable.
TEST(IirAllocation, FailureAtEveryAllocation)
{
    for (int64_t k = 1; k <= 4; ++k) {
        counting_allocator counter;
        counter.fail_at = k;
        alloc_hooks hooks = counter.hooks();
        iir_filter* f = iir_create(&hooks);
        // If the failing allocation is the filter's own, create returns null and nothing may be
        // left live.
        if (f == nullptr) {
            EXPECT_TRUE(counter.live.empty());
            continue;
        }
        int32_t r1 = f->ops.add_butterworth_lowpass(f, 4, 0.3);
        int32_t r2 = f->ops.add_allpass(f, 8, 0.7);
        EXPECT_TRUE(r1 == 0 || r1 == DSP_ERR_ALLOC);
        EXPECT_TRUE(r2 == 0 || r2 == DSP_ERR_ALLOC);
        // If both designs succeeded, the k-th allocation was never reached, so calls must be below
        // k.
        EXPECT_TRUE(r1 != 0 || r2 != 0 || counter.calls < k) << k;
        std::vector<float> x = sine(20, 0.2);
        // Whatever sections survive the failed designs, processing must still succeed.
        EXPECT_EQ(f->ops.process(f, x.data(), 20), 0);
        f->ops.destroy(f);
        EXPECT_TRUE(counter.live.empty()) << "leak with failure at " << k;
    }
}

TEST(IirAllocation, HooksWithOnlyAllocUseFree)
{
    // allocs is static so the lambda can use it without a capture, since only a captureless lambda
    // converts to a function pointer.
    static int allocs = 0;
    // Only the alloc hook is set. Its blocks come from std::malloc, so releasing them with free
    // matches.
    alloc_hooks hooks = {[](void*, uint64_t size) -> void* { ++allocs; return std::malloc(size); }, nullptr, nullptr};
    iir_filter* f = iir_create(&hooks);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ops.add_butterworth_lowpass(f, 2, 0.3), 0);
    f->ops.destroy(f);
    // Creating the filter and designing it make exactly two allocations through the hook.
    EXPECT_EQ(allocs, 2);
}

}  // namespace
