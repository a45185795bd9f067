// Compressor band: static curve, the dB smoother's time behaviour for any
// call length, linked detection, parameter changes and errors.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

compressor_params base_params()
{
    compressor_params p = {};
    p.num_channels = 2;
    p.ratio = 2.0f;
    p.attack_samples = 100.0f;
    p.release_samples = 400.0f;
    return p;
}

struct compressor_fixture : ::testing::Test {
    compressor* c = compressor_create(nullptr);
    std::vector<float> left, right;
    ~compressor_fixture() override { c->ops.destroy(c); }

    // Runs `frames` frames of constant magnitude `amplitude` (alternating
    // sign) on both channels; returns the gain afterwards.
    float run(int32_t frames, float amplitude, float right_amplitude = -1.0f)
    {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
        for (int32_t k = 0; k < frames; ++k) {
            float sign = (k % 2 == 0) ? 1.0f : -1.0f;
            left[static_cast<size_t>(k)] = sign * amplitude;
            right[static_cast<size_t>(k)] = sign * (right_amplitude < 0 ? amplitude : right_amplitude);
        }
        EXPECT_EQ(c->ops.set_channel_buffer(c, 0, left.data()), 0);
        EXPECT_EQ(c->ops.set_channel_buffer(c, 1, right.data()), 0);
        EXPECT_EQ(c->ops.process(c, frames), 0);
        float g = 0;
        c->ops.get_gain(c, &g);
        return g;
    }
};

// Settled gain against the static curve: T = R + input + makeup with
// R = -(input + L - threshold)(1 - 1/ratio) above the threshold, else 0.
TEST_F(compressor_fixture, StaticCurve)
{
    struct point {
        float threshold, ratio, input, makeup, level_db;
    };
    const point cases[] = {
        {-20, 4, 0, 0, -6},     // 14 dB over: -10.5 dB
        {-20, 4, 0, 0, -30},    // below: 0 dB
        {-20, 1, 0, 3, 0},      // ratio 1: only the make-up
        {-10, 2, 6, 0, -12},    // input gain counts in the detector: 4 dB over
        {0, 100, 0, 0, 10},     // near-limiting
        {-40, 3, -6, 5, -20},   // 14 over -> -9.333 + -1
    };
    for (const point& pt : cases) {
        for (bool external : {false, true}) {
            compressor_params p = base_params();
            p.threshold_db = pt.threshold;
            p.ratio = pt.ratio;
            p.input_gain_db = pt.input;
            p.makeup_db = pt.makeup;
            p.use_external_level = external ? 1 : 0;
            p.external_level_db = pt.level_db;
            ASSERT_EQ(c->ops.set_params(c, &p), 0);
            c->ops.reset(c);
            float amplitude = std::pow(10.0f, pt.level_db / 20.0f);
            float g = 0;
            for (int i = 0; i < 200; ++i)
                g = run(64, amplitude);
            float over = pt.input + pt.level_db - pt.threshold;
            float reduction = over > 0 ? -over * (pt.ratio - 1) / pt.ratio : 0.0f;
            EXPECT_NEAR(db(g), reduction + pt.input + pt.makeup, 0.01)
                << "threshold " << pt.threshold << " ratio " << pt.ratio << " level " << pt.level_db
                << (external ? " external" : " measured");
        }
    }
}

// The distance to the target shrinks by exp(-n / tau) per call of n frames,
// using the attack constant while the gain falls and the release constant
// while it rises. Cutting the same signal into calls of 1, 64, 100 or 512
// frames reaches the same gain at the same sample.
TEST_F(compressor_fixture, SmootherIsIndependentOfCallLength)
{
    compressor_params p = base_params();
    p.threshold_db = -30;
    p.ratio = 4;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    const float loud = 1.0f;        // 30 dB over: target -22.5 dB
    const float quiet = 0.001f;     // -60 dB: target 0 dB
    for (int32_t n : {1, 64, 100, 512}) {
        c->ops.reset(c);
        int32_t done = 0;
        float g = 1;
        while (done < 3200) {
            g = run(std::min(n, 3200 - done), loud);
            done += std::min(n, 3200 - done);
        }
        double attack_expected = -22.5 * (1 - std::exp(-3200.0 / 100.0));
        EXPECT_NEAR(db(g), attack_expected, 0.01) << "calls of " << n;
        // 400 samples of release: 1 - 1/e of the way back.
        done = 0;
        while (done < 400) {
            g = run(std::min(n, 400 - done), quiet);
            done += std::min(n, 400 - done);
        }
        double release_expected = db(g) - 0;  // measured
        double want = -22.5 * std::exp(-400.0 / 400.0) * (1 - std::exp(-3200.0 / 100.0));
        EXPECT_NEAR(release_expected, want, 0.02) << "calls of " << n;
    }
    // One call of tau frames closes about 63 % of the gap.
    c->ops.reset(c);
    float g = run(100, loud);
    EXPECT_NEAR(db(g), -22.5 * (1 - std::exp(-1.0)), 0.001);
}

