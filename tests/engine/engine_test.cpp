// Multiband engine: settings, the derived compressor curve, block-size
// independence, solo/bypass, limiting, the monitoring packet and errors.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#ifdef __SSE2__
#include <xmmintrin.h>
#endif

namespace {

const double PI = 3.14159265358979323846;

engine_params default_params()
{
    engine_params p = {};
    p.max_frames = 64;
    p.num_channels = 2;
    p.sample_rate = 48000;
    p.wet_percent = 100;
    p.num_bands = 4;
    for (engine_band_params& b : p.bands) {
        b.ratio = 2;
        b.attack_ms = 5;
        b.release_ms = 20;
    }
    p.crossover_hz[0] = 100;
    p.crossover_hz[1] = 1000;
    p.crossover_hz[2] = 5000;
    return p;
}

// Processes `channels` (all the same length) in host blocks of `block`,
// from frame `from` on.
void run_engine(engine* e, std::vector<std::vector<float>>& channels, int32_t block, size_t from = 0)
{
    size_t total = channels[0].size();
    for (size_t at = from; at < total; at += static_cast<size_t>(block)) {
        int32_t n = static_cast<int32_t>(std::min(total - at, static_cast<size_t>(block)));
        for (size_t c = 0; c < channels.size(); ++c)
            ASSERT_EQ(e->ops.set_channel_buffer(e, static_cast<int32_t>(c), channels[c].data() + at), 0);
        ASSERT_EQ(e->ops.process(e, n), 0);
    }
}

// Uniform noise in [-amplitude, amplitude), the same for the same seed.
std::vector<float> noise(size_t n, uint32_t seed, float amplitude)
{
    std::vector<float> v(n);
    for (size_t k = 0; k < n; ++k) {
        seed = seed * 1664525u + 1013904223u;
        v[k] = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// Every band's filter sections in `tree` equal those of a fresh splitter set
// to the crossovers `p` asks for (2 pi f / rate in single precision): the
// filters themselves, not only the stored settings, are where `p` says.
::testing::AssertionResult tree_matches(crossover* tree, const engine_params& p)
{
    crossover* ref = crossover_create(nullptr);
    crossover_params xp = {};
    xp.num_bands = p.num_bands;
    xp.block_size = ENGINE_BLOCK_SIZE;
    for (int32_t i = 0; i < p.num_bands - 1; ++i)
        xp.omega[i] = p.crossover_hz[i] * 6.2831855f / static_cast<float>(p.sample_rate);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (ref->ops.set_params(ref, &xp) != 0)
        result = ::testing::AssertionFailure() << "the reference splitter refused the crossovers";
    for (int32_t band = 0; band < p.num_bands && result; ++band) {
        double b[32], a[32], rb[32], ra[32];
        int32_t n = 32, rn = 32;
        if (tree->ops.get_coefficients(tree, band, b, a, &n) != 0
            || ref->ops.get_coefficients(ref, band, rb, ra, &rn) != 0) {
            result = ::testing::AssertionFailure() << "band " << band << ": no coefficients";
            break;
        }
        if (n != rn) {
            result = ::testing::AssertionFailure() << "band " << band << ": " << n << " entries, want " << rn;
            break;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (b[i] != rb[i] || a[i] != ra[i]) {
                result = ::testing::AssertionFailure() << "band " << band << " entry " << i << ": b " << b[i] << " a "
                                                       << a[i] << ", want b " << rb[i] << " a " << ra[i];
                break;
            }
        }
    }
    ref->ops.destroy(ref);
    return result;
}

struct engine_fixture : ::testing::Test {
    engine* e = engine_create();
    engine_params p = default_params();
    ~engine_fixture() override { e->ops.destroy(e); }

    void run(std::vector<std::vector<float>>& channels, int32_t block) { run_engine(e, channels, block); }

    const engine_monitoring_packet* packet(int32_t* size = nullptr)
    {
        const engine_monitoring_packet* pk = nullptr;
        int32_t bytes = 0;
        EXPECT_EQ(e->ops.get_monitoring(e, &pk, &bytes), 0);
        if (size != nullptr)
            *size = bytes;
        return pk;
    }
};

std::vector<float> alternating(size_t n, float amplitude)
{
    std::vector<float> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = (k % 2 == 0) ? amplitude : -amplitude;
    return v;
}

TEST_F(engine_fixture, CreateHoldsTheDefaults)
{
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::memcmp(&e->params, &p, sizeof(p)), 0);
    EXPECT_EQ(e->num_trees, 2);
    EXPECT_EQ(e->num_compressors, 4);
    EXPECT_EQ(e->packet, nullptr);
    int32_t size = -1;
    EXPECT_EQ(packet(&size), nullptr);
    EXPECT_EQ(size, 0);
    // Attack 5 ms at 48 kHz is 240 samples, the ratio passes unchanged at 100 %.
    EXPECT_FLOAT_EQ(e->compressors[0]->params.attack_samples, 240.0f);
    EXPECT_FLOAT_EQ(e->compressors[3]->params.release_samples, 960.0f);
    EXPECT_FLOAT_EQ(e->compressors[1]->params.ratio, 2.0f);
}

TEST_F(engine_fixture, RejectsEveryOutOfRangeField)
{
    struct bad_field {
        const char* what;
        void (*apply)(engine_params&);
    };
    const bad_field fields[] = {
        {"max_frames 0", [](engine_params& q) { q.max_frames = 0; }},
        {"channels 0", [](engine_params& q) { q.num_channels = 0; }},
        {"rate 0", [](engine_params& q) { q.sample_rate = 0; }},
        {"channels x frames overflow", [](engine_params& q) { q.num_channels = 65536; q.max_frames = 65536; }},
        {"capture bytes overflow", [](engine_params& q) { q.num_channels = 2; q.max_frames = INT32_MAX / 4; }},
        {"wet NaN", [](engine_params& q) { q.wet_percent = NAN; }},
        {"wet negative", [](engine_params& q) { q.wet_percent = -0.01f; }},
        {"wet above", [](engine_params& q) { q.wet_percent = 100.01f; }},
        {"input inf", [](engine_params& q) { q.input_gain_db = INFINITY; }},
        {"output NaN", [](engine_params& q) { q.output_gain_db = NAN; }},
        {"bands 0", [](engine_params& q) { q.num_bands = 0; }},
        {"bands 5", [](engine_params& q) { q.num_bands = 5; }},
        {"threshold NaN", [](engine_params& q) { q.bands[3].threshold_db = NAN; }},
        {"ratio 0.5", [](engine_params& q) { q.bands[0].ratio = 0.5f; }},
        {"gain inf", [](engine_params& q) { q.bands[1].gain_db = INFINITY; }},
        {"attack tiny", [](engine_params& q) { q.bands[2].attack_ms = 0.0009f; }},
        {"release NaN", [](engine_params& q) { q.bands[2].release_ms = NAN; }},
        {"band sidechain inf", [](engine_params& q) { q.bands[0].sidechain_level_db = -INFINITY; }},
        {"crossover below 5", [](engine_params& q) { q.crossover_hz[0] = std::nextafter(5.0f, 0.0f); }},
        {"crossover above 20k", [](engine_params& q) { q.crossover_hz[2] = std::nextafter(20000.0f, 1e9f); }},
        {"crossover NaN", [](engine_params& q) { q.crossover_hz[1] = NAN; }},
        {"sidechain mode 3", [](engine_params& q) { q.sidechain_mode = 3; }},
        {"sidechain mode -1", [](engine_params& q) { q.sidechain_mode = -1; }},
        {"sidechain level NaN", [](engine_params& q) { q.sidechain_level_db = NAN; }},
    };
    engine_params before = e->params;
    for (const bad_field& f : fields) {
        engine_params q = default_params();
        f.apply(q);
        EXPECT_EQ(e->ops.set_params(e, &q), DSP_ERR_INVALID) << f.what;
        EXPECT_EQ(std::memcmp(&e->params, &before, sizeof(before)), 0) << f.what;
        EXPECT_EQ(e->error, 0) << f.what;
    }

    // Limits themselves pass; bands and crossovers past num_bands are free.
    engine_params q = default_params();
    q.crossover_hz[0] = 5.0f;
    q.crossover_hz[1] = 20000.0f;
    q.crossover_hz[2] = 300.0f;  // no ordering required
    q.wet_percent = 0;
    EXPECT_EQ(e->ops.set_params(e, &q), 0);
    q = default_params();
    q.num_bands = 2;
    q.bands[2].ratio = NAN;
    q.bands[3].attack_ms = -1;
    q.crossover_hz[1] = NAN;
    q.crossover_hz[2] = 1e9f;
    q.sidechain_mode = ENGINE_SIDECHAIN_PER_BAND;
    EXPECT_EQ(e->ops.set_params(e, &q), 0);
    EXPECT_EQ(e->ops.set_params(e, &q), 0) << "identical record";

    EXPECT_EQ(e->ops.set_params(nullptr, &q), DSP_ERR_ALLOC);
    EXPECT_EQ(e->ops.set_params(e, nullptr), DSP_ERR_ALLOC);
}

// The effect amount blends the slope and scales the static gain:
// settled gain = (in + gain + out) w - max(0, in + L - threshold)(1 - 1/ratio) w.
TEST_F(engine_fixture, SettledGainFollowsTheDerivedCurve)
{
    struct point {
        float wet, ratio, threshold, input, output, gain, level;
    };
    const point cases[] = {
        {100, 4, -20, 0, 0, 0, -6},   {50, 4, -20, 0, 0, 0, -6},  {0, 4, -20, 6, 3, 2, -6},
        {100, 2, -30, 6, -2, 1, -12}, {75, 8, -10, 0, 0, 4, -40}, {100, 1, -60, 0, 0, 0, 0},
    };
    for (const point& pt : cases) {
        engine* f = engine_create();
        p = default_params();
        p.num_bands = 1;
        p.num_channels = 1;
        p.wet_percent = pt.wet;
        p.input_gain_db = pt.input;
        p.output_gain_db = pt.output;
        p.bands[0].ratio = pt.ratio;
        p.bands[0].threshold_db = pt.threshold;
        p.bands[0].gain_db = pt.gain;
        p.max_frames = 512;
        ASSERT_EQ(f->ops.set_params(f, &p), 0);
        float amplitude = std::pow(10.0f, pt.level / 20.0f);
        std::vector<float> x;
        for (int i = 0; i < 100; ++i) {
            x = alternating(512, amplitude);
            f->ops.set_channel_buffer(f, 0, x.data());
            ASSERT_EQ(f->ops.process(f, 512), 0);
        }
        float w = pt.wet / 100;
        float over = std::max(0.0f, pt.input + pt.level - pt.threshold);
        float expected = (pt.input + pt.gain + pt.output) * w - over * (1 - 1 / pt.ratio) * w;
        EXPECT_NEAR(db(std::fabs(x[511])) - pt.level, expected, 0.02)
            << "wet " << pt.wet << " ratio " << pt.ratio << " level " << pt.level;
        f->ops.destroy(f);
    }
}

// A host may cut the same audio into any block sizes: with a signal of
// constant magnitude the gain at every 1600th sample is the same for blocks
// of 1, 64, 100 and 512 frames, and never far apart in between.
TEST_F(engine_fixture, ResultsDoNotDependOnHostBlockSize)
{
    p.num_bands = 1;
    p.num_channels = 2;
    p.max_frames = 512;
    p.bands[0].threshold_db = -30;
    p.bands[0].ratio = 4;
    const size_t total = 9600;
    auto signal = [&]() {
        std::vector<float> loud = alternating(total, 1.0f);
        for (size_t k = 6400; k < total; ++k)
            loud[k] *= 0.01f;  // then release
        return std::vector<std::vector<float>>{loud, loud};
    };
    std::vector<std::vector<std::vector<float>>> results;
    for (int32_t block : {1, 64, 100, 512}) {
        engine* f = engine_create();
        std::swap(e, f);
        ASSERT_EQ(e->ops.set_params(e, &p), 0);
        auto ch = signal();
        run(ch, block);
        results.push_back(ch);
        std::swap(e, f);
        f->ops.destroy(f);
    }
    auto reference = signal();
    for (size_t r = 1; r < results.size(); ++r) {
        for (size_t k = 0; k < total; ++k) {
            double a = db(std::fabs(results[0][0][k]) / std::fabs(reference[0][k]));
            double b = db(std::fabs(results[r][0][k]) / std::fabs(reference[0][k]));
            if (k % 1600 == 0)
                ASSERT_NEAR(a, b, 0.01) << "cut " << r << " sample " << k;
            else
                ASSERT_NEAR(a, b, 0.3) << "cut " << r << " sample " << k;
        }
        EXPECT_EQ(results[r][0], results[r][1]) << "channels identical";
    }
    // Attack: after 1600 samples (tau 240) the gain is within 0.01 dB of the
    // -22.5 dB target; release (tau 960) then climbs back.
    EXPECT_NEAR(db(std::fabs(results[1][0][1600])), -22.5 * (1 - std::exp(-1600.0 / 240)), 0.02);
    EXPECT_NEAR(db(std::fabs(results[1][0][8000]) / 0.01), -22.5 * std::exp(-1600.0 / 960), 0.05);
}

// One level for both channels, whichever channel is loud: 20 dB over the
// threshold at ratio 10 turns both down by 18 dB.
TEST(EngineDetection, StereoDetectionIsLinked)
{
    engine_params p = default_params();
    p.num_bands = 1;
    p.bands[0].threshold_db = -20;
    p.bands[0].ratio = 10;
    for (size_t loud : {0u, 1u}) {
        engine* e = engine_create();
        ASSERT_EQ(e->ops.set_params(e, &p), 0);
        const float amplitude[2] = {loud == 0 ? 1.0f : 0.001f, loud == 1 ? 1.0f : 0.001f};
        std::vector<std::vector<float>> ch = {alternating(6400, amplitude[0]), alternating(6400, amplitude[1])};
        run_engine(e, ch, 64);
        double gain0 = db(std::fabs(ch[0].back()) / amplitude[0]);
        double gain1 = db(std::fabs(ch[1].back()) / amplitude[1]);
        EXPECT_NEAR(gain0, gain1, 1e-4) << "loud channel " << loud;
        EXPECT_NEAR(gain1, -18.0, 0.02) << "loud channel " << loud;
        e->ops.destroy(e);
    }
}

// Sine steady-state level through the full 4-band engine.
double through_engine(engine* e, double hz, int32_t channels = 2)
{
    const int total = 24000;
    std::vector<std::vector<float>> ch(static_cast<size_t>(channels), sine(total, 2 * PI * hz / 48000, 0.1));
    for (int at = 0; at < total; at += 64) {
        for (int32_t c = 0; c < channels; ++c)
            e->ops.set_channel_buffer(e, c, ch[static_cast<size_t>(c)].data() + at);
        EXPECT_EQ(e->ops.process(e, 64), 0);
    }
    return db(sine_amplitude(ch[0], total / 2) / 0.1);
}

TEST_F(engine_fixture, NoEffectIsFlat)
{
    p.wet_percent = 0;
    p.input_gain_db = 12;
    p.output_gain_db = -5;
    for (engine_band_params& b : p.bands) {
        b.threshold_db = -60;
        b.ratio = 20;
        b.gain_db = 9;
    }
    p.monitoring = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    for (double hz : {40.0, 100.0, 700.0, 1000.0, 3000.0, 5000.0, 15000.0})
        EXPECT_NEAR(through_engine(e, hz), 0.0, 0.02) << hz << " Hz";
    for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(packet()->band_gain_db[b], 0.0f, 1e-4) << b;
}

// Input and output gain and the effect amount act on the whole signal, a
// bypassed band included; the bypassed band's compressor stands still and
// reports no gain change.
TEST_F(engine_fixture, BypassedBandKeepsTheGlobalGain)
{
    struct point {
        float wet, input, output, expected_db;
    };
    for (point pt : {point{100, 6, 0, 6}, point{50, 6, 0, 3}, point{100, 4, -10, -6}, point{0, 6, 6, 0}}) {
        engine* f = engine_create();
        p = default_params();
        p.wet_percent = pt.wet;
        p.input_gain_db = pt.input;
        p.output_gain_db = pt.output;
        p.monitoring = 1;
        for (engine_band_params& b : p.bands)
            b.threshold_db = 40;  // never compresses
        p.bands[2].bypass = 1;
        p.bands[2].gain_db = 12;  // ignored while bypassed
        ASSERT_EQ(f->ops.set_params(f, &p), 0);
        float before = 0;
        f->compressors[2]->ops.get_gain(f->compressors[2], &before);
        for (double hz : {50.0, 2000.0, 3000.0, 12000.0})
            EXPECT_NEAR(through_engine(f, hz), pt.expected_db, 0.02) << "wet " << pt.wet << " at " << hz << " Hz";
        float after = 0;
        f->compressors[2]->ops.get_gain(f->compressors[2], &after);
        EXPECT_EQ(before, after);
        const engine_monitoring_packet* pk = nullptr;
        int32_t size = 0;
        f->ops.get_monitoring(f, &pk, &size);
        EXPECT_EQ(pk->band_gain_db[2], 0.0f);
        EXPECT_NEAR(pk->band_gain_db[0], 0.0f, 1e-4);
        f->ops.destroy(f);
    }
}

TEST_F(engine_fixture, SoloPassesOnlySoloedBands)
{
    p.bands[1].solo = 1;
    p.bands[3].bypass = 1;
    p.monitoring = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    // 316 Hz sits in band 1 (between 100 and 1000 Hz): about -1.8 dB there.
    double w = 2 * PI * 316 / 48000, w0 = 2 * PI * 100 / 48000, w1 = 2 * PI * 1000 / 48000;
    auto lr = [](double x, double c, bool high) {
        double r2 = std::pow(std::tan(x / 2) / std::tan(c / 2), 2);
        return high ? r2 / (1 + r2) : 1 / (1 + r2);
    };
    EXPECT_NEAR(through_engine(e, 316), db(lr(w, w1, false) * lr(w, w0, true)), 0.05);
    EXPECT_LT(through_engine(e, 12000), -40.0);
    const engine_monitoring_packet* pk = packet();
    EXPECT_EQ(pk->band_gain_db[0], -200.0f);
    EXPECT_EQ(pk->band_gain_db[2], -200.0f);
    EXPECT_EQ(pk->band_gain_db[3], -200.0f) << "solo mute wins over bypass";
    EXPECT_NE(pk->band_gain_db[1], -200.0f);
}

TEST_F(engine_fixture, LimitKeepsOutputInRange)
{
    p.limit_output = 1;
    for (engine_band_params& b : p.bands) {
        b.gain_db = 20;
        b.threshold_db = 40;
    }
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    std::vector<std::vector<float>> ch = {sine(4800, 0.05, 0.9), sine(4800, 0.5, 0.9)};
    run(ch, 64);
    EXPECT_LE(peak(ch[0]), 1.0);
    EXPECT_EQ(peak(ch[1], 2400), 1.0);
}

TEST_F(engine_fixture, RederivesOnlyWhatChanged)
{
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    // Mark a compressor's derived threshold to see whether it is derived again.
    e->compressors[1]->params.threshold_db = 99;
    p.bands[1].solo = 1;
    p.bands[2].bypass = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_EQ(e->compressors[1]->params.threshold_db, 99) << "solo/bypass re-derive nothing";
    p.bands[0].threshold_db = -3;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_EQ(e->compressors[1]->params.threshold_db, 99) << "another band's change";
    p.wet_percent = 80;
    p.crossover_hz[2] = 7000;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_EQ(e->compressors[1]->params.threshold_db, 0) << "global change re-derives all";
    EXPECT_TRUE(tree_matches(e->trees[0], p)) << "and the crossover moves in the same call";
    EXPECT_TRUE(tree_matches(e->trees[1], p));

    // Band 3 changed while inactive is derived when the band count returns.
    p.num_bands = 2;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    p.bands[3].threshold_db = -17;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    p.num_bands = 4;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_EQ(e->compressors[3]->params.threshold_db, -17);

    // The idle second tree picks up the crossovers in force when it returns.
    p.num_channels = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    p.crossover_hz[1] = 2000;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_TRUE(tree_matches(e->trees[0], p));
    EXPECT_FALSE(tree_matches(e->trees[1], p)) << "the idle tree keeps its filters";
    p.num_channels = 2;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_TRUE(tree_matches(e->trees[1], p));
    EXPECT_EQ(e->compressors[0]->params.num_channels, 2);
    EXPECT_EQ(e->num_trees, 2);

    // Side-chain modes feed the compressors an external level that counts
    // the input gain once more.
    p.input_gain_db = 3;
    p.sidechain_mode = ENGINE_SIDECHAIN_SINGLE;
    p.sidechain_level_db = -12;
    p.bands[2].sidechain_level_db = -20;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_EQ(e->compressors[2]->params.use_external_level, 1);
    EXPECT_EQ(e->compressors[2]->params.external_level_db, -9.0f);
    p.sidechain_mode = ENGINE_SIDECHAIN_PER_BAND;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    EXPECT_EQ(e->compressors[2]->params.external_level_db, -17.0f);
}

// A setting changed alone takes effect. One band, so only its compressor
// acts, and an input of constant magnitude, so the gain is out / in: after
// the change it follows the curve and timing of the new value, and without
// the change it keeps following the old one.
TEST(EngineSettings, EachChangeAloneTakesEffect)
{
    struct change {
        const char* name;
        void (*base)(engine_params&);
        void (*apply)(engine_params&);
        float before, after;  // input magnitude before and after the change
        size_t at;            // frame after the change where the gain is read
        double unchanged_db, changed_db;
    };
    const change changes[] = {
        // A 0 dB input 20 dB over the threshold: -10 dB at ratio 2, -17.5 dB at 8.
        {"ratio", [](engine_params& q) { q.bands[0].threshold_db = -20; },
         [](engine_params& q) { q.bands[0].ratio = 8; }, 1.0f, 1.0f, 4096, -10.0, -17.5},
        // The external level alone drives the detector: on the threshold it
        // leaves the gain alone, 20 dB over it at ratio 4 gives -15 dB.
        {"global side-chain level",
         [](engine_params& q) {
             q.bands[0].threshold_db = -20;
             q.bands[0].ratio = 4;
             q.sidechain_mode = ENGINE_SIDECHAIN_SINGLE;
             q.sidechain_level_db = -20;
         },
         [](engine_params& q) { q.sidechain_level_db = 0; }, 0.5f, 0.5f, 4096, 0.0, -15.0},
        // From rest, a 0 dB input 30 dB over at ratio 4 attacks towards
        // -22.5 dB with a 5 ms time constant: 240 frames at 48 kHz, 480 at
        // 96 kHz. The gain gap shrinks by exp(-frames / tau).
        {"sample rate",
         [](engine_params& q) {
             q.bands[0].threshold_db = -30;
             q.bands[0].ratio = 4;
         },
         [](engine_params& q) { q.sample_rate = 96000; }, 0.001f, 1.0f, 640,
         -22.5 * (1 - std::exp(-640.0 / 240)), -22.5 * (1 - std::exp(-640.0 / 480))},
    };
    const size_t before = 9600, after = 4800;
    for (const change& c : changes) {
        for (bool changed : {false, true}) {
            engine* e = engine_create();
            engine_params p = default_params();
            p.num_bands = 1;
            c.base(p);
            ASSERT_EQ(e->ops.set_params(e, &p), 0) << c.name;
            std::vector<std::vector<float>> warm = {alternating(before, c.before), alternating(before, c.before)};
            run_engine(e, warm, 64);
            if (changed) {
                c.apply(p);
                ASSERT_EQ(e->ops.set_params(e, &p), 0) << c.name;
            }
            std::vector<std::vector<float>> ch = {alternating(after, c.after), alternating(after, c.after)};
            run_engine(e, ch, 64);
            EXPECT_NEAR(db(std::fabs(ch[0][c.at]) / c.after), changed ? c.changed_db : c.unchanged_db, 0.02)
                << c.name << (changed ? " changed" : " unchanged");
            e->ops.destroy(e);
        }
    }
}

// Magnitude of band 3 of four at angular frequency w: the Linkwitz-Riley
// high-passes of crossovers 1 and 2 on its path (the all-pass of crossover 0
// leaves the magnitude alone).
double top_band_magnitude(const engine_params& p, double w)
{
    auto lr_high = [&](int i) {
        double wc = 2 * PI * p.crossover_hz[i] / p.sample_rate;
        double r2 = std::pow(std::tan(w / 2) / std::tan(wc / 2), 2);
        return r2 / (1 + r2);
    };
    return lr_high(1) * lr_high(2);
}

// A crossover frequency changed alone moves the filters, and all of them move
// with the sample rate, while the audio runs: with the top band soloed and no
// effect, a steady sine reads the band's level for the crossovers in force,
// and every band's filters equal those of a splitter set up that way.
TEST(EngineCrossovers, ChangesMoveTheFilters)
{
    struct change {
        const char* name;
        void (*apply)(engine_params&);
    };
    const change changes[] = {
        {"crossover 2 of the root stage", [](engine_params& q) { q.crossover_hz[1] = 3000; }},
        {"crossover 3 of a leaf stage", [](engine_params& q) { q.crossover_hz[2] = 7000; }},
        {"sample rate", [](engine_params& q) { q.sample_rate = 96000; }},
    };
    const double w = 2 * PI * 6000 / 48000;
    const size_t half = 24000;
    for (const change& c : changes) {
        engine* e = engine_create();
        engine_params p = default_params();
        p.wet_percent = 0;
        p.bands[3].solo = 1;
        ASSERT_EQ(e->ops.set_params(e, &p), 0);
        std::vector<std::vector<float>> ch(2, sine(static_cast<int>(2 * half), w, 0.1));
        std::vector<std::vector<float>> first = {std::vector<float>(ch[0].begin(), ch[0].begin() + half),
                                                 std::vector<float>(ch[1].begin(), ch[1].begin() + half)};
        run_engine(e, first, 64);
        EXPECT_NEAR(db(sine_amplitude(first[0], half / 2) / 0.1), db(top_band_magnitude(p, w)), 0.05) << c.name;

        engine_params moved = p;
        c.apply(moved);
        ASSERT_GT(std::fabs(db(top_band_magnitude(moved, w)) - db(top_band_magnitude(p, w))), 1.0) << c.name;
        ASSERT_EQ(e->ops.set_params(e, &moved), 0) << c.name;
        run_engine(e, ch, 64, half);
        std::vector<float> second(ch[0].begin() + half, ch[0].end());
        EXPECT_NEAR(db(sine_amplitude(second, half / 2) / 0.1), db(top_band_magnitude(moved, w)), 0.05) << c.name;
        for (int32_t t = 0; t < 2; ++t)
            EXPECT_TRUE(tree_matches(e->trees[t], moved)) << c.name << ", channel " << t;
        e->ops.destroy(e);
    }
}

// reset clears the filter states of every stage of both channels' trees and
// puts every compressor back to its static gain: afterwards the engine
// processes exactly like a fresh one.
TEST(EngineReset, ProcessesLikeAFreshEngine)
{
    engine_params p = default_params();
    p.input_gain_db = 3;
    for (engine_band_params& b : p.bands) {
        b.threshold_db = -30;
        b.ratio = 4;
        b.gain_db = 2;
    }
    engine* used = engine_create();
    engine* fresh = engine_create();
    for (engine* e : {used, fresh}) {
        ASSERT_EQ(e->ops.set_params(e, &p), 0);
        ASSERT_EQ(e->ops.reset(e), 0);
    }
    // Loud, different material on the two channels leaves state everywhere.
    std::vector<std::vector<float>> loud = {noise(9600, 1, 0.8f), noise(9600, 2, 0.8f)};
    run_engine(used, loud, 64);
    ASSERT_EQ(used->ops.reset(used), 0);

    std::vector<std::vector<float>> probe = {noise(4800, 3, 0.3f), sine(4800, 0.05, 0.5)};
    probe[0][0] = 1.0f;
    std::vector<std::vector<float>> expected = probe;
    run_engine(used, probe, 64);
    run_engine(fresh, expected, 64);
    for (size_t c = 0; c < 2; ++c) {
        size_t differ = 0;
        for (size_t k = 0; k < probe[c].size(); ++k)
            differ += probe[c][k] != expected[c][k] ? 1u : 0u;
        EXPECT_EQ(differ, 0u) << "channel " << c << ": frames that differ from a fresh engine";
    }
    used->ops.destroy(used);
    fresh->ops.destroy(fresh);
}

// The engine works in chunks of 64 frames, the last chunk of a call taking
// the remainder (a call of 130 frames is 64, 64 and 2). A compressor sets its
// target once per chunk from the chunk's peak, so one loud frame among quiet
// ones shows its chunk: the gain starts falling at the chunk's second frame
// and turns upwards at the first frame after it.
TEST(EngineChunks, SixtyFourFramesThenTheRemainder)
{
    struct point {
        int32_t block, loud, start, end;
    };
    const point cases[] = {
        {512, 0, 0, 64},      {512, 63, 0, 64},    {512, 64, 64, 128},  {512, 100, 64, 128},
        {512, 300, 256, 320}, {512, 511, 448, 512}, {130, 70, 64, 128},  {130, 128, 128, 130},
        {130, 129, 128, 130}, {64, 40, 0, 64},      {65, 64, 64, 65},    {1, 0, 0, 1},
    };
    for (const point& c : cases) {
        engine* e = engine_create();
        engine_params p = default_params();
        p.num_bands = 1;
        p.num_channels = 1;
        p.max_frames = c.block;
        p.bands[0].threshold_db = -30;
        p.bands[0].ratio = 4;
        p.bands[0].attack_ms = 0.5f;
        ASSERT_EQ(e->ops.set_params(e, &p), 0);
        // The call holding the loud frame, then quiet calls for 128 frames or more.
        int32_t calls = 1 + (128 + c.block - 1) / c.block;
        std::vector<float> in = alternating(static_cast<size_t>(calls * c.block), 0.001f);
        in[static_cast<size_t>(c.loud)] = 1.0f;
        std::vector<float> out = in;
        for (int32_t call = 0; call < calls; ++call) {
            ASSERT_EQ(e->ops.set_channel_buffer(e, 0, out.data() + call * c.block), 0);
            ASSERT_EQ(e->ops.process(e, c.block), 0);
        }
        size_t first_reduced = out.size(), lowest = 0;
        for (size_t k = 0; k < out.size(); ++k) {
            double gain = static_cast<double>(out[k]) / static_cast<double>(in[k]);
            if (gain != 1.0 && first_reduced == out.size())
                first_reduced = k;
            if (gain < static_cast<double>(out[lowest]) / static_cast<double>(in[lowest]))
                lowest = k;
        }
        EXPECT_EQ(first_reduced, static_cast<size_t>(c.start + 1)) << "block " << c.block << ", loud frame " << c.loud;
        EXPECT_EQ(lowest, static_cast<size_t>(c.end)) << "block " << c.block << ", loud frame " << c.loud;
        e->ops.destroy(e);
    }
}

TEST_F(engine_fixture, ProcessArgumentErrors)
{
    std::vector<float> a(65, 0.25f), b(65, 0.25f);
    EXPECT_EQ(e->ops.process(nullptr, 1), DSP_ERR_NULL);
    EXPECT_EQ(e->ops.process(e, 1), DSP_ERR_NULL) << "no pointers set";
    EXPECT_EQ(e->ops.set_channel_buffer(e, 0, a.data()), 0);
    EXPECT_EQ(e->ops.process(e, 1), DSP_ERR_NULL) << "channel 1 missing";
    EXPECT_EQ(e->ops.set_channel_buffer(e, 2, b.data()), DSP_ERR_INVALID);
    EXPECT_EQ(e->ops.set_channel_buffer(e, -1, b.data()), DSP_ERR_INVALID);
    EXPECT_EQ(e->ops.set_channel_buffer(e, 1, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(e->ops.set_channel_buffer(nullptr, 1, b.data()), DSP_ERR_NULL);
    EXPECT_EQ(e->ops.set_channel_buffer(e, 1, b.data()), 0);
    EXPECT_EQ(e->ops.process(e, 65), DSP_ERR_INVALID);
    EXPECT_EQ(e->ops.process(e, -1), DSP_ERR_INVALID);
    EXPECT_EQ(a[0], 0.25f) << "untouched";
    EXPECT_EQ(e->ops.process(e, 64), 0) << "pointers kept after a refusal";
    EXPECT_EQ(e->ops.process(e, 64), DSP_ERR_NULL) << "pointers are forgotten after a call";
    EXPECT_EQ(e->error, 0);
    EXPECT_EQ(e->ops.reset(nullptr), DSP_ERR_NULL);
    EXPECT_EQ(e->ops.reset(e), 0);
    const engine_monitoring_packet* pk;
    int32_t size;
    EXPECT_EQ(e->ops.get_monitoring(nullptr, &pk, &size), DSP_ERR_NULL);
    EXPECT_EQ(e->ops.get_monitoring(e, nullptr, &size), DSP_ERR_NULL);
    EXPECT_EQ(e->ops.get_monitoring(e, &pk, nullptr), DSP_ERR_NULL);
    e->ops.destroy(nullptr);
}

// The packet of a stereo block of 100 frames whose output peak is exactly
// 1.0 (one band, no effect: the engine passes the input unchanged), compared
// byte for byte with one built from its definition.
TEST_F(engine_fixture, PacketBytes)
{
    p.num_bands = 1;
    p.wet_percent = 0;
    p.max_frames = 100;
    p.monitoring = 1;
    p.capture_samples = 1;
    p.input_gain_db = 2;  // without effect only the level report sees it
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    int32_t size = -1;
    const engine_monitoring_packet* pk = packet(&size);
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(size, 56) << "a cleared header before the first call";
    EXPECT_EQ(pk->num_frames, 0);

    std::vector<float> l(100), r(100);
    for (int k = 0; k < 100; ++k) {
        l[static_cast<size_t>(k)] = 0.5f * std::sin(0.3f * static_cast<float>(k));
        r[static_cast<size_t>(k)] = -0.25f + 0.001f * static_cast<float>(k);
    }
    l[37] = 1.0f;
    r[80] = -0.5f;
    std::vector<float> in_l = l, in_r = r;
    e->ops.set_channel_buffer(e, 0, l.data());
    e->ops.set_channel_buffer(e, 1, r.data());
    ASSERT_EQ(e->ops.process(e, 100), 0);
    EXPECT_EQ(l, in_l);
    EXPECT_EQ(r, in_r);

    std::vector<unsigned char> expected(56 + 400);
    float header[14];
    header[0] = 0.0f;  // gain change: 0 without effect
    header[1] = header[2] = header[3] = 0.0f;
    header[4] = 10.0f * std::log10(1.0f) + 2.0f;  // band 0 peak power 1.0
    header[5] = header[6] = header[7] = 1e-20f;   // raw floor of inactive bands
    header[8] = 0.0f;                             // input peak 1.0
    header[9] = 0.0f;
    std::memcpy(expected.data(), header, 40);
    int32_t ints[3] = {48000, 2, 100};
    std::memcpy(expected.data() + 40, ints, 12);
    float scale = 1.0f / 32767.0f;
    std::memcpy(expected.data() + 52, &scale, 4);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 100; ++k) {
            float v = (c == 0 ? in_l : in_r)[static_cast<size_t>(k)];
            int16_t s = static_cast<int16_t>(v / scale);
            std::memcpy(expected.data() + 56 + 2 * (c * 100 + k), &s, 2);
        }
    pk = packet(&size);
    ASSERT_EQ(size, 456);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pk);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
    EXPECT_EQ(engine_monitoring_samples(pk)[37], 32767);

    // Capture off: header only.
    p.capture_samples = 0;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    e->ops.set_channel_buffer(e, 0, l.data());
    e->ops.set_channel_buffer(e, 1, r.data());
    ASSERT_EQ(e->ops.process(e, 100), 0);
    pk = packet(&size);
    EXPECT_EQ(size, 56);
    EXPECT_EQ(pk->num_frames, 0);

    // Zero frames: silence levels.
    p.capture_samples = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    e->ops.set_channel_buffer(e, 0, l.data());
    e->ops.set_channel_buffer(e, 1, r.data());
    ASSERT_EQ(e->ops.process(e, 0), 0);
    pk = packet(&size);
    EXPECT_EQ(size, 56);
    EXPECT_EQ(pk->input_level_db, -200.0f);
    EXPECT_EQ(pk->output_level_db, -200.0f);
    EXPECT_EQ(pk->band_level_db[0], -198.0f);

    // Quiet output: the fixed scale; a NaN sample captures as 0.
    std::vector<float> q(100, 0.0009f), z(100, -0.0009f);
    q[5] = NAN;
    e->ops.set_channel_buffer(e, 0, q.data());
    e->ops.set_channel_buffer(e, 1, z.data());
    ASSERT_EQ(e->ops.process(e, 100), 0);
    pk = packet(&size);
    EXPECT_EQ(pk->sample_scale, 3.0518510e-8f);
    EXPECT_EQ(engine_monitoring_samples(pk)[5], 0);
    EXPECT_EQ(engine_monitoring_samples(pk)[6], static_cast<int16_t>(0.0009f / 3.0518510e-8f));

    // Monitoring off: the last packet stays as it was.
    p.monitoring = 0;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    std::vector<unsigned char> kept(bytes, bytes + size);
    e->ops.set_channel_buffer(e, 0, l.data());
    e->ops.set_channel_buffer(e, 1, r.data());
    ASSERT_EQ(e->ops.process(e, 100), 0);
    int32_t size2;
    pk = packet(&size2);
    EXPECT_EQ(size2, size);
    EXPECT_EQ(std::memcmp(pk, kept.data(), static_cast<size_t>(size)), 0);
}

TEST_F(engine_fixture, LevelsOfAFullBlock)
{
    p.monitoring = 1;
    p.capture_samples = 1;
    p.max_frames = 130;
    p.input_gain_db = -6;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    std::vector<std::vector<float>> ch = {sine(130, 0.2, 0.5), sine(130, 0.2, 0.25)};
    run(ch, 130);
    int32_t size = 0;
    const engine_monitoring_packet* pk = packet(&size);
    EXPECT_EQ(size, 56 + 2 * 2 * 130);
    EXPECT_NEAR(pk->input_level_db, db(0.5), 0.01);
    EXPECT_NEAR(pk->output_level_db, db(peak(ch[0])), 1e-4);
    EXPECT_NEAR(pk->sample_scale, peak(ch[0]) / 32767, 1e-9);
    int16_t top = 0;
    for (int k = 0; k < 130; ++k)
        top = std::max<int16_t>(top, static_cast<int16_t>(std::abs(engine_monitoring_samples(pk)[k])));
    EXPECT_GE(top, 32766);
}

TEST_F(engine_fixture, NonFiniteOutputStaysDefined)
{
    p.monitoring = 1;
    p.capture_samples = 1;
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    std::vector<std::vector<float>> ch = {sine(64, 0.2, 0.5), sine(64, 0.2, 0.5)};
    ch[0][10] = INFINITY;
    ch[1][20] = NAN;
    run(ch, 64);
    for (int i = 0; i < 20; ++i) {
        std::vector<std::vector<float>> ok = {sine(64, 0.2, 0.5), sine(64, 0.2, 0.5)};
        run(ok, 64);
        if (i == 19)
            for (float v : ok[1])
                EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(e->error, 0);
}

// When the signal stops, the filter tails decay through the subnormal range,
// where arithmetic costs many times more. The engine flushes them to zero: no
// output sample and no monitoring value is ever subnormal, and the tail ends
// in exact zeros.
TEST_F(engine_fixture, DecayedTailsNeverGoSubnormal)
{
#ifndef __SSE2__
    GTEST_SKIP() << "flush-to-zero is an SSE mode";
#else
    p.monitoring = 1;
    p.capture_samples = 1;
    for (engine_band_params& b : p.bands) {
        b.threshold_db = -20;
        b.ratio = 4;
    }
    ASSERT_EQ(e->ops.set_params(e, &p), 0);
    const size_t loud = 24000, total = loud + 48000;
    std::vector<std::vector<float>> ch = {noise(loud, 7, 0.5f), noise(loud, 8, 0.5f)};
    for (std::vector<float>& v : ch)
        v.resize(total, 0.0f);
    size_t subnormal_samples = 0, subnormal_values = 0;
    for (size_t at = 0; at < total; at += 64) {
        for (int32_t c = 0; c < 2; ++c)
            ASSERT_EQ(e->ops.set_channel_buffer(e, c, ch[static_cast<size_t>(c)].data() + at), 0);
        ASSERT_EQ(e->ops.process(e, 64), 0);
        const engine_monitoring_packet* pk = packet();
        float values[11];
        std::memcpy(values, pk->band_gain_db, sizeof(pk->band_gain_db));
        std::memcpy(values + 4, pk->band_level_db, sizeof(pk->band_level_db));
        values[8] = pk->input_level_db;
        values[9] = pk->output_level_db;
        values[10] = pk->sample_scale;
        for (float v : values)
            subnormal_values += std::fpclassify(v) == FP_SUBNORMAL ? 1u : 0u;
    }
    for (const std::vector<float>& v : ch)
        for (float x : v)
            subnormal_samples += std::fpclassify(x) == FP_SUBNORMAL ? 1u : 0u;
    EXPECT_EQ(subnormal_samples, 0u);
    EXPECT_EQ(subnormal_values, 0u);
    for (const std::vector<float>& v : ch)
        EXPECT_EQ(peak(v, total - 4800), 0.0) << "the last 100 ms are silent";
#endif
}

TEST_F(engine_fixture, ProcessRestoresTheFloatingPointMode)
{
#ifdef __SSE2__
    unsigned int before = _mm_getcsr();
    std::vector<std::vector<float>> ch = {sine(64, 0.2), sine(64, 0.2)};
    run(ch, 64);
    EXPECT_EQ(_mm_getcsr(), before);
#endif
}

// Growing the engine with every allocation failing in turn: a sticky
// DSP_ERR_ALLOC, no leak, no double free (the hooks abort on one).
TEST(EngineAllocation, FailedGrowthIsStickyAndClean)
{
    for (int64_t k = 1; k <= 60; ++k) {
        engine* e = engine_create();
        counting_allocator counter;
        counter.tolerate_foreign = true;
        counter.fail_at = k;
        e->hooks = counter.hooks();
        engine_params p = default_params();
        p.num_channels = 6;
        p.max_frames = 256;
        p.monitoring = 1;
        int32_t r1 = e->ops.set_params(e, &p);
        p.capture_samples = 1;
        int32_t r2 = e->ops.set_params(e, &p);
        p.num_channels = 8;
        int32_t r3 = e->ops.set_params(e, &p);
        if (counter.calls >= k) {
            int32_t first = r1 != 0 ? r1 : (r2 != 0 ? r2 : r3);
            EXPECT_EQ(first, DSP_ERR_ALLOC) << k;
            float x[4] = {};
            EXPECT_EQ(e->ops.set_channel_buffer(e, 0, x), DSP_ERR_ALLOC);
            EXPECT_EQ(e->ops.process(e, 1), DSP_ERR_ALLOC);
            EXPECT_EQ(e->ops.reset(e), DSP_ERR_ALLOC);
        } else {
            EXPECT_EQ(r1 | r2 | r3, 0);
        }
        e->ops.destroy(e);
        EXPECT_TRUE(counter.live.empty()) << "leak with failure at " << k;
    }
}

}  // namespace
