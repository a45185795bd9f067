// Crossover splitter: band levels against the closed-form Linkwitz-Riley
// magnitudes, flat sums, the tree's exports and its state handling.
#include "test_support.h"

#include <gtest/gtest.h>

#include <complex>

namespace {

const double PI = 3.14159265358979323846;

crossover_params make_params(int32_t bands, int32_t block, std::initializer_list<float> omegas)
{
    crossover_params p = {};
    p.num_bands = bands;
    p.block_size = block;
    int i = 0;
    for (float w : omegas)
        p.omega[i++] = w;
    return p;
}

struct splitter_fixture : ::testing::Test {
    crossover* x = crossover_create(nullptr);
    ~splitter_fixture() override { x->ops.destroy(x); }

    // Complex response of band k from its exported polynomial.
    std::complex<double> band_response(int32_t band, double w)
    {
        double num[64], den[64];
        int32_t degree = 63;
        EXPECT_EQ(x->ops.get_band_polynomial(x, band, num, den, &degree), 0);
        std::complex<double> z1 = std::polar(1.0, w), n = 0, d = 0, zk = 1;
        for (int j = 0; j <= degree; ++j, zk *= z1) {
            n += num[j] * zk;
            d += den[j] * zk;
        }
        return n / d;
    }
};

// Magnitude of a second-order Linkwitz-Riley half at w for crossover wc.
double lr_low(double w, double wc)
{
    double r2 = std::pow(std::tan(w / 2) / std::tan(wc / 2), 2);
    return 1 / (1 + r2);
}
double lr_high(double w, double wc)
{
    double r2 = std::pow(std::tan(w / 2) / std::tan(wc / 2), 2);
    return r2 / (1 + r2);
}

// Steady-state sine amplitude of every band of a 4-band split at the
// engine's default crossovers (100, 1000, 5000 Hz at 48 kHz), measured by
// processing, against the product of the closed-form magnitudes on each
// band's path (the all-passes leave the magnitude alone).
TEST_F(splitter_fixture, FourBandLevelsMatchClosedForm)
{
    const double rate = 48000;
    const float w0 = static_cast<float>(2 * PI * 100 / rate), w1 = static_cast<float>(2 * PI * 1000 / rate),
                w2 = static_cast<float>(2 * PI * 5000 / rate);
    crossover_params p = make_params(4, 64, {w0, w1, w2});
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    for (double hz : {30.0, 100.0, 300.0, 1000.0, 2500.0, 5000.0, 12000.0}) {
        double w = 2 * PI * hz / rate;
        double expected[4] = {
            lr_low(w, w1) * lr_low(w, w0),
            lr_low(w, w1) * lr_high(w, w0),
            lr_high(w, w1) * lr_low(w, w2),
            lr_high(w, w1) * lr_high(w, w2),
        };
        x->ops.reset(x);
        const int total = 48000;
        std::vector<float> in = sine(total, w);
        std::vector<std::vector<float>> out(4, std::vector<float>(total));
        for (int at = 0; at < total; at += 64) {
            float** bands = nullptr;
            ASSERT_EQ(x->ops.process(x, in.data() + at, 64, &bands), 0);
            for (int b = 0; b < 4; ++b)
                std::copy(bands[b], bands[b] + 64, out[static_cast<size_t>(b)].begin() + at);
        }
        for (int b = 0; b < 4; ++b) {
            double got = sine_amplitude(out[static_cast<size_t>(b)], total / 2);
            // Far down the slopes single precision reaches its noise floor.
            if (db(expected[b]) < -80)
                EXPECT_LT(db(got), -75) << "band " << b << " at " << hz << " Hz";
            else
                EXPECT_NEAR(db(got), db(expected[b]), 0.1) << "band " << b << " at " << hz << " Hz";
        }
        // The bands sum back to the input's magnitude.
        std::vector<float> sum(total, 0.0f);
        for (int b = 0; b < 4; ++b)
            for (int k = 0; k < total; ++k)
                sum[static_cast<size_t>(k)] += out[static_cast<size_t>(b)][static_cast<size_t>(k)];
        EXPECT_NEAR(db(sine_amplitude(sum, total / 2)), 0.0, 0.01) << hz << " Hz";
    }
}

// For every band count up to nine and scattered crossovers (not ordered),
// the bands' exported responses sum to magnitude one.
TEST_F(splitter_fixture, BandsSumFlatForEveryBandCount)
{
    const float omegas[8] = {0.9f, 0.02f, 2.0f, 0.3f, 0.0005f, 1.4f, 0.1f, 2.9f};
    for (int32_t bands = 1; bands <= 9; ++bands) {
        crossover_params p = make_params(bands, 32, {});
        for (int i = 0; i < 8; ++i)
            p.omega[i] = omegas[i];
        ASSERT_EQ(x->ops.set_params(x, &p), 0) << bands;
        for (double w : {0.0001, 0.01, 0.1, 0.5, 1.0, 2.0, 3.0}) {
            std::complex<double> sum = 0;
            for (int32_t b = 0; b < bands; ++b)
                sum += band_response(b, w);
            EXPECT_NEAR(std::abs(sum), 1.0, 1e-5) << bands << " bands at w " << w;
        }
    }
}

TEST_F(splitter_fixture, TwoBandsArePolarityInvertedPair)
{
    const float w = 0.25f;
    crossover_params p = make_params(2, 32, {w});
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    iir_filter* ap = iir_create(nullptr);
    ASSERT_EQ(ap->ops.add_allpass(ap, 2, static_cast<double>(w)), 0);
    for (double f : {0.01, 0.25, 1.0}) {
        double re, im;
        ap->ops.get_response(ap, f, &re, &im);
        std::complex<double> sum = band_response(0, f) + band_response(1, f);
        EXPECT_NEAR(sum.real(), re, 1e-9);
        EXPECT_NEAR(sum.imag(), im, 1e-9);
    }
    ap->ops.destroy(ap);
}

TEST_F(splitter_fixture, OneBandCopiesTheInput)
{
    std::vector<float> in = sine(32, 0.7);
    float** bands = nullptr;
    ASSERT_EQ(x->ops.process(x, in.data(), 32, &bands), 0);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(bands[0][k], in[static_cast<size_t>(k)]);
}

// Entries per band: every filter on a band's path holds one Linkwitz-Riley
// section, plus one all-pass section where another stage's phase joins it.
// Three bands: bands 0 and 1 pass the root's low-pass (with the all-pass of
// crossover 1), bands 1 and 2 pass two stages. Exactly the entries needed is
// enough room, one less is not.
TEST_F(splitter_fixture, CoefficientCountsFollowTheTree)
{
    struct shape {
        int32_t bands;
        int32_t entries;
    };
    double b[16], a[16];
    for (shape s : {shape{1, 0}, shape{2, 3}, shape{3, 6}, shape{4, 9}}) {
        crossover_params p = make_params(s.bands, 64, {0.01f, 0.1f, 1.0f});
        ASSERT_EQ(x->ops.set_params(x, &p), 0);
        for (int32_t band = 0; band < s.bands; ++band) {
            int32_t count = s.entries;
            ASSERT_EQ(x->ops.get_coefficients(x, band, b, a, &count), 0) << s.bands << " bands, band " << band;
            EXPECT_EQ(count, s.entries) << s.bands << " bands, band " << band;
            if (s.entries > 0) {
                count = s.entries - 1;
                EXPECT_EQ(x->ops.get_coefficients(x, band, b, a, &count), DSP_ERR_TOO_SMALL)
                    << s.bands << " bands, band " << band;
            }
        }
    }
    // Four bands: root (6 entries) then a leaf (3): capacity 8 fails after
    // appending the root's entries.
    std::fill(b, b + 16, -7.0);
    int32_t count = 8;
    EXPECT_EQ(x->ops.get_coefficients(x, 0, b, a, &count), DSP_ERR_TOO_SMALL);
    EXPECT_NE(b[5], -7.0);
    EXPECT_EQ(b[6], -7.0);
    count = -1;
    EXPECT_EQ(x->ops.get_coefficients(x, 0, b, a, &count), DSP_ERR_INVALID);
    count = 9;
    EXPECT_EQ(x->ops.get_coefficients(x, 4, b, a, &count), DSP_ERR_INVALID);
    EXPECT_EQ(x->ops.get_coefficients(x, -1, b, a, &count), DSP_ERR_INVALID);
    int32_t degree = 3;
    EXPECT_EQ(x->ops.get_band_polynomial(x, 0, b, a, &degree), DSP_ERR_TOO_SMALL);
    degree = -1;
    EXPECT_EQ(x->ops.get_band_polynomial(x, 0, b, a, &degree), DSP_ERR_INVALID);
}

TEST_F(splitter_fixture, FourBandTreeShape)
{
    crossover_params p = make_params(4, 64, {0.01f, 0.1f, 1.0f});
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    ASSERT_EQ(x->num_stages, 3);
    ASSERT_EQ(x->root, &x->stages[1]);
    EXPECT_EQ(x->root->left, &x->stages[0]);
    EXPECT_EQ(x->root->right, &x->stages[2]);
    // Root low-pass: LR section + all-pass of crossover 2; high-pass: LR +
    // all-pass of crossover 0; leaves one section each.
    EXPECT_EQ(x->root->lowpass->count, 2);
    EXPECT_EQ(x->root->highpass->count, 2);
    EXPECT_NEAR(x->root->lowpass->sections[1].a1, -(1 - std::tan(0.5)) / (1 + std::tan(0.5)), 1e-7);
    EXPECT_EQ(x->stages[0].lowpass->count, 1);

    // Fewer bands: stages stay allocated, stage 0 becomes the root.
    p.num_bands = 2;
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    EXPECT_EQ(x->num_stages, 3);
    EXPECT_EQ(x->root, &x->stages[0]);
    EXPECT_EQ(x->root->left, nullptr);
    EXPECT_EQ(x->root->right, nullptr);
}

TEST_F(splitter_fixture, RelinkAndRewireKeepFilterState)
{
    crossover_params p = make_params(4, 64, {0.01f, 0.1f, 1.0f});
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    std::vector<float> in = sine(64, 0.05);
    float** bands = nullptr;
    ASSERT_EQ(x->ops.process(x, in.data(), 64, &bands), 0);
    iir_section* sections = x->stages[1].lowpass->sections;
    float state = sections[0].s1;
    ASSERT_NE(state, 0.0f);

    p.block_size = 32;  // within capacity: relink only
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    EXPECT_EQ(x->band_buffers[1], x->buffer_memory + 32);
    EXPECT_EQ(x->stages[1].lowpass->sections, sections);
    EXPECT_EQ(x->stages[1].lowpass->sections[0].s1, state);

    // Rewired in place: the root's Linkwitz-Riley section moves from the
    // old crossover (a1 = -2p, p = (1 - t) / (1 + t), t = tan(w / 2)) to the
    // new one, and its state stays.
    auto a1_at = [](float w) {
        double t = std::tan(static_cast<double>(w) / 2);
        return -2 * (1 - t) / (1 + t);
    };
    EXPECT_NEAR(x->stages[1].lowpass->sections[0].a1, a1_at(0.1f), 1e-12);
    p.omega[1] = 0.12f;
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    EXPECT_EQ(x->stages[1].lowpass->sections[0].s1, state);
    EXPECT_NEAR(x->stages[1].lowpass->sections[0].a1, a1_at(0.12f), 1e-12);

    p.omega[5] = 99.0f;  // beyond num_bands - 1: ignored
    EXPECT_EQ(x->ops.set_params(x, &p), 0);
}

// reset zeroes both filters of every stage in use, for every tree shape:
// afterwards the splitter splits exactly like a fresh one.
TEST(CrossoverReset, SplitsLikeAFreshSplitter)
{
    const float omegas[8] = {0.9f, 0.02f, 2.0f, 0.3f, 0.0005f, 1.4f, 0.1f, 2.9f};
    for (int32_t n = 2; n <= CROSSOVER_MAX_BANDS; ++n) {
        crossover_params p = make_params(n, 64, {});
        std::copy(omegas, omegas + 8, p.omega);
        crossover* used = crossover_create(nullptr);
        crossover* fresh = crossover_create(nullptr);
        ASSERT_EQ(used->ops.set_params(used, &p), 0);
        ASSERT_EQ(fresh->ops.set_params(fresh, &p), 0);
        float** bands = nullptr;
        std::vector<float> loud = sine(64 * 20, 0.37, 0.9);
        for (size_t at = 0; at < loud.size(); at += 64)
            ASSERT_EQ(used->ops.process(used, loud.data() + at, 64, &bands), 0);
        ASSERT_EQ(used->ops.reset(used), 0);

        std::vector<float> impulse(64, 0.0f);
        impulse[0] = 1.0f;
        float** fresh_bands = nullptr;
        for (int call = 0; call < 4; ++call) {
            ASSERT_EQ(used->ops.process(used, impulse.data(), 64, &bands), 0);
            ASSERT_EQ(fresh->ops.process(fresh, impulse.data(), 64, &fresh_bands), 0);
            for (int32_t band = 0; band < n; ++band)
                ASSERT_TRUE(std::equal(bands[band], bands[band] + 64, fresh_bands[band]))
                    << n << " bands, band " << band << ", call " << call;
            impulse[0] = 0.0f;
        }
        used->ops.destroy(used);
        fresh->ops.destroy(fresh);
    }
}

TEST_F(splitter_fixture, ArgumentErrorsLeaveTheSplitterWorking)
{
    crossover_params p = make_params(2, 16, {0.5f});
    ASSERT_EQ(x->ops.set_params(x, &p), 0);
    float in[17] = {};
    float** bands = nullptr;
    struct call {
        const char* what;
        crossover_params params;
    };
    const call bad[] = {
        {"zero bands", make_params(0, 16, {0.5f})},
        {"ten bands", make_params(10, 16, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f})},
        {"zero block", make_params(2, 0, {0.5f})},
        {"huge block", make_params(9, INT32_MAX / 4, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f})},
        {"omega 3.1415", make_params(2, 16, {3.1415f})},
        {"omega below", make_params(2, 16, {3.1e-5f})},
        {"omega NaN", make_params(2, 16, {std::nanf("")})},
    };
    for (const call& c : bad)
        EXPECT_EQ(x->ops.set_params(x, &c.params), DSP_ERR_INVALID) << c.what;
    EXPECT_EQ(x->params.omega[0], 0.5f);
    crossover_params edge = make_params(3, 16, {CROSSOVER_OMEGA_MAX, CROSSOVER_OMEGA_MIN});
    EXPECT_EQ(x->ops.set_params(x, &edge), 0);
    ASSERT_EQ(x->ops.set_params(x, &p), 0);

    EXPECT_EQ(x->ops.set_params(nullptr, &p), DSP_ERR_NULL);
    EXPECT_EQ(x->ops.set_params(x, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(x->ops.process(x, nullptr, 4, &bands), DSP_ERR_NULL);
    EXPECT_EQ(x->ops.process(x, in, 4, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(x->ops.process(x, in, 17, &bands), DSP_ERR_INVALID);
    EXPECT_EQ(x->ops.process(x, in, -1, &bands), DSP_ERR_INVALID);
    EXPECT_EQ(x->ops.process(x, in, 0, &bands), 0);
    EXPECT_EQ(bands, x->band_buffers);
    EXPECT_EQ(x->ops.process(x, in, 16, &bands), 0);
    EXPECT_EQ(x->ops.reset(nullptr), DSP_ERR_NULL);
    EXPECT_EQ(x->error, 0);
}

// Each allocation of create and of growing set_params calls fails in turn:
// create returns null, set_params stores DSP_ERR_ALLOC for good, nothing
// leaks and nothing is freed twice.
TEST(CrossoverAllocation, FailureAtEveryAllocation)
{
    for (int64_t k = 1; k <= 40; ++k) {
        counting_allocator counter;
        counter.fail_at = k;
        alloc_hooks hooks = counter.hooks();
        crossover* x = crossover_create(&hooks);
        if (x == nullptr) {
            EXPECT_TRUE(counter.live.empty()) << k;
            continue;
        }
        crossover_params steps[] = {make_params(2, 64, {0.3f}), make_params(4, 64, {0.1f, 0.3f, 1.0f}),
                                    make_params(4, 512, {0.1f, 0.3f, 1.0f}),
                                    make_params(9, 64, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f})};
        int32_t failed = 0;
        for (const crossover_params& p : steps) {
            int32_t r = x->ops.set_params(x, &p);
            if (failed != 0) {
                EXPECT_EQ(r, failed) << "sticky";
            } else if (r != 0) {
                EXPECT_EQ(r, DSP_ERR_ALLOC) << k;
                failed = r;
            }
        }
        float in[64] = {};
        float** bands = nullptr;
        EXPECT_EQ(x->ops.process(x, in, 64, &bands), failed);
        x->ops.destroy(x);
        EXPECT_TRUE(counter.live.empty()) << "leak with failure at " << k;
    }
}

}  // namespace
