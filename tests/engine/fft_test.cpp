// FFT: both backends against a naive DFT for every kind and a range of
// sizes, round trips, table handling and the context's slot rules.
#include "test_support.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>

namespace {

const double PI = 3.14159265358979323846;

using cd = std::complex<double>;

// A naive O(n²) DFT used as the reference. Reducing j * k modulo n keeps each angle below one full
// turn, so large sizes lose less precision in the phase. For example, with n = 4, j = 3 and k = 3
// the angle uses 9 % 4 = 1. The inverse only flips the sign of the exponent and does not divide by
// n, which matches the unnormalised inverse checked below.
std::vector<cd> dft(const std::vector<cd>& x, bool inverse)
{
    size_t n = x.size();
    std::vector<cd> out(n);
    double sign = inverse ? 1.0 : -1.0;
    for (size_t k = 0; k < n; ++k) {
        cd sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, sign * 2 * PI * static_cast<double>((j * k) % n) / static_cast<double>(n));
        out[k] = sum;
    }
    return out;
}

// Builds a deterministic signal with energy spread over many bins rather than a single tone. The i
// * i % 97 term makes the second component irregular, and every value stays within ±1.5.
std::vector<float> test_signal(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::sin(0.7 * static_cast<double>(i) + 0.3) + 0.5 * std::cos(2.9 * static_cast<double>(i * i % 97)));
    return v;
}

enum backend_kind { SCALAR, VECTOR };

// The context is created in the member initialiser. SetUp installs the chosen backend into it and
// then creates the transform from FFT_BACKEND_SLOT. TearDown releases the transform and then the
// context.
struct fft_fixture : ::testing::TestWithParam<backend_kind> {
    fft_context* ctx = fft_context_create();
    fft_transform* t = nullptr;

    void SetUp() override
    {
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(GetParam() == SCALAR ? fft_install_scalar(ctx) : fft_install_simd(ctx), 0);
        t = ctx->table->create_transform(ctx, FFT_BACKEND_SLOT);
        ASSERT_NE(t, nullptr);
    }
    void TearDown() override
    {
        // The null check lets a test destroy the transform itself and clear t, as
        // FailedSetupRefusesToRun does.
        if (t != nullptr)
            t->ops->destroy_transform(t);
        ctx->table->destroy(ctx);
    }
    // Packs kind and size into an fft_setup and returns the backend's status code unchanged.
    int32_t setup(int32_t kind, int32_t size)
    {
        fft_setup s = {kind, size};
        return t->ops->setup(t, &s);
    }
};

