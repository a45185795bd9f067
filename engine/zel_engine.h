// zel_engine.h - the Tarvexa Zel DSP engine: one header, plain records.
//
// The engine splits a mono or stereo signal into up to four bands, compresses
// each band and sums them back. Set it up once, then feed it block by block:
//
//     engine* e = engine_create();
//     engine_params p = ...;                 // every setting, every block
//     e->ops.set_params(e, &p);
//     e->ops.set_channel_buffer(e, 0, left); // borrowed, processed in place
//     e->ops.set_channel_buffer(e, 1, right);
//     e->ops.process(e, frames);
//     e->ops.destroy(e);
//
// Conventions shared by every object kind in this header:
// - An object is a heap record whose first member is its table of function
//   pointers (`ops`; the FFT context holds a pointer `table` instead). Entry 0
//   is always `destroy`, which releases everything the object owns and then
//   the object itself; destroying null does nothing.
// - Create functions return the new object, or null when any allocation
//   failed (whatever was built by then is released again).
// - Every other operation returns 0 on success or one of the negative
//   DSP_ERR_* codes, unless its comment names another result.
// - `engine`, `crossover` and `compressor` keep a sticky error: once an
//   operation has stored a nonzero result, every later operation except
//   `destroy` returns it at once. Only destroy and recreate clears it.
//   Argument checks that fail before anything changed are not stored.
// - Objects are not thread-safe; use each one from one thread at a time.
// - Audio is processed in single precision, filters are designed in double.
// - Nothing here prints, throws or uses any lock.
#ifndef ZEL_ENGINE_H
#define ZEL_ENGINE_H

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Error codes
// ---------------------------------------------------------------------------

// An allocation through the object's alloc_hooks failed. Also: engine
// set_params with a null engine or record, and an FFT forward/inverse on a
// transform whose tables are missing.
#define DSP_ERR_ALLOC (-1)
// A required object or pointer argument is null (also: engine process while a
// channel's sample pointer is not set).
#define DSP_ERR_NULL (-2)
// An argument or parameter lies outside its accepted range.
#define DSP_ERR_INVALID (-3)
// The caller's output arrays cannot hold the result.
#define DSP_ERR_TOO_SMALL (-4)
// The FFT backend lacks the requested direction for this transform kind.
#define DSP_ERR_UNSUPPORTED (-5)

// ---------------------------------------------------------------------------
// Allocator record
// ---------------------------------------------------------------------------

// Optional allocator. A null record, or a null function inside it, means the
// process heap (malloc / free) for that function alone. Memory handed out is
// never zeroed. `user` is passed back unchanged as the first argument.
struct alloc_hooks {
    void* (*alloc)(void* user, uint64_t size);  // null result = failure
    void (*free)(void* user, void* pointer);
    void* user;
};

// Allocates `size` bytes through `hooks` (or malloc). Null on failure.
void* mem_alloc(const alloc_hooks* hooks, uint64_t size);
// Releases memory from mem_alloc through `hooks` (or free). Null is ignored.
void mem_free(const alloc_hooks* hooks, void* pointer);

// ---------------------------------------------------------------------------
// Engine settings and monitoring records (shared with the plug-in processor)
// ---------------------------------------------------------------------------

#define ENGINE_BLOCK_SIZE 64        // frames per processing chunk and per band buffer
#define ENGINE_MAX_BANDS 4          // most bands an engine splits into
#define ENGINE_MAX_CROSSOVERS 3     // ENGINE_MAX_BANDS - 1
#define CROSSOVER_MIN_HZ 5.0f       // lowest crossover frequency accepted, Hz
#define CROSSOVER_MAX_HZ 20000.0f   // highest crossover frequency accepted, Hz
#define MONITORING_HEADER_SIZE 56   // bytes before the captured samples of a packet

// Detector source of the band compressors (engine_params.sidechain_mode).
#define ENGINE_SIDECHAIN_OFF 0       // each compressor measures its own band
#define ENGINE_SIDECHAIN_SINGLE 1    // every compressor uses sidechain_level_db
#define ENGINE_SIDECHAIN_PER_BAND 2  // each compressor uses its band's level

