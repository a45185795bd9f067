// Compressor band: linked peak detection once per call, a one-pole smoother
// in dB towards the static-curve target, a geometric gain ramp in the call.
#include "zel_engine.h"
#include "simd.h"

#include <cmath>
#include <cstring>

namespace {

// Defaults applied by compressor_create. The smoothing times are in samples and are used as the
// time constant tau in compressor_process.
const float COMPRESSOR_DEFAULT_ATTACK_SAMPLES = 512.0f;
const float COMPRESSOR_DEFAULT_RELEASE_SAMPLES = 2048.0f;
const int32_t COMPRESSOR_DEFAULT_CHANNELS = 2;

bool is_finite(float v)
{
    return std::isfinite(v);
}

// Rejects non-finite fields and ratios below 1, where the reduction formula would turn into a
// boost. It also rejects time constants under 0.001 samples, which keeps -n / tau finite in
// process.
bool params_valid(const compressor_params* p)
{
    return p->num_channels >= 1 && is_finite(p->input_gain_db) && is_finite(p->makeup_db)
        && is_finite(p->threshold_db) && is_finite(p->ratio) && p->ratio >= 1.0f
        && is_finite(p->attack_samples) && p->attack_samples >= 0.001f
        && is_finite(p->release_samples) && p->release_samples >= 0.001f
        && is_finite(p->external_level_db);
}

void compressor_destroy(compressor* c)
{
    if (c == nullptr)
        return;
    mem_free(&c->hooks, c->channel_buffers);
    // The hooks are copied out first because the struct being freed holds them.
    alloc_hooks hooks = c->hooks;
    mem_free(&hooks, c);
}

int32_t compressor_set_params(compressor* c, const compressor_params* p)
{
    if (c == nullptr || p == nullptr)
        return DSP_ERR_NULL;
    // A latched error is returned before any other check, so after an allocation failure every
    // call on this record keeps returning it.
    if (c->error != 0)
        return c->error;
    if (!params_valid(p))
        return DSP_ERR_INVALID;

    // A change of input or makeup gain moves the running gain by the same dB step at once, while
    // any reduction in progress carries on. Example: input +3 dB and makeup -1 dB make a 2 dB
    // step, so the gain is multiplied by about 1.259.
    if (p->input_gain_db != c->params.input_gain_db || p->makeup_db != c->params.makeup_db) {
        float step_db = (p->input_gain_db - c->params.input_gain_db) + p->makeup_db - c->params.makeup_db;
        float rescaled = c->gain * powf(10.0f, step_db / 20.0f);
        // An overflowing or vanishing gain would latch the dB smoother at
        // inf/NaN (or at zero for good): start again from the new static
        // gain instead, or keep the last usable gain when even that is out
        // of range.
        if (std::isfinite(rescaled) && rescaled > 0.0f) {
            c->gain = rescaled;
        } else {
            float fresh = powf(10.0f, (p->input_gain_db + p->makeup_db) / 20.0f);
            if (std::isfinite(fresh) && fresh > 0.0f)
                c->gain = fresh;
        }
    }
    // The params are stored even when the channel allocation below fails.
    c->params = *p;

    int32_t result = 0;
    // The array only grows. A smaller channel count reuses the larger array and keeps the buffer
    // pointers of the channels still in range.
    if (p->num_channels > c->channel_capacity) {
        // Forget the old array before allocating so a failure cannot leave
        // a released pointer behind for destroy.
        mem_free(&c->hooks, c->channel_buffers);
        c->channel_buffers = nullptr;
        c->channel_capacity = 0;
        uint64_t bytes = sizeof(float*) * static_cast<uint64_t>(p->num_channels);
        float** array = static_cast<float**>(mem_alloc(&c->hooks, bytes));
        if (array == nullptr) {
            result = DSP_ERR_ALLOC;
        } else {
            // The new array is zeroed, so process returns DSP_ERR_NULL until every channel buffer
            // has been set again.
            std::memset(array, 0, static_cast<size_t>(bytes));
            c->channel_buffers = array;
            c->channel_capacity = p->num_channels;
        }
    }
    // On allocation failure the error latches here with channel_capacity 0.
    c->error = result;
    return result;
}

int32_t compressor_set_channel_buffer(compressor* c, int32_t channel, float* samples)
{
    if (c == nullptr || samples == nullptr)
        return DSP_ERR_NULL;
    if (c->error != 0)
        return c->error;
    // The index is checked against the current channel count, not against the capacity.
    if (channel < 0 || channel >= c->params.num_channels)
        return DSP_ERR_INVALID;
    c->channel_buffers[channel] = samples;
    return 0;
}

int32_t compressor_get_channel_buffer(compressor* c, int32_t channel, float** out)
{
    if (c == nullptr || out == nullptr)
        return DSP_ERR_NULL;
    if (c->error != 0)
        return c->error;
    if (channel < 0 || channel >= c->params.num_channels)
        return DSP_ERR_INVALID;
    *out = c->channel_buffers[channel];
    return 0;
}

int32_t compressor_get_gain(compressor* c, float* out)
{
    if (c == nullptr || out == nullptr)
        return DSP_ERR_NULL;
    if (c->error != 0)
        return c->error;
    *out = c->gain;
    return 0;
}

int32_t compressor_process(compressor* c, int32_t frames)
{
    if (c == nullptr)
        return DSP_ERR_NULL;
    if (c->error != 0)
        return c->error;
    if (frames <= 0)
        return 0;
    const compressor_params& p = c->params;
    for (int32_t ch = 0; ch < p.num_channels; ++ch)
        if (c->channel_buffers[ch] == nullptr)
            return DSP_ERR_NULL;

    // Detection is linked: one level serves all channels. The running peak starts at
    // MONITORING_POWER_FLOOR and is passed through each channel's zel_peak_power. It is a power
    // value, hence 10 log10.
    float level_db;
    if (p.use_external_level != 0) {
        level_db = p.external_level_db;
    } else {
        float peak = MONITORING_POWER_FLOOR;
        for (int32_t ch = 0; ch < p.num_channels; ++ch)
            peak = zel_peak_power(c->channel_buffers[ch], frames, peak);
        level_db = 10.0f * log10f(peak);
    }

    // The smoother works in dB, starting from the gain left by the previous call.
    float current_db = 20.0f * log10f(c->gain);
    float over_db = p.input_gain_db + level_db;
    float reduction_db = 0.0f;
    // Above the threshold the output rises 1/ratio dB per input dB. Example: threshold -20, level
    // -10, input gain 0, ratio 4 gives 10 dB over and a reduction of -7.5 dB.
    if (over_db > p.threshold_db)
        reduction_db = -(over_db - p.threshold_db) * (p.ratio - 1.0f) / p.ratio;
    float target_db = reduction_db + (p.input_gain_db + p.makeup_db);
    // Attack applies when the gain has to fall, release when it rises.
    float tau = current_db > target_db ? p.attack_samples : p.release_samples;
    float n = static_cast<float>(frames);
    // One-pole step per call: over n frames the dB gain covers the fraction 1 - e^(-n/tau) of the
    // gap. Example: n = 512 with tau = 512 covers about 63%.
    float move_db = (1.0f - expf(-n / tau)) * (target_db - current_db);
    // The move is spread as a constant per-sample factor of move_db/n dB, so the gain ramps
    // linearly in dB across the call.
    float step = powf(10.0f, move_db / n / 20.0f);

    float start = c->gain;
    // A non-finite step (from a non-finite level) must not latch the gain
    // at NaN until a reset: hold the gain for this call instead.
    if (!std::isfinite(step) || step <= 0.0f)
        step = 1.0f;
    float end = start;
    // Every channel ramps from the same start with the same step, so all channels get one gain
    // curve; end comes from the last channel.
    for (int32_t ch = 0; ch < p.num_channels; ++ch)
        end = zel_apply_ramp(c->channel_buffers[ch], frames, start, step);
    // The gain is stored only if finite and positive, because a later log10f of it must stay
    // usable.
    if (std::isfinite(end) && end > 0.0f)
        c->gain = end;
    return 0;
}

int32_t compressor_reset(compressor* c)
{
    if (c == nullptr)
        return DSP_ERR_NULL;
    if (c->error != 0)
        return c->error;
    // Drops any reduction in progress and returns the gain to the static input-plus-makeup level.
    c->gain = powf(10.0f, (c->params.makeup_db + c->params.input_gain_db) / 20.0f);
    return 0;
}

}  // namespace

