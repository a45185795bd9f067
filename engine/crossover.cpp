// Crossover band splitter: a balanced tree of second-order Linkwitz-Riley
// stages; every stage adds its all-pass to the ancestors' other branches so
// that all bands carry the same phase and sum to an all-pass.
#include "zel_engine.h"
#include "iir_internal.h"

#include <cmath>
#include <cstring>

namespace {

// Passed to every low-pass, high-pass and all-pass add, so every filter on a band's path is built
// with the same order.
const int32_t CROSSOVER_LR_ORDER = 2;
const int32_t CROSSOVER_MAX_POLY_DEGREE = 8;  // degree read per path filter

bool omega_valid(float omega)
{
    // NaN fails both comparisons and is rejected.
    return omega >= CROSSOVER_OMEGA_MIN && omega <= CROSSOVER_OMEGA_MAX;
}

// Leaves no band buffers and zero counts, so the next grow test in set_params sees nothing
// available.
void free_buffers(crossover* x)
{
    mem_free(&x->hooks, x->band_buffers);
    x->band_buffers = nullptr;
    mem_free(&x->hooks, x->buffer_memory);
    x->buffer_memory = nullptr;
    x->num_buffers = 0;
    x->buffer_capacity = 0;
}

// Allocates one contiguous block of bands × block floats plus one pointer per band into it.
// Example: 3 bands with block 256 give 768 floats and pointers at offsets 0, 256 and 512.
int32_t crossover_alloc_buffers(crossover* x)
{
    // Members are nulled as soon as they are released, so a failure leaves
    // nothing behind that destroy could free twice.
    free_buffers(x);
    int32_t bands = x->params.num_bands;
    int32_t block = x->params.block_size;
    uint64_t floats = static_cast<uint64_t>(bands) * static_cast<uint64_t>(block);
    float* memory = static_cast<float*>(mem_alloc(&x->hooks, floats * sizeof(float)));
    if (memory == nullptr)
        return DSP_ERR_ALLOC;
    float** pointers = static_cast<float**>(mem_alloc(&x->hooks, sizeof(float*) * static_cast<uint64_t>(bands)));
    if (pointers == nullptr) {
        // If the pointer array fails, the float block is released so nothing is left
        // half-attached.
        mem_free(&x->hooks, memory);
        return DSP_ERR_ALLOC;
    }
    x->buffer_memory = memory;
    x->band_buffers = pointers;
    x->num_buffers = bands;
    // Capacity is counted in floats; set_params has already checked that the product fits int32.
    x->buffer_capacity = static_cast<int32_t>(floats);
    for (int32_t i = 0; i < bands; ++i)
        pointers[i] = memory + static_cast<size_t>(i) * static_cast<size_t>(block);
    return 0;
}

// Respaces the band pointers by the new block size inside the existing block. It relies on
// num_buffers and buffer_capacity covering the new shape, which the grow test guarantees.
void crossover_relink_buffers(crossover* x)
{
    for (int32_t i = 0; i < x->params.num_bands; ++i)
        x->band_buffers[i] = x->buffer_memory + static_cast<size_t>(i) * static_cast<size_t>(x->params.block_size);
}

// Stage c splits crossover range a..b: its low side holds crossovers a..c-1 and its high side
// c+1..b. Each child takes the middle of its side. Example with 5 bands: the root is 1, its left
// child 0, its right child 2, and 2's right child 3.
int32_t crossover_wire_stage(crossover* x, crossover_stage* stage, int32_t c, int32_t a, int32_t b)
{
    stage->index = c;
    double omega = static_cast<double>(x->params.omega[c]);
    // Clearing here works only because a stage is wired before its descendants, so the all-passes
    // they append to this stage's filters come after the clear.
    stage->lowpass->ops.clear(stage->lowpass);
    int32_t result = stage->lowpass->ops.add_linkwitz_riley_lowpass(stage->lowpass, CROSSOVER_LR_ORDER, omega);
    if (result != 0)
        return result;
    stage->highpass->ops.clear(stage->highpass);
    result = stage->highpass->ops.add_linkwitz_riley_highpass(stage->highpass, CROSSOVER_LR_ORDER, omega);
    if (result != 0)
        return result;

    // Bands that bypass this stage still need its phase shift.
    for (crossover_stage* ancestor = stage->parent; ancestor != nullptr; ancestor = ancestor->parent) {
        // When crossover c lies below an ancestor's split, the ancestor's high-side bands never
        // pass c, so its high-pass receives c's all-pass, and the low-pass otherwise. Example with
        // 3 bands: stage 1 adds its all-pass to root 0's low-pass.
        iir_filter* other = c < ancestor->index ? ancestor->highpass : ancestor->lowpass;
        result = other->ops.add_allpass(other, CROSSOVER_LR_ORDER, omega);
        if (result != 0)
            return result;
    }

    stage->left = nullptr;
    stage->right = nullptr;
    if (a < c) {
        // Midpoint of a..c-1, rounded down.
        crossover_stage* child = &x->stages[a + (c - a - 1) / 2];
        child->parent = stage;
        stage->left = child;
        result = crossover_wire_stage(x, child, a + (c - a - 1) / 2, a, c - 1);
        if (result != 0)
            return result;
    }
    if (c < b) {
        // Midpoint of c+1..b, rounded down.
        crossover_stage* child = &x->stages[c + (b - c + 1) / 2];
        child->parent = stage;
        stage->right = child;
        result = crossover_wire_stage(x, child, c + (b - c + 1) / 2, c + 1, b);
    }
    return result;
}

int32_t crossover_rewire(crossover* x)
{
    x->root = nullptr;
    int32_t n = x->params.num_bands;
    if (n < 2)
        return 0;
    // Example root indices: 2 bands give stage 0 and 4 bands give stage 1. With one band there is
    // no root, and process only copies the input.
    crossover_stage* root = &x->stages[(n - 2) / 2];
    root->parent = nullptr;
    x->root = root;
    return crossover_wire_stage(x, root, (n - 2) / 2, 0, n - 2);
}

// Grows the stage array to num_bands - 1, moving existing filter objects and creating new ones.
// The array never shrinks, so num_stages can exceed the active crossover count.
int32_t crossover_build_stages(crossover* x)
{
    int32_t count = x->params.num_bands - 1;
    uint64_t bytes = sizeof(crossover_stage) * static_cast<uint64_t>(count);
    crossover_stage* stages = static_cast<crossover_stage*>(mem_alloc(&x->hooks, bytes));
    if (stages == nullptr)
        return DSP_ERR_ALLOC;
    std::memset(stages, 0, static_cast<size_t>(bytes));
    for (int32_t i = 0; i < x->num_stages; ++i) {
        // Filters move along; the links are rebuilt by the wiring.
        stages[i].index = x->stages[i].index;
        stages[i].lowpass = x->stages[i].lowpass;
        stages[i].highpass = x->stages[i].highpass;
    }
    int32_t result = 0;
    for (int32_t i = x->num_stages; i < count && result == 0; ++i) {
        stages[i].lowpass = iir_create(&x->hooks);
        if (stages[i].lowpass == nullptr) {
            result = DSP_ERR_ALLOC;
            break;
        }
        stages[i].highpass = iir_create(&x->hooks);
        if (stages[i].highpass == nullptr)
            result = DSP_ERR_ALLOC;
    }
    // The count is set even on failure. Slots left zeroed hold null filters, which destroy skips.
    x->num_stages = count;
    mem_free(&x->hooks, x->stages);
    x->stages = stages;
    x->root = nullptr;
    if (result != 0)
        return result;
    return crossover_rewire(x);
}

void crossover_destroy(crossover* x)
{
    if (x == nullptr)
        return;
    // Every allocated stage is visited, including those beyond the active count, so every filter
    // object is released.
    for (int32_t i = 0; i < x->num_stages; ++i) {
        if (x->stages[i].lowpass != nullptr)
            x->stages[i].lowpass->ops.destroy(x->stages[i].lowpass);
        if (x->stages[i].highpass != nullptr)
            x->stages[i].highpass->ops.destroy(x->stages[i].highpass);
    }
    mem_free(&x->hooks, x->stages);
    mem_free(&x->hooks, x->band_buffers);
    mem_free(&x->hooks, x->buffer_memory);
    alloc_hooks hooks = x->hooks;
    mem_free(&hooks, x);
}

int32_t crossover_set_params(crossover* x, const crossover_params* p)
{
    if (x == nullptr || p == nullptr)
        return DSP_ERR_NULL;
    if (x->error != 0)
        return x->error;
    // The record holds crossovers for at most nine bands, and the buffer
    // size must fit the int32 capacity.
    if (p->num_bands < 1 || p->num_bands > CROSSOVER_MAX_BANDS || p->block_size < 1)
        return DSP_ERR_INVALID;
    // The product is checked in 64 bits before the int32 products below are formed.
    if (static_cast<int64_t>(p->num_bands) * p->block_size > INT32_MAX)
        return DSP_ERR_INVALID;
    for (int32_t i = 0; i < p->num_bands - 1; ++i)
        if (!omega_valid(p->omega[i]))
            return DSP_ERR_INVALID;

    const crossover_params& old = x->params;
    // Both the float capacity and the pointer count must suffice. Example: after 2 bands × 512, a
    // change to 4 × 256 still fits 1024 floats but needs 4 pointers, so it grows.
    bool grow = p->num_bands * p->block_size > x->buffer_capacity || p->num_bands > x->num_buffers;
    bool relink = p->block_size != old.block_size || p->num_bands != old.num_bands;
    // Only the active omegas are compared; entries past num_bands - 1 are ignored.
    bool rewire = p->num_bands != old.num_bands;
    for (int32_t i = 0; !rewire && i < p->num_bands - 1; ++i)
        rewire = p->omega[i] != old.omega[i];

    // The params are stored first because alloc_buffers, relink and the wiring all read x->params.
    x->params = *p;
    int32_t result = 0;
    if (grow)
        result = crossover_alloc_buffers(x);
    else if (relink)
        crossover_relink_buffers(x);
    if (result == 0) {
        // build_stages rewires by itself; otherwise the filters are rebuilt only when the band
        // count or a frequency changed.
        if (p->num_bands - 1 > x->num_stages)
            result = crossover_build_stages(x);
        else if (rewire)
            result = crossover_rewire(x);
    }
    x->error = result;
    return result;
}

// Copies the input into band c+1's buffer, then filters in place: the input keeps the low-pass and
// the copy the high-pass. The low side recurses in the same buffer and the high side in band
// c+1's, so each band ends in its own buffer.
int32_t crossover_stage_process(crossover* x, crossover_stage* stage, float* input, int32_t frames)
{
    float* upper = x->band_buffers[stage->index + 1];
    std::memcpy(upper, input, sizeof(float) * static_cast<size_t>(frames));
    // Both branches at once: the same result as the two process calls.
    int32_t result = iir_process_pair(stage->lowpass, input, stage->highpass, upper, frames);
    if (result == 0 && stage->left != nullptr)
        result = crossover_stage_process(x, stage->left, input, frames);
    if (result == 0 && stage->right != nullptr)
        result = crossover_stage_process(x, stage->right, upper, frames);
    return result;
}

int32_t crossover_process(crossover* x, const float* input, int32_t frames, float*** bands)
{
    if (x == nullptr || input == nullptr || bands == nullptr)
        return DSP_ERR_NULL;
    if (x->error != 0)
        return x->error;
    // With zero frames the buffers are handed back untouched and no filter runs.
    if (frames == 0) {
        *bands = x->band_buffers;
        return 0;
    }
    if (frames < 0 || frames > x->params.block_size)
        return DSP_ERR_INVALID;
    // The caller's input is copied into band 0, so the splitting never writes to it.
    std::memcpy(x->band_buffers[0], input, sizeof(float) * static_cast<size_t>(frames));
    int32_t result = 0;
    // With one band there is no root, and band 0 is just a copy of the input.
    if (x->root != nullptr)
        result = crossover_stage_process(x, x->root, x->band_buffers[0], frames);
    // A filter error latches and blocks all later calls.
    x->error = result;
    *bands = x->band_buffers;
    return result;
}

int32_t crossover_reset(crossover* x)
{
    if (x == nullptr)
        return DSP_ERR_NULL;
    if (x->error != 0)
        return x->error;
    int32_t result = 0;
    // Only the active stages are reset; filters beyond num_bands - 1 keep their state.
    for (int32_t i = 0; i < x->params.num_bands - 1 && result == 0; ++i) {
        result = x->stages[i].lowpass->ops.reset(x->stages[i].lowpass);
        if (result == 0)
            result = x->stages[i].highpass->ops.reset(x->stages[i].highpass);
    }
    x->error = result;
    return result;
}

// Calls visit(filter) for each filter on band's path from the root; stops
// at the first nonzero result.
template <typename Visit>
int32_t walk_band_path(crossover* x, int32_t band, Visit visit)
{
    // Follows the one path a band's signal takes: bands above a stage's index take its high-pass
    // and right child, the others its low-pass and left child. Example with 3 bands: band 2 passes
    // root 0's high-pass, then stage 1's high-pass.
    crossover_stage* stage = x->root;
    while (stage != nullptr) {
        bool high = stage->index < band;
        int32_t result = visit(high ? stage->highpass : stage->lowpass);
        if (result != 0)
            return result;
        stage = high ? stage->right : stage->left;
    }
    return 0;
}

// On entry *count is the capacity of b and a in entries. The sections of the path filters are
// concatenated from root to leaf. On success *count becomes the number written; on
// DSP_ERR_TOO_SMALL it is unchanged and b and a may be partly filled.
int32_t crossover_get_coefficients(crossover* x, int32_t band, double* b, double* a, int32_t* count)
{
    if (x == nullptr || b == nullptr || a == nullptr || count == nullptr)
        return DSP_ERR_NULL;
    if (x->error != 0)
        return x->error;
    if (band < 0 || band >= x->params.num_bands || *count < 0)
        return DSP_ERR_INVALID;
    int32_t capacity = *count;
    int32_t written = 0;
    int32_t result = walk_band_path(x, band, [&](iir_filter* f) {
        double fb[CROSSOVER_FILTER_ENTRIES], fa[CROSSOVER_FILTER_ENTRIES];
        int32_t entries = CROSSOVER_FILTER_ENTRIES;
        int32_t r = f->ops.get_sections(f, fb, fa, &entries);
        if (r != 0)
            return r;
        if (written + entries > capacity)
            return static_cast<int32_t>(DSP_ERR_TOO_SMALL);
        std::memcpy(b + written, fb, sizeof(double) * static_cast<size_t>(entries));
        std::memcpy(a + written, fa, sizeof(double) * static_cast<size_t>(entries));
        written += entries;
        return 0;
    });
    if (result == 0)
        *count = written;
    return result;
}

// Multiplies the path filters' polynomials into num and den, which need *degree + 1 entries each.
// Both start at 1, so one band returns degree 0.
int32_t crossover_get_band_polynomial(crossover* x, int32_t band, double* num, double* den, int32_t* degree)
{
    if (x == nullptr || num == nullptr || den == nullptr || degree == nullptr)
        return DSP_ERR_NULL;
    if (x->error != 0)
        return x->error;
    if (band < 0 || band >= x->params.num_bands || *degree < 0)
        return DSP_ERR_INVALID;
    int32_t capacity = *degree;
    int32_t d = 0;
    num[0] = 1.0;
    den[0] = 1.0;
    int32_t result = walk_band_path(x, band, [&](iir_filter* f) {
        double fn[CROSSOVER_MAX_POLY_DEGREE + 1], fd[CROSSOVER_MAX_POLY_DEGREE + 1];
        int32_t fdeg = CROSSOVER_MAX_POLY_DEGREE;
        int32_t r = f->ops.get_polynomial(f, fn, fd, &fdeg);
        if (r != 0)
            return r;
        if (d + fdeg > capacity)
            return static_cast<int32_t>(DSP_ERR_TOO_SMALL);
        // The new top coefficients are zeroed so the convolution below reads zeros past the old
        // degree.
        for (int32_t j = d + 1; j <= d + fdeg; ++j) {
            num[j] = 0.0;
            den[j] = 0.0;
        }
        d += fdeg;
        // The convolution runs in place from the highest index down, so every num[j-k] read still
        // holds the old value. Example: {1,1} times {1,1} gives {1,2,1}.
        for (int32_t j = d; j >= 0; --j) {
            double ns = 0.0, ds = 0.0;
            // Limiting k to min(j, fdeg) keeps j - k non-negative and stays inside the filter's
            // coefficients.
            for (int32_t k = 0; k <= (j < fdeg ? j : fdeg); ++k) {
                ns += fn[k] * num[j - k];
                ds += fd[k] * den[j - k];
            }
            num[j] = ns;
            den[j] = ds;
        }
        return 0;
    });
    if (result == 0)
        *degree = d;
    return result;
}

}  // namespace

// Starts with one band and the initial block size, so process works before any set_params call and
// passes the input through as band 0.
crossover* crossover_create(const alloc_hooks* hooks)
{
    alloc_hooks copy = {};
    if (hooks != nullptr)
        copy = *hooks;
    crossover* x = static_cast<crossover*>(mem_alloc(&copy, sizeof(crossover)));
    if (x == nullptr)
        return nullptr;
    std::memset(x, 0, sizeof(crossover));
    x->ops.destroy = crossover_destroy;
    x->ops.set_params = crossover_set_params;
    x->ops.process = crossover_process;
    x->ops.reset = crossover_reset;
    x->ops.get_band_polynomial = crossover_get_band_polynomial;
    x->ops.get_coefficients = crossover_get_coefficients;
    x->hooks = copy;
    x->params.num_bands = 1;
    x->params.block_size = CROSSOVER_INITIAL_BLOCK_SIZE;
    if (crossover_alloc_buffers(x) != 0) {
        crossover_destroy(x);
        return nullptr;
    }
    // The stage array starts empty; the first set_params with two or more
    // bands allocates it.
    return x;
}