// Defaults that engine_create puts into its engine_params.
#define ENGINE_DEFAULT_MAX_FRAMES 64       // frames
#define ENGINE_DEFAULT_NUM_CHANNELS 2      // channels
#define ENGINE_DEFAULT_SAMPLE_RATE 48000   // Hz
#define ENGINE_DEFAULT_WET_PERCENT 100.0f  // percent
#define ENGINE_DEFAULT_NUM_BANDS 4         // bands
#define ENGINE_DEFAULT_RATIO 2.0f          // input dB per output dB
#define ENGINE_DEFAULT_ATTACK_MS 5.0f      // ms
#define ENGINE_DEFAULT_RELEASE_MS 20.0f    // ms
// Default crossover frequencies in Hz, lowest first.
static constexpr float ENGINE_DEFAULT_CROSSOVER_HZ[ENGINE_MAX_CROSSOVERS] = {100.0f, 1000.0f, 5000.0f};

// Floor of every power measured for the meters (silence reads -200 dB).
#define MONITORING_POWER_FLOOR 1e-20f
// Sample scale used when the output peak power stays below 1e-6 (0.001/32767).
#define MONITORING_QUIET_SCALE 3.0518510e-8f
// Band gain change reported for a band muted by another band's solo, dB.
#define MONITORING_MUTED_GAIN_DB (-200.0f)

// Settings of one band. Validated only for bands below num_bands.
struct engine_band_params {
    float threshold_db;        // compression threshold, dB; finite
    float ratio;               // input dB over threshold per output dB; finite, >= 1
    float gain_db;             // band make-up gain, dB; finite
    float attack_ms;           // attack time constant, ms; finite, >= 0.001
    float release_ms;          // release time constant, ms; finite, >= 0.001
    int32_t solo;              // flag: while any active band is soloed only soloed bands sound
    int32_t bypass;            // flag: band passes uncompressed (still split and summed)
    float sidechain_level_db;  // external detector level for ENGINE_SIDECHAIN_PER_BAND, dB; finite
};

// The complete processing setting of one engine: 47 four-byte fields, copied
// whole by engine set_params. Flags are 0 = off, anything else = on.
struct engine_params {
    int32_t max_frames;       // largest frame count of one process call; >= 1
    int32_t num_channels;     // channels processed; >= 1
    int32_t sample_rate;      // Hz; >= 1
    int32_t monitoring;       // flag: fill the monitoring packet on every process call
    int32_t capture_samples;  // flag: the packet also carries the output samples
    float wet_percent;        // effect amount, percent; finite, 0 to 100
    float input_gain_db;      // dB; finite
    float output_gain_db;     // dB; finite
    int32_t limit_output;     // flag: clamp every output sample to [-1, 1]
    int32_t num_bands;        // 1 to ENGINE_MAX_BANDS
    engine_band_params bands[ENGINE_MAX_BANDS];   // band 0 lowest
    float crossover_hz[ENGINE_MAX_CROSSOVERS];    // Hz; first num_bands-1 within 5..20000
    int32_t sidechain_mode;      // ENGINE_SIDECHAIN_*; 0 to 2
    float sidechain_level_db;    // external detector level for ENGINE_SIDECHAIN_SINGLE, dB; finite
};

static_assert(sizeof(engine_band_params) == 32, "engine_band_params is eight 4-byte fields");
static_assert(offsetof(engine_band_params, solo) == 20, "engine_band_params layout");
static_assert(offsetof(engine_band_params, sidechain_level_db) == 28, "engine_band_params layout");
static_assert(sizeof(engine_params) == 47 * 4, "engine_params is 47 4-byte fields");
static_assert(offsetof(engine_params, wet_percent) == 20, "engine_params layout");
static_assert(offsetof(engine_params, num_bands) == 36, "engine_params layout");
static_assert(offsetof(engine_params, bands) == 40, "engine_params layout");
static_assert(offsetof(engine_params, crossover_hz) == 168, "engine_params layout");
static_assert(offsetof(engine_params, sidechain_mode) == 180, "engine_params layout");
static_assert(offsetof(engine_params, sidechain_level_db) == 184, "engine_params layout");