compressor* compressor_create(const alloc_hooks* hooks)
{
    // The hooks are copied by value, so the caller's struct need not outlive the record.
    alloc_hooks copy = {};
    if (hooks != nullptr)
        copy = *hooks;
    compressor* c = static_cast<compressor*>(mem_alloc(&copy, sizeof(compressor)));
    if (c == nullptr)
        return nullptr;
    // Zeroing leaves input gain, makeup and threshold at 0 dB, external level off and error at 0.
    std::memset(c, 0, sizeof(compressor));
    c->ops.destroy = compressor_destroy;
    c->ops.set_params = compressor_set_params;
    c->ops.set_channel_buffer = compressor_set_channel_buffer;
    c->ops.get_channel_buffer = compressor_get_channel_buffer;
    c->ops.get_gain = compressor_get_gain;
    c->ops.process = compressor_process;
    c->ops.reset = compressor_reset;
    c->hooks = copy;
    c->params.num_channels = COMPRESSOR_DEFAULT_CHANNELS;
    c->params.ratio = 2.0f;
    c->params.attack_samples = COMPRESSOR_DEFAULT_ATTACK_SAMPLES;
    c->params.release_samples = COMPRESSOR_DEFAULT_RELEASE_SAMPLES;
    c->gain = 1.0f;

    // The channel array is allocated up front to match the default two channels. On failure
    // destroy frees through the copied hooks.
    uint64_t bytes = sizeof(float*) * COMPRESSOR_DEFAULT_CHANNELS;
    c->channel_buffers = static_cast<float**>(mem_alloc(&c->hooks, bytes));
    if (c->channel_buffers == nullptr) {
        compressor_destroy(c);
        return nullptr;
    }
    std::memset(c->channel_buffers, 0, static_cast<size_t>(bytes));
    c->channel_capacity = COMPRESSOR_DEFAULT_CHANNELS;
    return c;
}