// Inside a call the gain ramps geometrically: sample k gets gain * h^k.
TEST_F(compressor_fixture, RampWithinACall)
{
    compressor_params p = base_params();
    p.threshold_db = -30;
    p.ratio = 4;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    float g = run(64, 1.0f);
    float h = std::pow(g, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    for (int k = 1; k < 64; ++k)
        EXPECT_NEAR(std::fabs(left[static_cast<size_t>(k)]), std::pow(h, static_cast<float>(k)), 1e-5) << k;
}

// One level for all channels, whichever channel is loud: the quiet one is
// turned down by the loud one, by the same factor (0 dB, 20 dB over the
// threshold at ratio 10: -18 dB).
TEST_F(compressor_fixture, LinkedDetection)
{
    compressor_params p = base_params();
    p.threshold_db = -20;
    p.ratio = 10;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    struct pair {
        float left, right;
    };
    for (pair amplitude : {pair{1.0f, 0.01f}, pair{0.01f, 1.0f}}) {
        ASSERT_EQ(c->ops.reset(c), 0);
        for (int i = 0; i < 50; ++i)
            run(64, amplitude.left, amplitude.right);
        for (int k = 0; k < 64; ++k)
            EXPECT_NEAR(left[static_cast<size_t>(k)] / amplitude.left, right[static_cast<size_t>(k)] / amplitude.right,
                        1e-5)
                << "left " << amplitude.left << ", frame " << k;
        EXPECT_NEAR(db(std::fabs(right[63]) / amplitude.right), -18.0, 0.01) << "left " << amplitude.left;
    }
}

TEST_F(compressor_fixture, StaticGainFollowsAtOnce)
{
    compressor_params p = base_params();
    p.threshold_db = -30;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    float before = run(64, 1.0f);
    p.makeup_db = 6;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    float after = 0;
    c->ops.get_gain(c, &after);
    EXPECT_NEAR(after / before, 1.99526f, 1e-4);
    p.input_gain_db = -3;
    p.makeup_db = 9;  // the sum is unchanged: no jump
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    float same = 0;
    c->ops.get_gain(c, &same);
    EXPECT_NEAR(same, after, 1e-6);
    ASSERT_EQ(c->ops.reset(c), 0);
    c->ops.get_gain(c, &same);
    EXPECT_NEAR(db(same), 6.0, 1e-5);
}

TEST_F(compressor_fixture, ZeroAndNegativeFramesChangeNothing)
{
    compressor_params p = base_params();
    p.threshold_db = -30;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    float g = run(64, 1.0f);
    float x[2] = {5, 5};
    c->ops.set_channel_buffer(c, 0, x);
    c->ops.set_channel_buffer(c, 1, x);
    EXPECT_EQ(c->ops.process(c, 0), 0);
    EXPECT_EQ(c->ops.process(c, -3), 0);
    float after = 0;
    c->ops.get_gain(c, &after);
    EXPECT_EQ(after, g);
    EXPECT_EQ(x[0], 5.0f);
}

// A non-finite sample must not freeze the band at NaN: the gain holds for
// that call and the following calls compress normally.
TEST_F(compressor_fixture, NonFiniteInputDoesNotLatch)
{
    compressor_params p = base_params();
    p.threshold_db = -30;
    for (float ratio : {1.0f, 4.0f}) {
        p.ratio = ratio;
        ASSERT_EQ(c->ops.set_params(c, &p), 0);
        c->ops.reset(c);
        float g0 = run(64, 0.5f);
        for (float bad : {INFINITY, -INFINITY, NAN}) {
            left.assign(64, 0.5f);
            right.assign(64, 0.5f);
            left[10] = bad;
            c->ops.set_channel_buffer(c, 0, left.data());
            c->ops.set_channel_buffer(c, 1, right.data());
            ASSERT_EQ(c->ops.process(c, 64), 0);
            float g = 0;
            c->ops.get_gain(c, &g);
            EXPECT_TRUE(std::isfinite(g) && g > 0) << "ratio " << ratio << " sample " << bad;
            float next = run(64, 0.5f);
            EXPECT_TRUE(std::isfinite(next) && next > 0);
            EXPECT_TRUE(std::isfinite(right[63]));
        }
        (void)g0;
    }
}

// A static gain far out of float range and back must not leave the band
// stuck at zero or infinity.
TEST_F(compressor_fixture, ExtremeStaticGainRecovers)
{
    compressor_params p = base_params();
    p.threshold_db = -30;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    run(64, 1.0f);
    for (float extreme : {1000.0f, -1000.0f}) {
        p.makeup_db = extreme;
        ASSERT_EQ(c->ops.set_params(c, &p), 0);
        run(64, 1.0f);
        p.makeup_db = 0;
        ASSERT_EQ(c->ops.set_params(c, &p), 0);
        float g = 0;
        for (int i = 0; i < 200; ++i)
            g = run(64, 1.0f);
        EXPECT_NEAR(db(g), -15.0, 0.01) << "after makeup " << extreme;
    }
}

TEST_F(compressor_fixture, GrowingChannelsForgetsPointers)
{
    float x[8] = {};
    c->ops.set_channel_buffer(c, 0, x);
    c->ops.set_channel_buffer(c, 1, x);
    compressor_params p = base_params();
    p.num_channels = 4;
    ASSERT_EQ(c->ops.set_params(c, &p), 0);
    EXPECT_EQ(c->ops.process(c, 8), DSP_ERR_NULL);
    for (int ch = 0; ch < 3; ++ch)
        c->ops.set_channel_buffer(c, ch, x);
    EXPECT_EQ(c->ops.process(c, 8), DSP_ERR_NULL);
    c->ops.set_channel_buffer(c, 3, x);
    EXPECT_EQ(c->ops.process(c, 8), 0);
    float* out = nullptr;
    EXPECT_EQ(c->ops.get_channel_buffer(c, 3, &out), 0);
    EXPECT_EQ(out, x);
}

TEST_F(compressor_fixture, ArgumentErrors)
{
    struct bad_field {
        const char* what;
        void (*apply)(compressor_params&);
    };
    const bad_field fields[] = {
        {"channels 0", [](compressor_params& p) { p.num_channels = 0; }},
        {"input NaN", [](compressor_params& p) { p.input_gain_db = NAN; }},
        {"makeup inf", [](compressor_params& p) { p.makeup_db = INFINITY; }},
        {"threshold NaN", [](compressor_params& p) { p.threshold_db = NAN; }},
        {"ratio below 1", [](compressor_params& p) { p.ratio = 0.999f; }},
        {"ratio inf", [](compressor_params& p) { p.ratio = INFINITY; }},
        {"attack small", [](compressor_params& p) { p.attack_samples = 0.0009f; }},
        {"release NaN", [](compressor_params& p) { p.release_samples = NAN; }},
        {"external inf", [](compressor_params& p) { p.external_level_db = -INFINITY; }},
    };
    compressor_params before = c->params;
    for (const bad_field& f : fields) {
        compressor_params p = base_params();
        f.apply(p);
        EXPECT_EQ(c->ops.set_params(c, &p), DSP_ERR_INVALID) << f.what;
        EXPECT_EQ(std::memcmp(&c->params, &before, sizeof(before)), 0) << f.what;
    }
    compressor_params edge = base_params();
    edge.ratio = 1.0f;
    edge.attack_samples = 0.001f;
    edge.release_samples = 0.001f;
    EXPECT_EQ(c->ops.set_params(c, &edge), 0);

    float x[4] = {}, g = 0, *out = nullptr;
    EXPECT_EQ(c->ops.set_params(nullptr, &edge), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.set_params(c, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.set_channel_buffer(c, 0, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.set_channel_buffer(c, 2, x), DSP_ERR_INVALID);
    EXPECT_EQ(c->ops.set_channel_buffer(c, -1, x), DSP_ERR_INVALID);
    EXPECT_EQ(c->ops.get_channel_buffer(c, 0, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.get_channel_buffer(c, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(c->ops.get_gain(c, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.get_gain(nullptr, &g), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.process(nullptr, 4), DSP_ERR_NULL);
    EXPECT_EQ(c->ops.process(c, 4), DSP_ERR_NULL);  // pointers not set
    EXPECT_EQ(c->ops.reset(nullptr), DSP_ERR_NULL);
    EXPECT_EQ(c->error, 0);
    c->ops.destroy(nullptr);
}

TEST(CompressorCreate, Defaults)
{
    compressor* c = compressor_create(nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->params.num_channels, 2);
    EXPECT_EQ(c->params.ratio, 2.0f);
    EXPECT_EQ(c->params.attack_samples, 512.0f);
    EXPECT_EQ(c->params.release_samples, 2048.0f);
    EXPECT_EQ(c->gain, 1.0f);
    EXPECT_EQ(c->channel_capacity, 2);
    c->ops.destroy(c);
}

// Failing allocation k of create / channel growth: null or a sticky
// DSP_ERR_ALLOC, no leak, no double free (the counting hooks abort on one).
TEST(CompressorAllocation, FailureAtEveryAllocation)
{
    for (int64_t k = 1; k <= 4; ++k) {
        counting_allocator counter;
        counter.fail_at = k;
        alloc_hooks hooks = counter.hooks();
        compressor* c = compressor_create(&hooks);
        if (c == nullptr) {
            EXPECT_TRUE(counter.live.empty()) << k;
            continue;
        }
        compressor_params p = base_params();
        p.num_channels = 6;
        int32_t r = c->ops.set_params(c, &p);
        p.num_channels = 9;
        int32_t r2 = c->ops.set_params(c, &p);
        if (r != 0) {
            EXPECT_EQ(r, DSP_ERR_ALLOC);
            EXPECT_EQ(r2, DSP_ERR_ALLOC);
            float g;
            EXPECT_EQ(c->ops.get_gain(c, &g), DSP_ERR_ALLOC);
        }
        c->ops.destroy(c);
        EXPECT_TRUE(counter.live.empty()) << "leak with failure at " << k;
    }
}

}  // namespace