// Header of the monitoring packet, native byte order. The packet's byte length
// is MONITORING_HEADER_SIZE + 2 * num_channels * num_frames: the header is
// followed by the output samples as int16, channel after channel, each the
// output value divided by sample_scale (see engine_monitoring_samples).
struct engine_monitoring_packet {
    float band_gain_db[ENGINE_MAX_BANDS];   // compressor gain change, dB; -200 muted by solo; 0 bypassed / inactive
    float band_level_db[ENGINE_MAX_BANDS];  // peak band power in dB + input gain; inactive bands hold raw 1e-20
    float input_level_db;    // peak input power, dB (before input gain)
    float output_level_db;   // peak output power, dB
    int32_t sample_rate;     // Hz
    int32_t num_channels;    // channels captured
    int32_t num_frames;      // frames captured per channel (0 without capture)
    float sample_scale;      // linear value of one int16 step
};

static_assert(sizeof(engine_monitoring_packet) == MONITORING_HEADER_SIZE, "packet header is 56 bytes");
static_assert(offsetof(engine_monitoring_packet, band_level_db) == 16, "packet layout");
static_assert(offsetof(engine_monitoring_packet, input_level_db) == 32, "packet layout");
static_assert(offsetof(engine_monitoring_packet, output_level_db) == 36, "packet layout");
static_assert(offsetof(engine_monitoring_packet, sample_rate) == 40, "packet layout");
static_assert(offsetof(engine_monitoring_packet, num_channels) == 44, "packet layout");
static_assert(offsetof(engine_monitoring_packet, num_frames) == 48, "packet layout");
static_assert(offsetof(engine_monitoring_packet, sample_scale) == 52, "packet layout");

// The captured samples that follow a packet header (channel c, frame k at
// index c * num_frames + k). Byte access: the packet may sit unaligned in a
// caller's copy, so copy out with memcpy when in doubt.
inline int16_t* engine_monitoring_samples(engine_monitoring_packet* packet)
{
    return reinterpret_cast<int16_t*>(reinterpret_cast<unsigned char*>(packet) + MONITORING_HEADER_SIZE);
}
inline const int16_t* engine_monitoring_samples(const engine_monitoring_packet* packet)
{
    return reinterpret_cast<const int16_t*>(reinterpret_cast<const unsigned char*>(packet) + MONITORING_HEADER_SIZE);
}

// ---------------------------------------------------------------------------
// Compressor band
// ---------------------------------------------------------------------------
//
// One feed-forward compressor for all channels of a band: linked peak
// detection once per process call, a one-pole smoother in dB towards the
// static-curve target, a geometric gain ramp inside the call.

struct compressor_params {
    int32_t num_channels;        // channels processed together; >= 1
    float input_gain_db;         // gain before detection and on the signal, dB; finite
    float makeup_db;             // gain after compression, dB; finite
    float threshold_db;          // compared with input_gain_db + level, dB; finite
    float ratio;                 // finite, >= 1
    float attack_samples;        // time constant while the gain falls, samples; finite, >= 0.001
    float release_samples;       // time constant otherwise, samples; finite, >= 0.001
    int32_t use_external_level;  // flag: use external_level_db instead of measuring
    float external_level_db;     // external detector level, dB; finite
};

struct compressor;

struct compressor_ops {
    // Releases the channel array and the object. Null ignored.
    void (*destroy)(compressor* c);
    // Validates and copies the settings; the static gain follows at once.
    // Grows the channel array (forgetting set pointers) when num_channels grows.
    int32_t (*set_params)(compressor* c, const compressor_params* params);
    // Borrows `samples` as channel `channel` for the following process calls.
    int32_t (*set_channel_buffer)(compressor* c, int32_t channel, float* samples);
    // Writes the stored pointer of `channel` (null when never set) to *out.
    int32_t (*get_channel_buffer)(compressor* c, int32_t channel, float** out);
    // Writes the current linear gain (static part included) to *out.
    int32_t (*get_gain)(compressor* c, float* out);
    // Compresses `frames` samples of every channel in place. 0 or negative
    // frames change nothing and return 0.
    int32_t (*process)(compressor* c, int32_t frames);
    // Puts the gain back to the static gain 10^((input_gain_db + makeup_db)/20).
    int32_t (*reset)(compressor* c);
};

struct compressor {
    compressor_ops ops;
    alloc_hooks hooks;
    compressor_params params;
    int32_t error;             // sticky error
    int32_t channel_capacity;  // entries in channel_buffers
    float** channel_buffers;   // borrowed sample pointers
    float gain;                // current linear gain
};

