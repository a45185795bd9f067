// FFT context: holds the backends in numbered slots and hands out transforms
// that own their bit-reversal and twiddle tables.
#include "fft_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps FFT backends in numbered slots of a context and creates transforms from them; each
// transform owns its bit-reversal and twiddle tables. All memory, including the context, goes
// through the context's allocate and release entries, which call its hooks. Installing the SIMD
// entries fills the shared backend slot, or overwrites an installed scalar backend's entries in
// place. Installing the scalar entries only fills an empty slot. A transform keeps a pointer to
// its backend's ops, so the context must outlive its transforms, and entry changes reach
// transforms that already exist.
void* fft_context_alloc(fft_context* ctx, uint64_t size)
{
    if (ctx == nullptr)
        return nullptr;
    return ctx->hooks.alloc(ctx->hooks.user, size);
}

void fft_context_free(fft_context* ctx, void* pointer)
{
    if (ctx == nullptr || pointer == nullptr)
        return;
    ctx->hooks.free(ctx->hooks.user, pointer);
}

fft_transform* fft_context_create_transform(fft_context* ctx, int32_t slot)
{
    // An out-of-range slot or an empty slot both give null.
    if (ctx == nullptr || slot < 0 || slot >= FFT_NUM_SLOTS || ctx->backends[slot] == nullptr)
        return nullptr;
    fft_backend* b = ctx->backends[slot];
    return b->create_transform(b);
}

}  // namespace

void* fft_default_alloc(void* /*user*/, uint64_t size)
{
    return std::malloc(static_cast<size_t>(size));
}

void fft_default_free(void* /*user*/, void* pointer)
{
    std::free(pointer);
}

// Reverses the low log2(size) bits of index. With size 8 (3 bits), index 1 (001) gives 4 (100) and
// index 6 (110) gives 3 (011). Sizes below 2 always give 0.
int32_t fft_bit_reverse(int32_t index, int32_t size)
{
    if (size < 2)
        return 0;
    // Up to 31 bits: every positive int32 size, with no shift by 32.
    int32_t bits = fft_log2(size);
    uint32_t in = static_cast<uint32_t>(index);
    uint32_t out = 0;
    for (int32_t j = 0; j < bits; ++j)
        out |= ((in >> (bits - 1 - j)) & 1u) << j;
    return static_cast<int32_t>(out);
}

bool fft_size_valid(int32_t size)
{
    // A power of two has one bit set, so size & (size - 1) is zero only for powers of two from 1
    // to FFT_MAX_SIZE.
    return size >= 1 && size <= FFT_MAX_SIZE && (size & (size - 1)) == 0;
}

// Returns the smallest bit count whose power of two reaches size: 8 gives 3, 1 gives 0, and 5
// gives 3. A negative size becomes a large unsigned value and stops at 31.
int32_t fft_log2(int32_t size)
{
    // Unsigned and capped at 31 so no size makes the shift overflow.
    int32_t bits = 0;
    while (bits < 31 && (uint32_t{1} << bits) < static_cast<uint32_t>(size))
        ++bits;
    return bits;
}

int32_t fft_reserve_bitrev(fft_transform* t, int32_t entries)
{
    // An existing table large enough is reused as it is. A new table is allocated before the old
    // one is released, so a failure leaves the old table in place.
    if (entries <= t->bitrev_capacity && t->bitrev != nullptr)
        return 0;
    fft_context* ctx = t->ops->context;
    int32_t* table = static_cast<int32_t*>(ctx->allocate(ctx, sizeof(int32_t) * static_cast<uint64_t>(entries)));
    if (table == nullptr)
        return DSP_ERR_ALLOC;
    ctx->release(ctx, t->bitrev);
    t->bitrev = table;
    t->bitrev_capacity = entries;
    // The contents are not copied, so the length is reset and setup must refill the table.
    t->bitrev_length = 0;
    return 0;
}

int32_t fft_reserve_twiddles(fft_transform* t, int32_t floats)
{
    if (floats <= t->twiddle_capacity && t->twiddles != nullptr)
        return 0;
    fft_context* ctx = t->ops->context;
    float* table = static_cast<float*>(ctx->allocate(ctx, sizeof(float) * static_cast<uint64_t>(floats)));
    if (table == nullptr)
        return DSP_ERR_ALLOC;
    ctx->release(ctx, t->twiddles);
    t->twiddles = table;
    t->twiddle_capacity = floats;
    t->twiddle_length = 0;
    return 0;
}

