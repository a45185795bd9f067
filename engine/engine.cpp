// Multiband engine: per-channel crossover trees, one linked compressor per
// band, metering and output capture, processed in chunks of 64 frames.
#include "zel_engine.h"
#include "simd.h"

#include <cmath>
#include <cstring>

#ifdef ZEL_HAVE_SSE2
#include <xmmintrin.h>
#endif

namespace {

// Splits each channel's buffer into bands with its own crossover tree, runs one compressor per
// band across all channels, and sums the bands back into the caller's buffer in place.
// engine_create builds the engine with defaults. engine_set_params validates the parameters,
// stores them, and grows or reconfigures only what changed. Before every process call the caller
// sets one buffer per channel, because processing clears those pointers. Any nonzero result is
// kept in e->error, and every later entry except destroy returns it. With monitoring on, process
// fills a packet with levels, per-band gain changes and an optional int16 capture of the output.
const float TWO_PI_F = 6.2831855f;
const float ENGINE_OMEGA_FLOOR = 3.1415926e-5f;  // pi * 1e-5, rad/sample
const float ENGINE_OMEGA_CEILING = 3.14f;        // rad/sample
const float CAPTURE_FULL_SCALE = 32767.0f;       // int16 value of the output peak
const float CAPTURE_QUIET_POWER = 1e-6f;         // below this peak power the fixed scale is used

// Flush-to-zero and denormals-are-zero for the duration of one process call:
// a decaying filter tail after the signal stops would otherwise run through
// denormal arithmetic and cost far more than the signal itself.
struct denormal_guard {
#ifdef ZEL_HAVE_SSE2
    // The control/status register value at construction, put back by the destructor on every
    // return path of process.
    unsigned int saved;
    denormal_guard() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~denormal_guard() { _mm_setcsr(saved); }
#endif
};

bool is_finite(float v)
{
    return std::isfinite(v);
}

// Converts Hz to radians per sample, clamped to the floor and to a ceiling just under pi. For
// example, 1000 Hz at 48000 gives 1000 * 6.2831855 / 48000 ≈ 0.1309, and 0 Hz gives the floor. A
// NaN fails both comparisons and comes out as the ceiling.
float hz_to_omega(float hz, int32_t rate)
{
    float omega = hz * TWO_PI_F / static_cast<float>(rate);
    if (omega < ENGINE_OMEGA_FLOOR)
        return ENGINE_OMEGA_FLOOR;
    return omega < ENGINE_OMEGA_CEILING ? omega : ENGINE_OMEGA_CEILING;
}

// Power to decibels: 1.0 gives 0 dB and 0.01 gives -20 dB. Zero power would give -inf, so callers
// start their peaks from MONITORING_POWER_FLOOR.
float power_to_db(float power)
{
    return 10.0f * log10f(power);
}

void set_default_params(engine_params* p)
{
    // Zeroing first leaves every field not set below at zero: gains, thresholds, sidechain levels,
    // monitoring, solo and bypass.
    std::memset(p, 0, sizeof(engine_params));
    p->max_frames = ENGINE_DEFAULT_MAX_FRAMES;
    p->num_channels = ENGINE_DEFAULT_NUM_CHANNELS;
    p->sample_rate = ENGINE_DEFAULT_SAMPLE_RATE;
    p->wet_percent = ENGINE_DEFAULT_WET_PERCENT;
    p->num_bands = ENGINE_DEFAULT_NUM_BANDS;
    for (engine_band_params& b : p->bands) {
        b.ratio = ENGINE_DEFAULT_RATIO;
        b.attack_ms = ENGINE_DEFAULT_ATTACK_MS;
        b.release_ms = ENGINE_DEFAULT_RELEASE_MS;
    }
    // Fills every crossover slot, not only the num_bands - 1 in use, so raising the band count
    // later starts from defaults.
    for (int32_t i = 0; i < ENGINE_MAX_CROSSOVERS; ++i)
        p->crossover_hz[i] = ENGINE_DEFAULT_CROSSOVER_HZ[i];
}

bool params_valid(const engine_params* p)
{
    if (p->max_frames < 1 || p->num_channels < 1 || p->sample_rate < 1)
        return false;
    // The capture holds num_channels * max_frames int16 samples after the
    // header and its byte length is reported as int32.
    int64_t samples = static_cast<int64_t>(p->num_channels) * p->max_frames;
    if (samples > (INT32_MAX - MONITORING_HEADER_SIZE) / 2)
        return false;
    if (!is_finite(p->wet_percent) || p->wet_percent < 0.0f || p->wet_percent > 100.0f)
        return false;
    if (!is_finite(p->input_gain_db) || !is_finite(p->output_gain_db))
        return false;
    if (p->num_bands < 1 || p->num_bands > ENGINE_MAX_BANDS)
        return false;
    // Only the active bands are checked; slots at num_bands and above may hold anything.
    for (int32_t b = 0; b < p->num_bands; ++b) {
        const engine_band_params& band = p->bands[b];
        if (!is_finite(band.threshold_db) || !is_finite(band.ratio) || band.ratio < 1.0f
            || !is_finite(band.gain_db) || !is_finite(band.attack_ms) || band.attack_ms < 0.001f
            || !is_finite(band.release_ms) || band.release_ms < 0.001f || !is_finite(band.sidechain_level_db))
            return false;
    }
    for (int32_t i = 0; i < p->num_bands - 1; ++i) {
        float hz = p->crossover_hz[i];
        // Written as a negated range test so that a NaN frequency is also rejected.
        if (!(hz >= CROSSOVER_MIN_HZ && hz <= CROSSOVER_MAX_HZ))
            return false;
    }
    // The unsigned cast turns negative modes into large values, so one comparison rejects both
    // negatives and values above ENGINE_SIDECHAIN_PER_BAND.
    if (static_cast<uint32_t>(p->sidechain_mode) > ENGINE_SIDECHAIN_PER_BAND)
        return false;
    return is_finite(p->sidechain_level_db);
}

// Builds band b's compressor settings from the engine parameters, blending toward unity by the wet
// amount w.
int32_t engine_update_band(engine* e, int32_t b)
{
    const engine_params& p = e->params;
    const engine_band_params& band = p.bands[b];
    float w = p.wet_percent / 100.0f;
    compressor_params cp;
    cp.num_channels = p.num_channels;
    cp.input_gain_db = p.input_gain_db;
    // At w = 1 the make-up is band gain plus output gain. At w = 0 it is -input_gain_db, which
    // cancels the input gain the compressor applies. For example, w = 0.5, band gain 6, output 0
    // and input 4 give 3 - 2 = 1 dB.
    cp.makeup_db = (band.gain_db + p.output_gain_db) * w - (1.0f - w) * p.input_gain_db;
    cp.threshold_db = band.threshold_db;
    // Scales the slope reduction by w: w = 1 keeps the ratio and w = 0 gives 1 (no compression).
    // For example, ratio 4 at w = 0.5 gives 1 / (1 - 0.75 * 0.5) = 1.6.
    cp.ratio = 1.0f / (1.0f - (1.0f - 1.0f / band.ratio) * w);
    // Milliseconds to samples: 10 ms at 48000 Hz gives 480.
    cp.attack_samples = static_cast<float>(p.sample_rate) * band.attack_ms / 1000.0f;
    cp.release_samples = static_cast<float>(p.sample_rate) * band.release_ms / 1000.0f;
    cp.use_external_level = 0;
    cp.external_level_db = 0.0f;
    // Both sidechain modes feed an external level offset by the input gain. Single mode uses the
    // shared level, and per-band mode uses this band's level.
    if (p.sidechain_mode == ENGINE_SIDECHAIN_SINGLE) {
        cp.use_external_level = 1;
        cp.external_level_db = p.input_gain_db + p.sidechain_level_db;
    } else if (p.sidechain_mode == ENGINE_SIDECHAIN_PER_BAND) {
        cp.use_external_level = 1;
        cp.external_level_db = p.input_gain_db + band.sidechain_level_db;
    }
    compressor* c = e->compressors[b];
    return c->ops.set_params(c, &cp);
}

int32_t engine_update_crossovers(engine* e)
{
    const engine_params& p = e->params;
    crossover_params xp;
    // Zeroed so that the omega slots beyond num_bands - 1 hold 0 rather than stack contents.
    std::memset(&xp, 0, sizeof(xp));
    xp.num_bands = p.num_bands;
    xp.block_size = ENGINE_BLOCK_SIZE;
    for (int32_t i = 0; i < p.num_bands - 1; ++i)
        xp.omega[i] = hz_to_omega(p.crossover_hz[i], p.sample_rate);
    for (int32_t c = 0; c < p.num_channels; ++c) {
        // Every channel's tree gets identical settings. The loop stops at the first failure, so
        // earlier trees stay updated and later ones do not.
        int32_t result = e->trees[c]->ops.set_params(e->trees[c], &xp);
        if (result != 0)
            return result;
    }
    return 0;
}

// Grows the compressor array to num_bands, moving existing compressors over and creating them only
// for empty slots, then configures every band. Its callers use it only at creation or when the
// band count exceeds num_compressors.
int32_t engine_alloc_compressors(engine* e)
{
    int32_t count = e->params.num_bands;
    uint64_t bytes = sizeof(compressor*) * static_cast<uint64_t>(count);
    compressor** array = static_cast<compressor**>(mem_alloc(&e->hooks, bytes));
    if (array == nullptr)
        return DSP_ERR_ALLOC;
    // Zeroed slots mark which compressors still need creating. After a failed create, the
    // remaining null slots are skipped by engine_destroy.
    std::memset(array, 0, static_cast<size_t>(bytes));
    for (int32_t b = 0; b < e->num_compressors; ++b)
        array[b] = e->compressors[b];
    mem_free(&e->hooks, e->compressors);
    e->compressors = array;
    e->num_compressors = count;
    for (int32_t b = 0; b < count; ++b) {
        if (array[b] == nullptr) {
            array[b] = compressor_create(&e->hooks);
            if (array[b] == nullptr)
                return DSP_ERR_ALLOC;
        }
    }
    for (int32_t b = 0; b < count; ++b) {
        int32_t result = engine_update_band(e, b);
        if (result != 0)
            return result;
    }
    return 0;
}

// Same growth scheme as the compressors, one tree per channel. It ends by pushing the crossover
// settings to every active tree.
int32_t engine_alloc_crossovers(engine* e)
{
    int32_t count = e->params.num_channels;
    uint64_t bytes = sizeof(crossover*) * static_cast<uint64_t>(count);
    crossover** array = static_cast<crossover**>(mem_alloc(&e->hooks, bytes));
    if (array == nullptr)
        return DSP_ERR_ALLOC;
    std::memset(array, 0, static_cast<size_t>(bytes));
    for (int32_t c = 0; c < e->num_trees; ++c)
        array[c] = e->trees[c];
    mem_free(&e->hooks, e->trees);
    e->trees = array;
    e->num_trees = count;
    for (int32_t c = 0; c < count; ++c) {
        if (array[c] == nullptr) {
            array[c] = crossover_create(&e->hooks);
            if (array[c] == nullptr)
                return DSP_ERR_ALLOC;
        }
    }
    return engine_update_crossovers(e);
}

int32_t engine_alloc_channel_pointers(engine* e)
{
    // Released and forgotten first so a failed allocation leaves no
    // dangling pointer for destroy.
    mem_free(&e->hooks, e->channel_buffers);
    e->channel_buffers = nullptr;
    e->channel_capacity = 0;
    int32_t count = e->params.num_channels;
    uint64_t bytes = sizeof(float*) * static_cast<uint64_t>(count);
    float** array = static_cast<float**>(mem_alloc(&e->hooks, bytes));
    if (array == nullptr)
        return DSP_ERR_ALLOC;
    std::memset(array, 0, static_cast<size_t>(bytes));
    // The new array is all null, so every channel must be set again before process accepts the
    // engine.
    e->channel_buffers = array;
    e->channel_capacity = count;
    return 0;
}

int32_t engine_alloc_packet(engine* e, int32_t need)
{
    // need counts int16 samples, so the size is the header plus two bytes per sample.
    uint64_t bytes = MONITORING_HEADER_SIZE + sizeof(int16_t) * static_cast<uint64_t>(need);
    engine_monitoring_packet* packet = static_cast<engine_monitoring_packet*>(mem_alloc(&e->hooks, bytes));
    if (packet == nullptr)
        return DSP_ERR_ALLOC;
    // A cleared header: until the next process call the packet reads as an
    // empty 56-byte packet instead of undefined counts.
    std::memset(packet, 0, MONITORING_HEADER_SIZE);
    // The old packet is freed only after the new one exists, so a failed allocation keeps the old
    // packet and its capacity.
    mem_free(&e->hooks, e->packet);
    e->packet = packet;
    e->packet_capacity = need;
    return 0;
}

void engine_destroy(engine* e)
{
    if (e == nullptr)
        return;
    mem_free(&e->hooks, e->channel_buffers);
    for (int32_t c = 0; c < e->num_trees; ++c)
        if (e->trees[c] != nullptr)
            e->trees[c]->ops.destroy(e->trees[c]);
    mem_free(&e->hooks, e->trees);
    for (int32_t b = 0; b < e->num_compressors; ++b)
        if (e->compressors[b] != nullptr)
            e->compressors[b]->ops.destroy(e->compressors[b]);
    mem_free(&e->hooks, e->compressors);
    mem_free(&e->hooks, e->packet);
    // Copied out because the hooks live inside the block being freed.
    alloc_hooks hooks = e->hooks;
    mem_free(&hooks, e);
}

void update_bypass_gain(engine* e)
{
    const engine_params& p = e->params;
    float w = p.wet_percent / 100.0f;
    // Linear gain of the wet-scaled global gain. For example, w = 0.5, input 6 dB and output 0
    // give 10^(3/20) ≈ 1.413, while w = 1 with input 6 and output -6 gives 1.0.
    e->bypass_gain = powf(10.0f, w * (p.input_gain_db + p.output_gain_db) / 20.0f);
}

int32_t engine_set_params(engine* e, const engine_params* p)
{
    if (e == nullptr || p == nullptr)
        return DSP_ERR_ALLOC;
    if (e->error != 0)
        return e->error;
    if (!params_valid(p))
        return DSP_ERR_INVALID;

    const engine_params& old = e->params;
    // The trees depend on the band count, rate and channel count as well as the frequencies. A
    // channel count that grows back within num_trees still reaches the older trees this way.
    bool crossovers_changed = p->num_bands != old.num_bands || p->sample_rate != old.sample_rate
        || p->num_channels != old.num_channels;
    // Only the crossover slots in use are compared.
    for (int32_t i = 0; !crossovers_changed && i < p->num_bands - 1; ++i)
        crossovers_changed = p->crossover_hz[i] != old.crossover_hz[i];
    // These fields feed every band's compressor, so any change here reconfigures all bands.
    bool all_changed = p->num_channels != old.num_channels || p->sample_rate != old.sample_rate
        || p->num_bands != old.num_bands || p->wet_percent != old.wet_percent
        || p->input_gain_db != old.input_gain_db || p->output_gain_db != old.output_gain_db
        || p->sidechain_mode != old.sidechain_mode || p->sidechain_level_db != old.sidechain_level_db;
    bool band_changed[ENGINE_MAX_BANDS] = {false, false, false, false};
    if (!all_changed) {
        for (int32_t b = 0; b < p->num_bands; ++b) {
            const engine_band_params& n = p->bands[b];
            const engine_band_params& o = old.bands[b];
            band_changed[b] = n.threshold_db != o.threshold_db || n.ratio != o.ratio || n.gain_db != o.gain_db
                || n.attack_ms != o.attack_ms || n.release_ms != o.release_ms
                || n.sidechain_level_db != o.sidechain_level_db;
        }
    }

    // Stored before any allocation because the helpers read e->params. If a step fails, the new
    // values stay and the error becomes sticky.
    e->params = *p;
    update_bypass_gain(e);

    int32_t result = 0;
    // Trees only grow. After the channel count shrinks, the extra trees are kept but not updated.
    if (p->num_channels > e->num_trees)
        result = engine_alloc_crossovers(e);
    else if (crossovers_changed)
        result = engine_update_crossovers(e);

    if (result == 0 && p->num_channels > e->channel_capacity)
        result = engine_alloc_channel_pointers(e);

    if (result == 0) {
        // Growing the band count reconfigures every band inside engine_alloc_compressors.
        // Otherwise only bands marked changed are updated.
        if (p->num_bands > e->num_compressors) {
            result = engine_alloc_compressors(e);
        } else {
            for (int32_t b = 0; b < p->num_bands && result == 0; ++b)
                if (all_changed || band_changed[b])
                    result = engine_update_band(e, b);
        }
    }

    if (result == 0 && p->monitoring != 0) {
        // Capture needs one int16 per channel and frame, and params_valid keeps that product in
        // range. Without capture one sample is reserved, so a packet exists whenever monitoring is
        // on.
        int32_t need = p->capture_samples != 0 ? p->num_channels * p->max_frames : 1;
        if (need > e->packet_capacity)
            result = engine_alloc_packet(e, need);
    }

    e->error = result;
    return result;
}

int32_t engine_set_channel_buffer(engine* e, int32_t channel, float* samples)
{
    if (e == nullptr || samples == nullptr)
        return DSP_ERR_NULL;
    if (e->error != 0)
        return e->error;
    if (channel < 0 || channel >= e->params.num_channels)
        return DSP_ERR_INVALID;
    // Only the pointer is kept, and engine_process clears it, so it serves one process call.
    e->channel_buffers[channel] = samples;
    return 0;
}

// One chunk of n <= ENGINE_BLOCK_SIZE frames, starting `offset` frames into
// every channel. The packet's gain changes are those after the last chunk of
// the call, so only the last chunk computes them.
int32_t engine_process_chunk(engine* e, int32_t offset, int32_t n, bool last)
{
    const engine_params& p = e->params;
    const bool monitoring = p.monitoring != 0;
    engine_monitoring_packet* packet = e->packet;
    int32_t result;

    // All trees run before any compressor, because each band's compressor takes every channel's
    // band buffer before it processes.
    for (int32_t c = 0; c < p.num_channels; ++c) {
        float** bands = nullptr;
        crossover* tree = e->trees[c];
        result = tree->ops.process(tree, e->channel_buffers[c] + offset, n, &bands);
        if (result != 0)
            return result;
        for (int32_t b = 0; b < p.num_bands; ++b) {
            compressor* comp = e->compressors[b];
            result = comp->ops.set_channel_buffer(comp, c, bands[b]);
            if (result != 0)
                return result;
            if (monitoring)
                packet->band_level_db[b] = zel_peak_power(bands[b], n, packet->band_level_db[b]);
        }
    }

    bool any_solo = false;
    for (int32_t b = 0; b < p.num_bands; ++b)
        any_solo = any_solo || p.bands[b].solo != 0;

    const float w = p.wet_percent / 100.0f;
    for (int32_t b = 0; b < p.num_bands; ++b) {
        compressor* comp = e->compressors[b];
        const engine_band_params& band = p.bands[b];
        if (band.bypass == 0) {
            // A bypassed band's compressor is not processed for this chunk.
            result = comp->ops.process(comp, n);
            if (result != 0)
                return result;
        }
        if (monitoring && last) {
            float gain = 1.0f;
            result = comp->ops.get_gain(comp, &gain);
            if (result != 0)
                return result;
            // Subtracts the w-scaled global gains, which a bypassed band also receives through
            // bypass_gain. For example, gain 0.5 with no global gain gives about -6.02 dB.
            float change = 20.0f * log10f(gain) - (p.output_gain_db + p.input_gain_db) * w;
            if (any_solo && band.solo == 0)
                change = MONITORING_MUTED_GAIN_DB;
            else if (band.bypass != 0)
                change = 0.0f;
            packet->band_gain_db[b] = change;
        }
    }

    // Mixes the audible bands of channel c back into the caller's buffer at the chunk offset.
    for (int32_t c = 0; c < p.num_channels; ++c) {
        float* out = e->channel_buffers[c] + offset;
        bool first = true;
        for (int32_t b = 0; b < p.num_bands; ++b) {
            const engine_band_params& band = p.bands[b];
            if (any_solo && band.solo == 0)
                continue;
            float* src = nullptr;
            result = e->compressors[b]->ops.get_channel_buffer(e->compressors[b], c, &src);
            if (result != 0)
                return result;
            if (band.bypass != 0) {
                // A bypassed band skips its compressor and make-up gain but
                // keeps the global input/output gain scaled by the effect
                // amount, like every other band.
                if (e->bypass_gain != 1.0f)
                    zel_apply_ramp(src, n, e->bypass_gain, 1.0f);
            }
            // The first audible band is copied, the others added: the same
            // sum as starting from zero.
            if (first)
                std::memcpy(out, src, sizeof(float) * static_cast<size_t>(n));
            else
                zel_accumulate(out, src, n);
            first = false;
        }
        if (first)
            std::memset(out, 0, sizeof(float) * static_cast<size_t>(n));
        // The limit step runs on the mixed chunk, after all bands are summed.
        if (p.limit_output != 0)
            zel_clamp_unit(out, n);
    }
    return 0;
}

// Completes the packet after the last chunk: it sets the output peak, the capture scale, the
// capture samples, and the band levels in dB.
void engine_finish_packet(engine* e, int32_t frames)
{
    const engine_params& p = e->params;
    engine_monitoring_packet* packet = e->packet;
    float peak = MONITORING_POWER_FLOOR;
    for (int32_t c = 0; c < p.num_channels; ++c)
        peak = zel_peak_power(e->channel_buffers[c], frames, peak);
    // Maps the output peak to int16 full scale. For example, a peak power of 0.25 is an amplitude
    // of 0.5, so the scale is 0.5 / 32767 ≈ 1.526e-5. Quieter outputs use the fixed quiet scale.
    float scale = peak < CAPTURE_QUIET_POWER ? MONITORING_QUIET_SCALE : sqrtf(peak) / CAPTURE_FULL_SCALE;
    packet->sample_scale = scale;
    packet->output_level_db = power_to_db(peak);
    int32_t captured = packet->num_frames;
    if (captured > 0) {
        // Samples are stored channel after channel, with channel c starting at c * num_frames.
        int16_t* samples = engine_monitoring_samples(packet);
        for (int32_t c = 0; c < p.num_channels; ++c) {
            // Non-finite outputs still give a defined capture: clamped, NaN reads 0.
            zel_capture(samples + static_cast<size_t>(c) * static_cast<size_t>(captured), e->channel_buffers[c],
                        captured, scale);
        }
    }
    // The band levels were measured on the tree outputs, so input_gain_db is added to them.
    for (int32_t b = 0; b < p.num_bands; ++b)
        packet->band_level_db[b] = power_to_db(packet->band_level_db[b]) + p.input_gain_db;
}

int32_t engine_process(engine* e, int32_t frames)
{
    if (e == nullptr)
        return DSP_ERR_NULL;
    if (e->error != 0)
        return e->error;
    const engine_params& p = e->params;
    // Zero frames are accepted: no full chunk runs, and the last chunk gets n = 0.
    if (frames < 0 || frames > p.max_frames)
        return DSP_ERR_INVALID;
    for (int32_t c = 0; c < p.num_channels; ++c)
        if (e->channel_buffers[c] == nullptr)
            return DSP_ERR_NULL;

    denormal_guard guard;
    const bool monitoring = p.monitoring != 0;
    if (monitoring) {
        engine_monitoring_packet* packet = e->packet;
        // Every band slot is reset, so slots beyond num_bands read 0 dB change and the floor
        // level.
        for (int32_t b = 0; b < ENGINE_MAX_BANDS; ++b) {
            packet->band_gain_db[b] = 0.0f;
            packet->band_level_db[b] = MONITORING_POWER_FLOOR;
        }
        packet->num_channels = p.num_channels;
        packet->num_frames = p.capture_samples != 0 ? frames : 0;
        packet->sample_rate = p.sample_rate;
        // The input level is taken before processing, because the chunks overwrite the buffers in
        // place.
        float peak = MONITORING_POWER_FLOOR;
        for (int32_t c = 0; c < p.num_channels; ++c)
            peak = zel_peak_power(e->channel_buffers[c], frames, peak);
        packet->input_level_db = power_to_db(peak);
    }

    int32_t result = 0;
    int32_t offset = 0;
    // Full blocks run while more than one block remains, so the last chunk holds 1 to 64 frames.
    // For example, 200 frames give chunks at 0, 64 and 128, then 8 frames at 192; 128 frames give
    // one full chunk and a last chunk of 64.
    while (frames - offset > ENGINE_BLOCK_SIZE && result == 0) {
        result = engine_process_chunk(e, offset, ENGINE_BLOCK_SIZE, false);
        offset += ENGINE_BLOCK_SIZE;
    }
    if (result == 0)
        result = engine_process_chunk(e, offset, frames - offset, true);
    if (result == 0 && monitoring)
        engine_finish_packet(e, frames);

    // Cleared even after a failure, so each call needs fresh buffers from set_channel_buffer.
    for (int32_t c = 0; c < p.num_channels; ++c)
        e->channel_buffers[c] = nullptr;
    e->error = result;
    return result;
}

int32_t engine_reset(engine* e)
{
    if (e == nullptr)
        return DSP_ERR_NULL;
    if (e->error != 0)
        return e->error;
    int32_t result = 0;
    // Only the active trees and compressors are reset, stopping at the first failure.
    for (int32_t c = 0; c < e->params.num_channels && result == 0; ++c)
        result = e->trees[c]->ops.reset(e->trees[c]);
    for (int32_t b = 0; b < e->params.num_bands && result == 0; ++b)
        result = e->compressors[b]->ops.reset(e->compressors[b]);
    e->error = result;
    return result;
}

int32_t engine_get_monitoring(engine* e, const engine_monitoring_packet** packet, int32_t* size)
{
    if (e == nullptr || packet == nullptr || size == nullptr)
        return DSP_ERR_NULL;
    if (e->error != 0)
        return e->error;
    *packet = e->packet;
    if (e->packet == nullptr) {
        *size = 0;
        return 0;
    }
    *size = MONITORING_HEADER_SIZE + 2 * e->packet->num_channels * e->packet->num_frames;
    return 0;
}

}  // namespace

engine* engine_create()
{
    alloc_hooks hooks = {};
    engine* e = static_cast<engine*>(mem_alloc(&hooks, sizeof(engine)));
    if (e == nullptr)
        return nullptr;
    // Zeroed so that destroy, called on a failure below, sees null arrays and zero counts.
    std::memset(e, 0, sizeof(engine));
    e->ops.destroy = engine_destroy;
    e->ops.set_params = engine_set_params;
    e->ops.set_channel_buffer = engine_set_channel_buffer;
    e->ops.process = engine_process;
    e->ops.reset = engine_reset;
    e->ops.get_monitoring = engine_get_monitoring;
    set_default_params(&e->params);
    update_bypass_gain(e);
    if (engine_alloc_compressors(e) != 0 || engine_alloc_channel_pointers(e) != 0
        || engine_alloc_crossovers(e) != 0) {
        engine_destroy(e);
        return nullptr;
    }
    return e;
}