// New compressor: 2 channels, threshold 0 dB, ratio 2, attack 512 and release
// 2048 samples, gain 1. `hooks` may be null (process heap); it is copied.
compressor* compressor_create(const alloc_hooks* hooks);

// ---------------------------------------------------------------------------
// IIR biquad-cascade filter
// ---------------------------------------------------------------------------
//
// A cascade of first- and second-order sections run in place. Designers append
// sections; angular frequencies are radians per sample, accepted from
// IIR_OMEGA_MIN to IIR_OMEGA_MAX inclusive.

#define IIR_OMEGA_MIN 3.1415926535897933e-6   // pi * 1e-6, rad/sample
#define IIR_OMEGA_MAX 3.1415895119971395      // pi * (1 - 1e-6), rad/sample
#define IIR_RESPONSE_OMEGA_LIMIT 10.0         // |omega| accepted by get_response, rad/sample
#define IIR_BLOCK_FRAMES 6                    // samples per vector step
#define IIR_BLOCK_COEFFS 56                   // floats of precomputed block coefficients
#define IIR_MAX_ORDER 1024                    // highest order a designer accepts (DSP_ERR_INVALID above)

// (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); first-order when b2 = a2 = 0.
struct iir_section {
    double b0, b1, b2, a1, a2;
    float s1, s2;                    // transposed direct form II state
    float block[IIR_BLOCK_COEFFS];   // fourteen 4-vectors for six-sample steps
};

struct iir_filter;

struct iir_filter_ops {
    // Releases the sections and the object. Null ignored.
    void (*destroy)(iir_filter* f);
    // Runs every section over `frames` samples in place.
    int32_t (*process)(iir_filter* f, float* samples, int32_t frames);
    // Zeroes the state of every section in use.
    int32_t (*reset)(iir_filter* f);
    // Removes all sections; storage and old slot states stay.
    int32_t (*clear)(iir_filter* f);
    // Expands the cascade: *degree in = capacity (arrays hold capacity+1),
    // out = degree; num/den in ascending powers of z^-1.
    int32_t (*get_polynomial)(iir_filter* f, double* num, double* den, int32_t* degree);
    // Writes 3 entries per section (b: b0 b1 b2, a: 1 a1 a2); *count in =
    // capacity, out = entries written.
    int32_t (*get_sections)(iir_filter* f, double* b, double* a, int32_t* count);
    // Response at z^-1 = e^(+j omega): re = Re H, im = -Im H.
    int32_t (*get_response)(iir_filter* f, double omega, double* re, double* im);
    // Orders 1 to IIR_MAX_ORDER.
    int32_t (*add_butterworth_lowpass)(iir_filter* f, int32_t order, double omega);
    int32_t (*add_butterworth_highpass)(iir_filter* f, int32_t order, double omega);
    // Even orders up to IIR_MAX_ORDER only: two Butterworth filters of order/2.
    int32_t (*add_linkwitz_riley_lowpass)(iir_filter* f, int32_t order, double omega);
    int32_t (*add_linkwitz_riley_highpass)(iir_filter* f, int32_t order, double omega);
    // Even orders up to IIR_MAX_ORDER only: the all-pass with the phase of an
    // LR pair of that order.
    int32_t (*add_allpass)(iir_filter* f, int32_t order, double omega);
};

struct iir_filter {
    iir_filter_ops ops;
    alloc_hooks hooks;
    iir_section* sections;
    int32_t capacity;  // sections the array holds
    int32_t count;     // sections in use
};

// New empty filter. `hooks` may be null (process heap); it is copied.
iir_filter* iir_create(const alloc_hooks* hooks);
// Appends one section, merging a first-order section into the first
// first-order section in use.
int32_t iir_add_section(iir_filter* f, double b0, double b1, double b2, double a1, double a2);
// Makes room for n sections.
int32_t iir_reserve(iir_filter* f, int32_t n);

// ---------------------------------------------------------------------------
// Crossover band splitter
// ---------------------------------------------------------------------------
//
// Splits one channel into num_bands bands whose sum is all-pass: a balanced
// tree of second-order Linkwitz-Riley stages with phase-matching all-passes.