TEST_P(fft_fixture, ComplexMatchesDft)
{
    // A freshly created transform already reports a complex, 64-point setup before any setup call.
    EXPECT_EQ(t->setup.kind, FFT_KIND_COMPLEX);
    EXPECT_EQ(t->setup.size, 64);
    for (int32_t n : {1, 2, 4, 8, 16, 32, 64, 256, 1024, 4096}) {
        ASSERT_EQ(setup(FFT_KIND_COMPLEX, n), 0) << n;
        // Complex data is interleaved real and imaginary, so every buffer holds 2n floats.
        std::vector<float> in = test_signal(2 * static_cast<size_t>(n)), out(2 * static_cast<size_t>(n)), back(in.size());
        std::vector<cd> x(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            x[static_cast<size_t>(i)] = {in[2 * static_cast<size_t>(i)], in[2 * static_cast<size_t>(i) + 1]};
        ASSERT_EQ(t->ops->forward(t, in.data(), out.data()), 0);
        // The quadratic reference is only computed up to 1024 points. At 4096, want is empty, the
        // bin loop is skipped and only the round trip is checked.
        std::vector<cd> want = n <= 1024 ? dft(x, false) : std::vector<cd>();
        // The error bound grows as n log2 n, and max(n, 2) keeps log2 from being zero at n = 1.
        // For example, n = 64 gives 1e-5 * 64 * 6 = 3.84e-3.
        double tol = 1e-5 * n * std::log2(std::max(n, 2));
        for (size_t k = 0; k < want.size(); ++k) {
            ASSERT_NEAR(out[2 * k], want[k].real(), tol) << "size " << n << " bin " << k;
            ASSERT_NEAR(out[2 * k + 1], want[k].imag(), tol) << "size " << n << " bin " << k;
        }
        // Unnormalised inverse: the input times N.
        ASSERT_EQ(t->ops->inverse(t, out.data(), back.data()), 0);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(back[i], in[i] * static_cast<float>(n), tol * 2) << "size " << n << " value " << i;
    }
}

TEST_P(fft_fixture, RealMatchesDft)
{
    for (int32_t n : {2, 4, 8, 16, 32, 64, 128, 1024, 4096}) {
        ASSERT_EQ(setup(FFT_KIND_REAL, n), 0) << n;
        // The real forward output packs n floats: out[0] is the DC bin, out[1] is the real part of
        // bin n / 2, and bins 1 to n / 2 - 1 follow as re/im pairs. For n = 8, bin 1 sits at
        // out[2] and out[3], and bin 3 at out[6] and out[7].
        std::vector<float> in = test_signal(static_cast<size_t>(n)), out(static_cast<size_t>(n));
        ASSERT_EQ(t->ops->forward(t, in.data(), out.data()), 0);
        std::vector<cd> x(in.begin(), in.end());
        std::vector<cd> want = dft(x, false);
        double tol = 1e-5 * n * std::log2(n);
        EXPECT_NEAR(out[0], want[0].real(), tol) << n;
        EXPECT_NEAR(out[1], want[static_cast<size_t>(n / 2)].real(), tol) << n;
        for (int32_t k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(out[2 * static_cast<size_t>(k)], want[static_cast<size_t>(k)].real(), tol) << "size " << n << " bin " << k;
            ASSERT_NEAR(out[2 * static_cast<size_t>(k) + 1], want[static_cast<size_t>(k)].imag(), tol) << "size " << n << " bin " << k;
        }
        std::vector<float> back(static_cast<size_t>(n));
        int32_t r = t->ops->inverse(t, out.data(), back.data());
        // The vector backend has no real inverse and returns DSP_ERR_UNSUPPORTED, so its round
        // trip is skipped.
        if (GetParam() == VECTOR) {
            EXPECT_EQ(r, DSP_ERR_UNSUPPORTED);
            continue;
        }
        ASSERT_EQ(r, 0);
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_NEAR(back[i], in[i] * static_cast<float>(n), tol * 2) << "size " << n << " sample " << i;
    }
}

TEST_P(fft_fixture, ImpulseAndConstant)
{
    // A unit impulse has a flat spectrum. Every real slot (out[0], out[1] and each even index) is
    // 1, and every imaginary slot is 0.
    ASSERT_EQ(setup(FFT_KIND_REAL, 4096), 0);
    std::vector<float> in(4096, 0.0f), out(4096);
    in[0] = 1;
    ASSERT_EQ(t->ops->forward(t, in.data(), out.data()), 0);
    for (size_t k = 0; k < 4096; ++k)
        ASSERT_NEAR(out[k], (k == 0 || k == 1 || k % 2 == 0) ? 1.0f : 0.0f, 1e-6) << k;
    // A constant input puts all of its energy in DC (4096), so every other slot, including the
    // Nyquist one in out[1], is near zero.
    std::fill(in.begin(), in.end(), 1.0f);
    ASSERT_EQ(t->ops->forward(t, in.data(), out.data()), 0);
    EXPECT_NEAR(out[0], 4096.0f, 1e-3);
    for (size_t k = 1; k < 4096; ++k)
        ASSERT_NEAR(out[k], 0.0f, 2e-3) << k;
}

TEST_P(fft_fixture, SetupRulesAndTables)
{
    // A new transform is a complex one of 64 points; {real, 4096} grows both
    // tables, the same setup again rebuilds nothing.
    int32_t bitrev_capacity = t->bitrev_capacity, twiddle_capacity = t->twiddle_capacity;
    ASSERT_EQ(setup(FFT_KIND_REAL, 4096), 0);
    EXPECT_GT(t->bitrev_capacity, bitrev_capacity);
    EXPECT_GT(t->twiddle_capacity, twiddle_capacity);
    float* twiddles = t->twiddles;
    // The sentinel shows whether the repeated identical setup rewrites the twiddle table.
    twiddles[0] = 12345.0f;  // rebuilt only when the content must change
    ASSERT_EQ(setup(FFT_KIND_REAL, 4096), 0);
    EXPECT_EQ(t->twiddles[0], 12345.0f);
    // Keeping the size but switching the kind forces the vector backend to rebuild its twiddles;
    // the scalar backend is not checked here.
    EXPECT_EQ(setup(FFT_KIND_COMPLEX, 4096), 0);
    if (GetParam() == VECTOR)
        EXPECT_NE(t->twiddles[0], 12345.0f) << "kind switch rebuilds the vector twiddles";
    EXPECT_EQ(t->twiddles, twiddles) << "tables only grow";

    // These sizes are refused: zero, the non-powers of two 3 and 12, a negative value and twice
    // the maximum.
    for (int32_t bad : {0, 3, -4, FFT_MAX_SIZE * 2, 12})
        EXPECT_EQ(setup(FFT_KIND_COMPLEX, bad), DSP_ERR_INVALID) << bad;
    EXPECT_EQ(setup(FFT_KIND_REAL, 1), DSP_ERR_INVALID) << "a real transform needs two samples";
    EXPECT_EQ(t->setup.size, 4096) << "rejected setups change nothing";
    // Size 1 and FFT_MAX_SIZE are both accepted for a complex transform.
    EXPECT_EQ(setup(FFT_KIND_COMPLEX, 1), 0);
    EXPECT_EQ(setup(FFT_KIND_COMPLEX, FFT_MAX_SIZE), 0);

    float a[8] = {}, b[8] = {};
    EXPECT_EQ(t->ops->setup(nullptr, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(t->ops->forward(t, nullptr, b), DSP_ERR_NULL);
    EXPECT_EQ(t->ops->forward(t, a, nullptr), DSP_ERR_NULL);
    EXPECT_EQ(t->ops->inverse(nullptr, a, b), DSP_ERR_NULL);
    // bit_reverse reverses log2(size) bits: 1 in 3 bits is 001 → 100 = 4, and 6 is 110 → 011 = 3.
    // A size of 1 has no bits, so the result is 0.
    EXPECT_EQ(t->ops->bit_reverse(1, 8), 4);
    EXPECT_EQ(t->ops->bit_reverse(6, 8), 3);
    EXPECT_EQ(t->ops->bit_reverse(5, 1), 0);
}

// A setup whose table allocation fails keeps the recorded setup, and the
// transform refuses to run until a setup succeeds.
TEST_P(fft_fixture, FailedSetupRefusesToRun)
{
    counting_allocator counter;
    counter.tolerate_foreign = true;
    // The context's hooks are swapped for the counter's, and saved restores them at the end.
    alloc_hooks saved = ctx->hooks;
    // Round k makes the k-th counted allocation fail during the larger setup (65536 points, then
    // 131072). Afterwards the recorded size stays 64, yet forward refuses with DSP_ERR_ALLOC until
    // a setup succeeds again.
    for (int64_t k = 1; k <= 2; ++k) {
        // Resetting calls makes fail_at count only the allocations made in this round.
        counter.calls = 0;
        counter.fail_at = k;
        ctx->hooks = counter.hooks();
        ASSERT_EQ(setup(FFT_KIND_COMPLEX, 64), 0);
        EXPECT_EQ(setup(FFT_KIND_COMPLEX, 65536 * k), DSP_ERR_ALLOC);
        EXPECT_EQ(t->setup.size, 64);
        std::vector<float> in(128, 1.0f), out(128);
        EXPECT_EQ(t->ops->forward(t, in.data(), out.data()), DSP_ERR_ALLOC);
        // A fail_at of -1 stops the counter from failing any further allocation.
        counter.fail_at = -1;
        ASSERT_EQ(setup(FFT_KIND_COMPLEX, 64), 0);
        EXPECT_EQ(t->ops->forward(t, in.data(), out.data()), 0);
        // 64 complex points of 1 + 1i give DC = 64 + 64i, so its real part is 64.
        EXPECT_NEAR(out[0], 64.0f, 1e-4);
    }
    // The transform is destroyed while the counter's hooks are still installed, so blocks it got
    // through them go back through them; clearing t then makes TearDown skip it.
    t->ops->destroy_transform(t);
    t = nullptr;
    ctx->hooks = saved;
}

// Runs every fixture test once per backend, with the names Scalar and Vector.
INSTANTIATE_TEST_SUITE_P(Backends, fft_fixture, ::testing::Values(SCALAR, VECTOR),
                         [](const ::testing::TestParamInfo<backend_kind>& i) {
                             return std::string(i.param == SCALAR ? "Scalar" : "Vector");
                         });

// Index bit reversal over every size an int32 holds: the largest need 31
// bits, which must be found without shifting a 32-bit value by 32 (the
// sanitizer build reports such a shift).
TEST(FftBitReverse, EveryInt32SizeUpToThirtyOneBits)
{
    struct point {
        int32_t index, size, expected;
    };
    // Size 0 and negative sizes give 0. For {1, 1 << 30}, 30 bits are reversed, so bit 0 moves to
    // bit 29. For {1, (1 << 30) + 1}, the size rounds up to 31 bits, so 1 becomes 1 << 30.
    const point cases[] = {
        {1, 8, 4},
        {6, 8, 3},
        {5, 1, 0},
        {5, 0, 0},
        {5, -8, 0},
        {3, 5, 6},  // a size that is no power of two uses ceil(log2) bits
        {1, 1 << 30, 1 << 29},
        {(1 << 30) - 2, 1 << 30, (1 << 29) - 1},
        {1, (1 << 30) + 1, 1 << 30},
        {1, INT32_MAX, 1 << 30},
        {1 << 30, INT32_MAX, 1},
        {INT32_MAX - 1, INT32_MAX, (1 << 30) - 1},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {0x2AAAAAAA, INT32_MAX, 0x2AAAAAAA},  // 31-bit 0101...0 reads alike backwards
        {0x12345678, INT32_MAX, 0x0F351624},
        {-1, INT32_MAX, INT32_MAX},  // only the low 31 bits count
    };
    for (const point& c : cases)
        EXPECT_EQ(fft_bit_reverse(c.index, c.size), c.expected) << c.index << " of " << c.size;
}

TEST(FftContext, SlotsAndInstallOrder)
{
    fft_context* ctx = fft_context_create();
    ASSERT_NE(ctx, nullptr);
    // Creating from an empty slot or from a null context yields nullptr.
    EXPECT_EQ(ctx->table->create_transform(ctx, FFT_BACKEND_SLOT), nullptr) << "empty slot";
    EXPECT_EQ(ctx->table->create_transform(nullptr, FFT_BACKEND_SLOT), nullptr);
    ASSERT_EQ(fft_install_scalar(ctx), 0);
    // The backend and its destroy and create entries are recorded to show that installing the SIMD
    // backend afterwards keeps all three and swaps only the transform ops.
    fft_backend* b = ctx->backends[FFT_BACKEND_SLOT];
    auto destroy = b->destroy;
    auto create = b->create_transform;
    ASSERT_EQ(fft_install_simd(ctx), 0);
    EXPECT_EQ(ctx->backends[FFT_BACKEND_SLOT], b) << "same backend, new transform entries";
    EXPECT_EQ(b->destroy, destroy);
    EXPECT_EQ(b->create_transform, create);
    auto vector_forward = b->ops.forward;
    // Installing scalar after vector leaves the vector forward entry in place.
    ASSERT_EQ(fft_install_scalar(ctx), 0);
    EXPECT_EQ(b->ops.forward, vector_forward) << "scalar does not replace an installed backend";
    // Each of these slot numbers yields nullptr.
    for (int32_t slot : {-1, 0, 5})
        EXPECT_EQ(ctx->table->create_transform(ctx, slot), nullptr) << slot;
    EXPECT_EQ(fft_install_simd(nullptr), DSP_ERR_NULL);
    EXPECT_EQ(fft_install_scalar(nullptr), DSP_ERR_NULL);
    ctx->table->destroy(ctx);
    // The call with null only checks that destroying a null context returns without crashing.
    fft_context_destroy(nullptr);
}

}  // namespace