void fft_destroy_transform(fft_transform* t)
{
    if (t == nullptr)
        return;
    fft_context* ctx = t->ops->context;
    ctx->release(ctx, t->bitrev);
    ctx->release(ctx, t->twiddles);
    ctx->release(ctx, t);
}

fft_transform* fft_backend_create_transform(fft_backend* b)
{
    if (b == nullptr)
        return nullptr;
    fft_context* ctx = b->ops.context;
    fft_transform* t = static_cast<fft_transform*>(ctx->allocate(ctx, sizeof(fft_transform)));
    if (t == nullptr)
        return nullptr;
    std::memset(t, 0, sizeof(fft_transform));
    t->ops = &b->ops;
    // Every transform starts as a 64-point complex one. If that setup fails, the transform and any
    // tables it got are freed.
    fft_setup initial = {FFT_KIND_COMPLEX, 64};
    if (b->ops.setup(t, &initial) != 0) {
        fft_destroy_transform(t);
        return nullptr;
    }
    return t;
}

void fft_backend_destroy(fft_backend* b)
{
    if (b == nullptr)
        return;
    fft_context* ctx = b->ops.context;
    ctx->release(ctx, b);
}

fft_context* fft_context_create()
{
    // Allocated with std::malloc but returned through hooks.free, which with the default hooks is
    // std::free.
    fft_context* ctx = static_cast<fft_context*>(std::malloc(sizeof(fft_context)));
    if (ctx == nullptr)
        return nullptr;
    std::memset(ctx, 0, sizeof(fft_context));
    ctx->hooks.alloc = fft_default_alloc;
    ctx->hooks.free = fft_default_free;
    ctx->hooks.user = nullptr;
    ctx->allocate = fft_context_alloc;
    ctx->release = fft_context_free;
    ctx->table = static_cast<fft_context_table*>(std::malloc(sizeof(fft_context_table)));
    if (ctx->table == nullptr) {
        // fft_context_free ignores a null pointer, so destroying with no table here frees only the
        // context.
        fft_context_destroy(ctx);
        return nullptr;
    }
    ctx->table->destroy = fft_context_destroy;
    ctx->table->create_transform = fft_context_create_transform;
    return ctx;
}

void fft_context_destroy(fft_context* ctx)
{
    if (ctx == nullptr)
        return;
    for (fft_backend*& b : ctx->backends) {
        if (b != nullptr)
            b->destroy(b);
        b = nullptr;
    }
    ctx->release(ctx, ctx->table);
    ctx->hooks.free(ctx->hooks.user, ctx);
}

namespace {

fft_backend* new_backend(fft_context* ctx)
{
    fft_backend* b = static_cast<fft_backend*>(ctx->allocate(ctx, sizeof(fft_backend)));
    if (b == nullptr)
        return nullptr;
    // The setup, forward and inverse entries stay null for one of the install functions to fill.
    std::memset(b, 0, sizeof(fft_backend));
    b->destroy = fft_backend_destroy;
    b->create_transform = fft_backend_create_transform;
    b->ops.destroy_transform = fft_destroy_transform;
    b->ops.context = ctx;
    b->ops.bit_reverse = fft_bit_reverse;
    return b;
}

}  // namespace

int32_t fft_install_simd(fft_context* ctx)
{
    if (ctx == nullptr)
        return DSP_ERR_NULL;
    if (ctx->backends[FFT_BACKEND_SLOT] == nullptr) {
        fft_backend* b = new_backend(ctx);
        if (b == nullptr)
            return DSP_ERR_ALLOC;
        ctx->backends[FFT_BACKEND_SLOT] = b;
    }
    fft_backend* b = ctx->backends[FFT_BACKEND_SLOT];
    // Overwrites the entries even when a scalar backend already occupies the slot.
    b->ops.setup = fft_simd_setup;
    b->ops.forward = fft_simd_forward;
    b->ops.inverse = fft_simd_inverse;
    return 0;
}

int32_t fft_install_scalar(fft_context* ctx)
{
    if (ctx == nullptr)
        return DSP_ERR_NULL;
    // Leaves any backend already in the slot untouched, so it never replaces the SIMD entries.
    if (ctx->backends[FFT_BACKEND_SLOT] != nullptr)
        return 0;
    fft_backend* b = new_backend(ctx);
    if (b == nullptr)
        return DSP_ERR_ALLOC;
    b->ops.setup = fft_scalar_setup;
    b->ops.forward = fft_scalar_forward;
    b->ops.inverse = fft_scalar_inverse;
    ctx->backends[FFT_BACKEND_SLOT] = b;
    return 0;
}