#define CROSSOVER_MAX_OMEGAS 8                  // crossovers the params record holds
#define CROSSOVER_MAX_BANDS 9                   // CROSSOVER_MAX_OMEGAS + 1
#define CROSSOVER_INITIAL_BLOCK_SIZE 32         // band buffer length after create, frames
#define CROSSOVER_OMEGA_MIN 3.142e-5f           // lowest crossover, rad/sample
#define CROSSOVER_OMEGA_MAX 3.141f              // highest crossover, rad/sample
#define CROSSOVER_FILTER_ENTRIES 9              // entries read per path filter by get_coefficients

struct crossover_params {
    int32_t num_bands;                    // 1 to CROSSOVER_MAX_BANDS
    int32_t block_size;                   // largest frames per process call; >= 1
    float omega[CROSSOVER_MAX_OMEGAS];    // rad/sample; entry i between band i and i+1
};

struct crossover_stage {
    int32_t index;             // crossover this stage splits at
    crossover_stage* parent;   // null for the root
    iir_filter* lowpass;
    crossover_stage* left;     // child on the low side
    iir_filter* highpass;
    crossover_stage* right;    // child on the high side
};

struct crossover;

struct crossover_ops {
    // Destroys every stage's filters, the buffers and the object. Null ignored.
    void (*destroy)(crossover* x);
    // Validates, then grows buffers / stages and rewires as needed.
    int32_t (*set_params)(crossover* x, const crossover_params* params);
    // Splits `frames` (0 to block_size) samples of `input` (only read);
    // *bands receives the splitter's band-buffer array (band k in entry k),
    // owned by the splitter and valid until its next set_params or destroy.
    int32_t (*process)(crossover* x, const float* input, int32_t frames, float*** bands);
    // Zeroes the state of every filter in use.
    int32_t (*reset)(crossover* x);
    // Product polynomial of band's path filters; *degree in = capacity.
    int32_t (*get_band_polynomial)(crossover* x, int32_t band, double* num, double* den, int32_t* degree);
    // Sections of band's path filters, root first; *count in = capacity.
    int32_t (*get_coefficients)(crossover* x, int32_t band, double* b, double* a, int32_t* count);
};

struct crossover {
    crossover_ops ops;
    alloc_hooks hooks;
    crossover_params params;
    int32_t error;            // sticky error
    int32_t num_stages;       // stages allocated (never shrinks)
    crossover_stage* stages;
    crossover_stage* root;    // null with one band
    int32_t buffer_capacity;  // floats in buffer_memory
    int32_t num_buffers;      // entries in band_buffers
    float** band_buffers;     // entry i = buffer_memory + i * block_size
    float* buffer_memory;
};

// New splitter: one band, block size 32. `hooks` may be null; it is copied.
crossover* crossover_create(const alloc_hooks* hooks);

// ---------------------------------------------------------------------------
// Multiband engine
// ---------------------------------------------------------------------------

struct engine;

struct engine_ops {
    // Releases everything the engine owns. Null ignored.
    void (*destroy)(engine* e);
    // Validates and copies the settings, re-deriving only what changed.
    // A null engine or record gives DSP_ERR_ALLOC.
    int32_t (*set_params)(engine* e, const engine_params* params);
    // Borrows `samples` as channel `channel` for the next process call only.
    int32_t (*set_channel_buffer)(engine* e, int32_t channel, float* samples);
    // Processes `frames` (0 to max_frames) samples of every channel in place,
    // in chunks of ENGINE_BLOCK_SIZE. Every channel pointer must be set anew
    // before each call (DSP_ERR_NULL otherwise). Allocates nothing; runs with
    // flush-to-zero / denormals-are-zero and restores the caller's mode.
    int32_t (*process)(engine* e, int32_t frames);
    // Zeroes the filters and puts every compressor back to its static gain.
    int32_t (*reset)(engine* e);
    // Hands out the monitoring packet of the last process call with monitoring
    // on, and its byte length (null and 0 while monitoring was never on; an
    // empty 56-byte header before the first such call). The engine owns the
    // packet; copy it out before the next set_params, process or destroy.
    int32_t (*get_monitoring)(engine* e, const engine_monitoring_packet** packet, int32_t* size);
};

struct engine {
    engine_ops ops;
    alloc_hooks hooks;               // all zero: process heap
    engine_params params;
    int32_t error;                   // sticky error
    engine_monitoring_packet* packet;  // null until monitoring is first on
    int32_t packet_capacity;         // int16 samples after the header
    int32_t channel_capacity;        // entries in channel_buffers
    float** channel_buffers;         // borrowed for one process call
    crossover** trees;               // tree c splits channel c
    int32_t num_trees;
    int32_t num_compressors;
    compressor** compressors;        // compressor b handles band b
    float bypass_gain;               // linear gain of a bypassed band: 10^(w (input + output gain) / 20)
};

// New engine with the default settings (monitoring off), on the process heap;
// null when an allocation failed. Release it with e->ops.destroy(e).
engine* engine_create();

// ---------------------------------------------------------------------------
// FFT
// ---------------------------------------------------------------------------
//
// Unnormalised radix-2 transforms of power-of-two sizes, single precision.
//
//     fft_context* ctx = fft_context_create();
//     fft_install_simd(ctx);
//     fft_transform* t = ctx->table->create_transform(ctx, FFT_BACKEND_SLOT);
//     fft_setup s = {FFT_KIND_REAL, 4096};
//     t->ops->setup(t, &s);
//     t->ops->forward(t, samples, spectrum);
//     t->ops->destroy_transform(t);     // transforms first
//     ctx->table->destroy(ctx);
//
// Complex kind of size N: N interleaved (re, im) pairs in and out. Real kind:
// forward takes N floats and writes out[0] = X[0], out[1] = X[N/2], then
// Re X[k], Im X[k] for k = 1 .. N/2-1. Output must not overlap input.

#define FFT_KIND_COMPLEX 0
#define FFT_KIND_REAL 1        // any nonzero kind is real
#define FFT_MAX_SIZE 1048576   // 2^20 points
#define FFT_NUM_SLOTS 5        // backend slots of a context
#define FFT_BACKEND_SLOT 2     // the slot both backends install into

struct fft_setup {
    int32_t kind;  // FFT_KIND_COMPLEX or nonzero for real
    int32_t size;  // power of two, 1 to FFT_MAX_SIZE
};

struct fft_context;
struct fft_transform;
struct fft_backend;

// The part of a backend a transform calls through (its `ops`).
struct fft_transform_ops {
    int32_t (*setup)(fft_transform* t, const fft_setup* setup);
    int32_t (*forward)(fft_transform* t, const float* in, float* out);
    int32_t (*inverse)(fft_transform* t, const float* in, float* out);
    void (*destroy_transform)(fft_transform* t);
    fft_context* context;
    int32_t (*bit_reverse)(int32_t index, int32_t size);
};

struct fft_backend {
    void (*destroy)(fft_backend* b);
    fft_transform* (*create_transform)(fft_backend* b);
    fft_transform_ops ops;  // setup, forward, inverse, destroy_transform, context, bit_reverse
};

struct fft_context_table {
    void (*destroy)(fft_context* ctx);
    // Null for a null context, a slot outside 0..4 or an empty slot.
    fft_transform* (*create_transform)(fft_context* ctx, int32_t slot);
};

struct fft_context {
    fft_context_table* table;
    alloc_hooks hooks;  // fft_default_alloc / fft_default_free, user null
    void* (*allocate)(fft_context* ctx, uint64_t size);
    void (*release)(fft_context* ctx, void* pointer);
    fft_backend* backends[FFT_NUM_SLOTS];
};

struct fft_transform {
    const fft_transform_ops* ops;  // points into the backend
    fft_setup setup;
    int32_t* bitrev;
    int32_t bitrev_capacity;
    int32_t bitrev_length;
    float* twiddles;
    int32_t twiddle_capacity;  // floats
    int32_t twiddle_length;    // floats
    int32_t twiddle_layout;    // which table layout the twiddles hold (backend's own)
    int32_t ready;             // tables match setup; cleared by a failed setup
};

fft_context* fft_context_create();
void fft_context_destroy(fft_context* ctx);
// Installs the four-wide vector backend into FFT_BACKEND_SLOT (replacing the
// transform entries of a backend already there).
int32_t fft_install_simd(fft_context* ctx);
// Installs the scalar backend into FFT_BACKEND_SLOT unless the slot is taken.
int32_t fft_install_scalar(fft_context* ctx);
// `index` with its log2(size) low bits reversed (log2 rounded up for a size
// that is no power of two); 0 when size < 2.
int32_t fft_bit_reverse(int32_t index, int32_t size);
void* fft_default_alloc(void* user, uint64_t size);
void fft_default_free(void* user, void* pointer);

#endif  // ZEL_ENGINE_H
