// The AAX module driven like an AAX host drives it: instances created through
// the registered creation functions, parameters walked and changed, both
// chunks saved and restored, audio run through the registered process
// procedure, the master-bypass packet delivered, and the editor mounted in an
// X11 window.
#include "Host.h"
#include "Instance.h"
#include "Module.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <set>
#include <thread>

using namespace aaxhost;

namespace
{
// Chunk identifiers are four-character codes with the first character in the high byte. The
// controls chunk is reported at index 0 and JUCE's state chunk at index 1, as
// ControlsChunkHoldsEveryParameterButTheBypass checks.
constexpr uint32_t kControlsChunk = 0x656C636B;   // 'elck'
constexpr uint32_t kJuceChunk = 0x6A756365;       // 'juce'
// Result codes the tests compare against exactly: a rejected chunk, a NaN or infinite value, and
// an identifier that names no parameter.
constexpr int32_t kMalformedChunk = -20026;
constexpr int32_t kInvalidArgument = -20043;
constexpr int32_t kInvalidParameterID = -20001;
// The two notification types whose data the module reads as a record, unlike the data-free types
// sent with a null pointer further down.
constexpr uint32_t kTransportState = 0x41587473;   // 'AXts'
constexpr uint32_t kTrackName = 0x4158746E;        // 'AXtn'


// The 36 identifiers in the order the module reports them: 4 bands of 7 controls (28), then 7
// global controls (35), then the master bypass at index 35. Tests index this vector by parameter
// position, so its order must match idAt.
std::vector<std::string> parameterIDs()
{
    std::vector<std::string> ids;

    // All seven controls of one band come before the next band, so index 7 is "Band2Threshold" and
    // index 27 is "Band4Bypass".
    for (int band = 1; band <= 4; ++band)
        for (const char* suffix : { "Threshold", "Ratio", "Gain", "Attack", "Release", "Solo", "Bypass" })
            ids.push_back ("Band" + std::to_string (band) + suffix);

    for (const char* id : { "InputGain", "OutputGain", "NumBands", "WetMix", "Crossover1", "Crossover2", "Crossover3" })
        ids.push_back (id);

    // The bypass must stay last: applyKnownState skips it by stopping one short of the end.
    ids.push_back ("MasterBypassID");
    return ids;
}

bool isDiscrete (const std::string& id)
{
    // Discrete parameters are given end values by knownValue. The Bypass substring also catches
    // each per-band "BandNBypass".
    return id == "NumBands" || id == "MasterBypassID" || id.find ("Solo") != std::string::npos
        || id.find ("Bypass") != std::string::npos;
}

// A state every parameter can hold exactly: continuous ones at a fraction of
// their range, discrete ones at an end.
double knownValue (size_t index, const std::string& id)
{
    // Discrete parameters alternate by index: even gives 1.0 and odd gives 0.0, so Band1Solo
    // (index 5) gets 0.0.
    if (isDiscrete (id))
        return (index % 2) == 0 ? 1.0 : 0.0;

    // Continuous parameters cycle through 0.25, 0.375, 0.5, 0.625 and 0.75 by index mod 5; for
    // example, index 7 gives 0.25 + 0.125 * 2 = 0.5. Each of these is exact as a float, so storing
    // them as floats loses nothing.
    return 0.25 + 0.125 * (double) (index % 5);
}

std::vector<std::vector<float>> testSignal (int frames)
{
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) frames));
    // A fixed seed for the linear congruential generator makes every run, and every copy of the
    // signal, identical sample for sample.
    uint32_t noise = 12345;

    for (int n = 0; n < frames; ++n)
    {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^24, fall in [0, 1). Centring and scaling
        // gives hiss in [-0.1, 0.1), added on the left channel and subtracted on the right.
        const float hiss = ((float) (noise >> 8) / 16777216.0f - 0.5f) * 0.2f;
        // Loudness switches every 4800 frames: frames 0–4799 at 0.9, 4800–9599 at 0.05. The bypass
        // test's 9600 frames therefore hold one loud and one quiet stretch for the compressor.
        const float loud = (n / 4800) % 2 == 0 ? 0.9f : 0.05f;
        channels[0][(size_t) n] = loud * std::sin (0.0131f * (float) n) + hiss;
        channels[1][(size_t) n] = loud * std::sin (0.071f * (float) n) - hiss;
    }

    return channels;
}

// The controls chunk data for these parameter values, bypass left out.
std::vector<uint8_t> controlsData (const std::vector<std::string>& ids, const std::vector<double>& values)
{
    // Data starts with the four bytes 1, 1, 1, 1; CorruptControlsChunksChangeNothing rejects data
    // that starts otherwise. Then come entries of "d_" plus the identifier, a NUL, zero padding to
    // a multiple of 4, and an 8-byte double. For example, "d_Band1Threshold" plus NUL is 17 bytes
    // from offset 4, padded to offset 24, with the value ending at 32.
    std::vector<uint8_t> data { 1, 1, 1, 1 };

    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (ids[i] == "MasterBypassID")
            continue;

        data.push_back ('d');
        data.push_back ('_');
        data.insert (data.end(), ids[i].begin(), ids[i].end());
        data.push_back (0);
        while (data.size() % 4 != 0)
            data.push_back (0);

        // The value goes through float first because the processor keeps floats, so the expected
        // bytes match what the module writes back.
        const double value = (double) (float) values[i];
        uint64_t bits;
        std::memcpy (&bits, &value, 8);
        // Bytes are written from the most significant down, so the double is stored big-endian
        // whatever the machine's order.
        for (int b = 7; b >= 0; --b)
            data.push_back ((uint8_t) (bits >> (8 * b)));
    }

    return data;
}

// The float in native byte order, which is the form the bypass packet payload is compared in.
std::vector<uint8_t> floatBytes (float value)
{
    std::vector<uint8_t> bytes (4);
    std::memcpy (bytes.data(), &value, 4);
    return bytes;
}

// Each test gets a freshly started module, a host that records every call, and instances that the
// fixture owns until TearDown.
class AaxRuntime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every later step calls into the module, so a failed load stops the test here with the
        // loader's error.
        ASSERT_TRUE (module.isLoaded()) << module.error();
        ASSERT_EQ (module.startup (host.hostUnknown()), 0);
        void* handOff = nullptr;
        ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &handOff), 0);
        // registerPlugin must leave exactly one effect description; makeInstance builds every
        // instance from it.
        ASSERT_EQ (host.description().effects.size(), 1u);
    }

    void TearDown() override
    {
        if (! module.isLoaded())
            return;

        // Instances are destroyed before asking canUnloadNow, because a live instance keeps the
        // module from answering 0. Shutdown comes last.
        instances.clear();
        EXPECT_EQ (module.canUnloadNow (nullptr), 0) << "every object of the module is gone";
        module.shutdown (nullptr);
    }

    Instance& makeInstance (InstanceSettings settings = {})
    {
        // Instances are held through unique_ptr, so the returned reference stays valid when later
        // calls grow the vector.
        instances.push_back (std::make_unique<Instance> (host, host.description().effects.front(), settings));
        Instance& instance = *instances.back();
        EXPECT_TRUE (instance.valid());
        EXPECT_EQ (instance.initialize(), 0);
        return instance;
    }

    void applyKnownState (Instance& instance)
    {
        const auto ids = parameterIDs();

        // Every parameter but the last, the bypass, gets its known value. A failing ASSERT returns
        // only from this helper, not from the calling test.
        for (size_t i = 0; i + 1 < ids.size(); ++i)
            ASSERT_EQ (instance.apply (ids[i], knownValue (i, ids[i])), 0) << ids[i];
    }

    // Reads the current normalised value of all 36 parameters in identifier order, so whole states
    // can be compared with ==.
    std::vector<double> values (Instance& instance)
    {
        std::vector<double> out;
        for (const auto& id : parameterIDs())
            out.push_back (instance.value (id));
        return out;
    }

    Host host;
    Module module { ZEL_AAX_MODULE };
    std::vector<std::unique_ptr<Instance>> instances;
};
} // namespace

//==============================================================================
// JUCE's description builds and destroys a processor whose timer runs on the
// module's message thread, so the description runs there as well, not on the
// host's thread beside it.
TEST_F (AaxRuntime, DescribesThePlugInOnTheModulesMessageThread)
{
    const std::set<std::string> describing { "Collection", "EffectDescriptor", "ComponentDescriptor", "PropertyMap",
                                             "DescriptionHost", "FeatureInfo" };
    // Every recorded host call on a description facet adds its thread. At least one such call must
    // exist, all must share one thread, and that thread must not be the test's own, which ran
    // registerPlugin.
    std::set<std::thread::id> threads;
    size_t calls = 0;

    for (const auto& call : host.calls)
    {
        if (describing.count (call.facet) != 0)
        {
            threads.insert (call.thread);
            ++calls;
        }
    }

    ASSERT_GT (calls, 0u);
    EXPECT_EQ (threads.size(), 1u);
    EXPECT_EQ (threads.count (std::this_thread::get_id()), 0u) << "registration was called on this thread";
}

TEST_F (AaxRuntime, WalksTheProcessorsParametersWithTheBypassLast)
{
    Instance& fx = makeInstance();
    const auto ids = parameterIDs();

    // 28 band controls, 7 global controls and the bypass.
    ASSERT_EQ (fx.count(), 36);

    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (fx.idAt (i), ids[(size_t) i]) << "index " << i;

    HostString bypass;
    EXPECT_EQ (fx.fx().FetchMasterBypassID (&bypass), 0);
    EXPECT_EQ (bypass.str(), "MasterBypassID");

    struct Named { const char* id; const char* name; double defaultValue; int32_t kind; };
    // Expected names, normalised defaults and kinds, where 1 marks continuous and 0 discrete. A
    // fresh instance holds its defaults, so value() is checked against the same number.
    const Named table[] = {
        { "Band1Threshold", "Band 1 Threshold", 76.0 / 124.0, 1 },
        { "Band3Attack", "Band 3 Attack", 29.0 / 998.9, 1 },
        { "Band2Ratio", "Band 2 Ratio", 1.0 / 19.0, 1 },
        { "Band4Solo", "Band 4 Solo", 0.0, 0 },
        { "NumBands", "# of Bands", 1.0, 1 },   // JUCE reports its int parameters as continuous
        { "WetMix", "Effect Amount", 1.0, 1 },
        { "Crossover1", "Crossover 1", 190.0 / 17990.0, 1 },
        { "MasterBypassID", "Master Bypass", 0.0, 0 },
    };

    for (const auto& p : table)
    {
        EXPECT_EQ (fx.name (p.id), p.name);
        EXPECT_NEAR (fx.defaultValue (p.id), p.defaultValue, 1e-5) << p.id;
        EXPECT_NEAR (fx.value (p.id), p.defaultValue, 1e-5) << p.id;

        int32_t kind = -1;
        EXPECT_EQ (fx.fx().FetchParameterKind (p.id, &kind), 0);
        EXPECT_EQ (kind, p.kind) << p.id;
    }

    // An index one past the last parameter yields an empty identifier.
    EXPECT_EQ (fx.idAt (36), "");
}

TEST_F (AaxRuntime, ConvertsBetweenTextAndValue)
{
    Instance& fx = makeInstance();

    struct Case { const char* id; double value; const char* text; };
    const Case cases[] = {
        { "InputGain", 0.5, "-38.00" },
        { "Crossover1", 0.5, "9005.00" },
        { "NumBands", 1.0, "4" },
        { "Band1Solo", 1.0, "On" },
        { "Band1Solo", 0.0, "Off" },
    };

    // Each case is checked both ways: the value formats as the text, and the text parses back to
    // the value within 1e-6.
    for (const auto& c : cases)
    {
        EXPECT_EQ (fx.text (c.id, c.value), c.text) << c.id;

        double parsed = -1.0;
        EXPECT_EQ (fx.parse (c.id, c.text, &parsed), 0) << c.id;
        EXPECT_NEAR (parsed, c.value, 1e-6) << c.id << " " << c.text;
    }
}

TEST_F (AaxRuntime, ChangesGoThroughTheHostWithGesturesAndDeltas)
{
    Instance& fx = makeInstance();
    // Clearing the log drops the calls made while creating the instance, so only this gesture's
    // sequence is compared.
    fx.automation.clear();

    EXPECT_EQ (fx.fx().BeginParameterChange ("WetMix"), 0);
    EXPECT_EQ (fx.fx().RequestParameterNormalized ("WetMix", 0.25), 0);
    EXPECT_EQ (fx.fx().EndParameterChange ("WetMix"), 0);

    const std::vector<std::string> expected { "begin WetMix", "begin WetMix", "request WetMix 0.25",
                                              "current WetMix 0.25", "end WetMix", "end WetMix" };
    // The exact log for one gesture: begin and end each appear twice around a single request and
    // current-value pair.
    EXPECT_EQ (fx.automation, expected);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.25);

    // Deltas add to the current value and clamp: 0.25 + 0.5 = 0.75, then 0.75 + 0.5 = 1.25 clamps
    // to 1.0. Applying -0.75 gives 0.25, and again gives -0.5, which clamps to 0.0.
    EXPECT_EQ (fx.fx().RequestParameterDelta ("WetMix", 0.5), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.75);
    EXPECT_EQ (fx.fx().RequestParameterDelta ("WetMix", 0.5), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 1.0);
    EXPECT_EQ (fx.fx().ApplyParameterDelta ("WetMix", -0.75, 0), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.25);
    EXPECT_EQ (fx.fx().ApplyParameterDelta ("WetMix", -0.75, 0), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.0);

    int32_t before = -1, after = -1;
    // Applying the value WetMix already holds (0.0) must leave the change count as it was; only a
    // different value raises it.
    fx.fx().FetchChangeCount (&before);
    EXPECT_EQ (fx.apply ("WetMix", 0.0), 0);
    fx.fx().FetchChangeCount (&after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (fx.apply ("WetMix", 0.5), 0);
    fx.fx().FetchChangeCount (&after);
    EXPECT_GT (after, before);
}

// A decimal-comma locale in the host process changes nothing: the texts the
// module writes are the texts it reads.
TEST_F (AaxRuntime, ConvertsBetweenTextAndValueInADecimalCommaLocale)
{
    // Kept as a std::string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "the test locale de_DE.UTF-8 is not installed";
    Instance& fx = makeInstance();

    // For each of 16 id and value pairs: no comma in the text, the text parses, and the parsed
    // value formats to the same text.
    for (const char* id : { "InputGain", "Crossover1", "WetMix", "Band2Ratio" })
    {
        for (double value : { 0.0, 0.25, 0.75, 1.0 })
        {
            const std::string text = fx.text (id, value);
            EXPECT_EQ (text.find (','), std::string::npos) << id << " " << text;

            double parsed = -1.0;
            EXPECT_EQ (fx.parse (id, text, &parsed), 0) << id << " " << text;
            EXPECT_EQ (fx.text (id, parsed), text) << id << " " << value;
        }
    }

    double parsed = -1.0;
    // A period-decimal text typed by the user still parses in this locale; for WetMix, "75.0" maps
    // to 0.75.
    EXPECT_EQ (fx.parse ("WetMix", "75.0", &parsed), 0);
    EXPECT_NEAR (parsed, 0.75, 1e-6);
    // Restores the process locale so later tests format numbers as before.
    std::setlocale (LC_ALL, previous.c_str());
}

// JUCE's overrides hash identifiers without testing them; a null identifier
// is answered like any unknown one, in every slot that takes an identifier.
TEST_F (AaxRuntime, NullIdentifiersAreUnknownInEverySlotThatTakesOne)
{
    Instance& instance = makeInstance();
    EffectParameters& fx = instance.fx();
    // A baseline to show that no null-identifier call changed any parameter.
    const std::vector<double> before = values (instance);

    // Outputs are preset to sentinels, so the checks below show which slots wrote to them and
    // which left them alone.
    bool automatable = true;
    int32_t number = 7;
    double value = 7.0;
    void* parameter = &number;
    HostString text ("junk");
    const HostString input ("0.5");

    struct Slot { const char* name; int32_t result; int32_t expected; };
    // Calls in a braced list run left to right, so FindParameterPosition is the last call to write
    // number and LookupParameter the only one to write parameter.
    const Slot slots[] = {
        { "FetchParameterAutomatable", fx.FetchParameterAutomatable (nullptr, &automatable), kInvalidParameterID },
        { "FetchParameterStepCount", fx.FetchParameterStepCount (nullptr, &number), kInvalidParameterID },
        { "FetchParameterDefault", fx.FetchParameterDefault (nullptr, &value), kInvalidParameterID },
        { "AssignParameterDefault", fx.AssignParameterDefault (nullptr, 0.5), kInvalidParameterID },
        { "FetchParameterKind", fx.FetchParameterKind (nullptr, &number), kInvalidParameterID },
        { "FetchParameterOrientation", fx.FetchParameterOrientation (nullptr, &number), kInvalidParameterID },
        { "LookupParameter", fx.LookupParameter (nullptr, &parameter), kInvalidParameterID },
        { "ParseParameterText", fx.ParseParameterText (nullptr, &value, input), kInvalidParameterID },
        { "FormatParameterValue", fx.FormatParameterValue (nullptr, 0.5, &text, 8), kInvalidParameterID },
        { "FormatParameterCurrent", fx.FormatParameterCurrent (nullptr, &text, 8), kInvalidParameterID },
        { "FetchParameterNormalized", fx.FetchParameterNormalized (nullptr, &value), kInvalidParameterID },
        { "RequestParameterNormalized", fx.RequestParameterNormalized (nullptr, 0.5), kInvalidParameterID },
        { "RequestParameterDelta", fx.RequestParameterDelta (nullptr, 0.1), kInvalidParameterID },
        { "BeginParameterChange", fx.BeginParameterChange (nullptr), kInvalidParameterID },
        { "EndParameterChange", fx.EndParameterChange (nullptr), kInvalidParameterID },
        { "ApplyParameterNormalized", fx.ApplyParameterNormalized (nullptr, 0.5, 0), kInvalidParameterID },
        { "ApplyParameterDelta", fx.ApplyParameterDelta (nullptr, 0.1, 0), kInvalidParameterID },
        { "FindParameterPosition", fx.FindParameterPosition (nullptr, &number), kInvalidParameterID },
    };

    for (const auto& slot : slots)
        EXPECT_EQ (slot.result, slot.expected) << slot.name;

    EXPECT_FALSE (automatable);
    EXPECT_EQ (number, -1) << "FindParameterPosition writes -1";
    EXPECT_EQ (value, 7.0);
    // An unknown identifier leaves the looked-up parameter pointer null rather than the sentinel
    // it held.
    EXPECT_EQ (parameter, nullptr);

    // The base names an unknown parameter with an empty name and success.
    EXPECT_EQ (fx.FetchParameterName (nullptr, &text), 0);
    // The name is emptied, not left as "junk".
    EXPECT_EQ (text.str(), "");
    text.ReplaceText ("junk");
    EXPECT_EQ (fx.FetchParameterNameFitting (nullptr, &text, 8), 0);
    EXPECT_EQ (text.str(), "");

    EXPECT_EQ (values (instance), before);
}

// Notification data is checked against the size of the record JUCE's
// processor or the base reads for its type, before either reads a byte: a
// short record that ends right before an unreadable page is dropped, and the
// host hears 0 as for any notification.
TEST_F (AaxRuntime, NotificationsTooShortForTheirRecordAreDroppedBeforeAnyoneReadsThem)
{
    Instance& fx = makeInstance();

    // Two anonymous pages, the second made unreadable. Data placed to end right before it faults
    // on any read past its last byte, so a short record that returns normally was never read
    // beyond its size.
    const long page = sysconf (_SC_PAGESIZE);
    auto* pages = static_cast<uint8_t*> (mmap (nullptr, (size_t) page * 2, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (pages, MAP_FAILED);
    ASSERT_EQ (mprotect (pages + page, (size_t) page, PROT_NONE), 0);
    uint8_t* const guard = pages + page;   // the first byte nobody may read

    struct Type { const char* name; uint32_t type; uint32_t record; };
    const Type types[] = {
        { "transport state", kTransportState, 8 },   // state, then recording, record-enabled, looping flags
        { "processing state", 0x41587073, 4 },       // 'AXps': one 32-bit state
        { "preview state", 0x41535076, 4 },          // 'ASPv': one 32-bit flag
    };

    for (const auto& t : types)
    {
        // Every size from 1 byte up to one byte short of the record ends at the guard. Reading the
        // whole record would touch the guard page and crash the test.
        for (uint32_t size = 1; size < t.record; ++size)
        {
            std::memset (guard - size, 1, size);
            EXPECT_EQ (fx.fx().AcceptNotification (t.type, guard - size, size), 0) << t.name << " " << size;
        }

        // A null pointer with the full record size is also answered 0 without a read.
        EXPECT_EQ (fx.fx().AcceptNotification (t.type, nullptr, t.record), 0) << t.name;
    }

    // Whole records at the very end of the readable page are taken.
    std::memset (guard - 8, 0, 8);
    // Full-size records that end exactly at the guard are read without touching it.
    EXPECT_EQ (fx.fx().AcceptNotification (kTransportState, guard - 8, 8), 0);
    EXPECT_EQ (fx.fx().AcceptNotification (0x41587073, guard - 4, 4), 0);
    EXPECT_EQ (fx.fx().AcceptNotification (0x41535076, guard - 4, 4), 0);

    // Placement new puts the string object's last byte just before the guard page, so the
    // destructor must be called by hand before the pages go.
    auto* name = new (guard - sizeof (HostString)) HostString ("Drums");
    EXPECT_EQ (fx.fx().AcceptNotification (kTrackName, name, sizeof (HostString)), 0);
    name->~HostString();

    // Types whose data nobody reads need none.
    for (uint32_t type : { 0x41586F6Eu, 0x41586F66u, 0x41587363u, 0x41587364u })   // 'AXon', 'AXof', 'AXsc', 'AXsd'
        EXPECT_EQ (fx.fx().AcceptNotification (type, nullptr, 0), 0);

    // Unmaps both pages, guard included.
    munmap (pages, (size_t) page * 2);
}

// JUCE copies a track name after counting its characters by decoding them, so
// a name that is not UTF-8 can end the count early and make the copy overrun
// what JUCE allocated. Such a name never reaches JUCE, whatever size the host
// reports for its string object, and the host hears 0. Each name lies in a
// heap block of exactly its size, where AddressSanitizer sees any overrun.
TEST_F (AaxRuntime, TrackNamesReachJuceOnlyAsUtf8)
{
    Instance& fx = makeInstance();

    struct Name { const char* what; const char* text; };
    const Name names[] = {
        { "ASCII", "Drums" },
        { "UTF-8", "Ch\xC5\x93ur \xC3\xA0 4 voix" },
        { "Windows-1252", "\xC0 cappella Chor" },
        { "Latin-1", "Caf\xE9 concert" },
        { "UTF-8 cut mid-character", "Caf\xC3" },
        { "UTF-8 cut mid-character before more text", "\xE2\x82 Euro \xE2\x82" },
        { "over-long form of two bytes", "\xC0\xAF\xC0\xAF etc" },
        { "over-long form of three bytes", "\xE0\x80\xAF" },
        { "over-long form of four bytes", "\xF0\x80\x80\xAF" },
        { "surrogate", "\xED\xA0\x80" },
        { "no text at all", nullptr },
    };

    for (const auto& n : names)
    {
        // The reported size varies, from none through pointer size and the object's own size to a
        // page, while the object passed is always the same. Every combination must be answered 0.
        for (uint32_t size : { 0u, 1u, (uint32_t) sizeof (void*), (uint32_t) sizeof (HostString), 4096u })
        {
            const HostString name (n.text);
            EXPECT_EQ (fx.fx().AcceptNotification (kTrackName, &name, size), 0) << n.what << ", size " << size;
        }
    }

    // A null name with a non-zero size is answered like the rest.
    EXPECT_EQ (fx.fx().AcceptNotification (kTrackName, nullptr, 8), 0);

    // After every rejected or accepted name, parameter changes still work, so no notification left
    // the instance unusable.
    EXPECT_EQ (fx.apply ("WetMix", 0.25), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.25) << "the instance goes on working";
}

// A host may write any byte but 0 for true; JUCE reads these flags as bool,
// for which any byte but 0 and 1 is undefined behaviour (reported under
// UndefinedBehaviorSanitizer). The module hands JUCE 0 or 1: here the flags of
// a transport record, the AudioSuite flag read at initialisation and the
// highlight flag of the editor.
TEST_F (AaxRuntime, HostBooleanBytesOf255ReachJuceAsTrue)
{
    InstanceSettings settings;
    settings.audioSuite = true;
    // The host writes 255 for every true flag it hands the module, and the instance is created as
    // AudioSuite.
    settings.trueByte = 255;
    Instance& fx = makeInstance (settings);

    // An 8-byte transport record, the size the notification test gives it, with 255 in three flag
    // bytes.
    const std::vector<uint8_t> transport { 1, 0, 0, 0, 255, 255, 255, 0 };   // a heap block of exactly the record
    EXPECT_EQ (fx.fx().AcceptNotification (kTransportState, transport.data(), (uint32_t) transport.size()), 0);

    // The highlight flag can only be exercised with an editor, so that part runs only when an X
    // display is set.
    if (std::getenv ("DISPLAY") != nullptr)
    {
        ASSERT_TRUE (fx.openEditor());
        EXPECT_EQ (fx.gui()->ShowControlHighlight ("WetMix", 255, 0), 0);
        EXPECT_EQ (fx.gui()->ShowControlHighlight ("WetMix", 0, 0), 0);
        fx.closeEditor();
    }

    auto audio = testSignal (2048);
    // Audio still runs after the 255 flags, and a parameter change still takes effect.
    fx.process (audio);
    EXPECT_EQ (fx.apply ("WetMix", 0.25), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.25);
}

// A second Initialize gives back what the first one took, and Uninitialize
// gives back the controller.
TEST_F (AaxRuntime, InitializingAgainReleasesTheFirstControllerAndUninitializeTheLast)
{
    Instance& fx = makeInstance();
    Entity& controller = fx.controller();
    // The controller's reference count after the fixture's single Initialize is the baseline.
    const int heldOnce = controller.refs;
    fx.automation.clear();

    // Initialize again, passing the controller's first facet.
    ASSERT_EQ (fx.fx().Initialize (controller.facets.front().get()), 0);
    EXPECT_EQ (controller.refs, heldOnce) << "the first Initialize's references were given back";
    EXPECT_EQ (fx.count(), 36);
    EXPECT_EQ (fx.apply ("WetMix", 0.25), 0);
    EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.25);

    // Counts log lines that start with the given prefix; rfind at position 0 tests for a prefix.
    const auto said = [&] (const std::string& what) {
        return std::count_if (fx.automation.begin(), fx.automation.end(),
                              [&] (const std::string& line) { return line.rfind (what, 0) == 0; });
    };
    // The second Initialize withdraws 36 parameters and announces 36, matching the parameter
    // count.
    EXPECT_EQ (said ("withdraw "), 36);
    EXPECT_EQ (said ("announce "), 36);

    EXPECT_EQ (fx.uninitialize(), 0);
    std::string report;
    // Every reference the module took must be released, except those on the two named objects,
    // which the test leaves out of the balance; the report says which do not match.
    EXPECT_TRUE (host.referencesBalanced (&report, { "hand-off", "host services" })) << report;
}

// Every parameter holds a value in [0, 1] whatever the host sets: JUCE's
// two-state parameters would store 1.5 or -3 as given, and a value beyond the
// float range is undefined for JUCE to convert. Set directly, through a
// request (which the host applies back) or as a step from the middle.
TEST_F (AaxRuntime, ValuesBeyondTheRangeAreClampedForEveryParameter)
{
    Instance& fx = makeInstance();

    using Set = std::function<int32_t (Instance&, const std::string&, double)>;
    // Each way sets a value and returns the module's result; the "stepped by" way adds the value
    // as a delta.
    struct Way { const char* name; Set set; };
    const Way ways[] = {
        { "applied", [] (Instance& i, const std::string& id, double v) { return i.apply (id, v); } },
        { "requested", [] (Instance& i, const std::string& id, double v) { return i.fx().RequestParameterNormalized (id.c_str(), v); } },
        { "stepped by", [] (Instance& i, const std::string& id, double v) { return i.fx().RequestParameterDelta (id.c_str(), v); } },
    };

    struct Case { double value; double expected; };
    // Values above and below the range. ±2.4e198 are also far beyond float's largest finite value,
    // about 3.4e38.
    const Case cases[] = { { 1.5, 1.0 }, { -3.0, 0.0 }, { 2.4e198, 1.0 }, { -2.4e198, 0.0 } };

    for (const auto& id : parameterIDs())
    {
        const std::string top = fx.text (id, 1.0), bottom = fx.text (id, 0.0);

        for (const auto& way : ways)
        {
            for (const auto& c : cases)
            {
                // Each case starts from 0.5, so a step of 1.5 reaches 2.0 and clamps to 1, and a
                // step of -3 reaches -2.5 and clamps to 0.
                ASSERT_EQ (fx.apply (id, 0.5), 0) << id;
                EXPECT_EQ (way.set (fx, id, c.value), 0) << id << " " << way.name << " " << c.value;
                EXPECT_NEAR (fx.value (id), c.expected, 1e-6) << id << " " << way.name << " " << c.value;   // JUCE keeps floats
                // Formatting an out-of-range value gives the same text as the end it clamps to.
                EXPECT_EQ (fx.text (id, c.value), c.expected == 1.0 ? top : bottom) << id << " " << c.value;
            }
        }
    }

    // What the host's automation heard: the end, never the value it sent.
    fx.automation.clear();
    EXPECT_EQ (fx.fx().RequestParameterNormalized ("Band1Solo", 1.5), 0);
    EXPECT_EQ (fx.fx().RequestParameterNormalized ("Band1Solo", -3.0), 0);
    // A request for 1.5 is logged as 1 and -3 as 0: the host is told the clamped value, never the
    // one sent.
    const std::vector<std::string> told { "begin Band1Solo", "request Band1Solo 1", "current Band1Solo 1", "end Band1Solo",
                                          "begin Band1Solo", "request Band1Solo 0", "current Band1Solo 0", "end Band1Solo" };
    EXPECT_EQ (fx.automation, told);
}

TEST_F (AaxRuntime, ValuesThatAreNotNumbersNeverReachTheProcessor)
{
    Instance& fx = makeInstance();
    std::vector<uint8_t> stateBefore, stateAfter;
    // The whole processor state, compared after the loop to show no rejected value reached it.
    ASSERT_EQ (fx.fillChunk (kJuceChunk, stateBefore), 0);

    // Each bad value is refused by all four setting paths with kInvalidArgument.
    for (double bad : { std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        EXPECT_EQ (fx.apply ("InputGain", bad), kInvalidArgument);
        EXPECT_EQ (fx.fx().RequestParameterNormalized ("InputGain", bad), kInvalidArgument);
        EXPECT_EQ (fx.fx().RequestParameterDelta ("InputGain", bad), kInvalidArgument);
        EXPECT_EQ (fx.fx().ApplyParameterDelta ("InputGain", bad, 0), kInvalidArgument);
    }

    ASSERT_EQ (fx.fillChunk (kJuceChunk, stateAfter), 0);
    EXPECT_EQ (stateAfter, stateBefore);
}

//==============================================================================
TEST_F (AaxRuntime, ControlsChunkHoldsEveryParameterButTheBypass)
{
    Instance& fx = makeInstance();
    applyKnownState (fx);
    // The bypass is set on, yet the expected data built below has no bypass entry.
    ASSERT_EQ (fx.apply ("MasterBypassID", 1.0), 0);

    int32_t chunks = 0;
    EXPECT_EQ (fx.fx().CountChunks (&chunks), 0);
    EXPECT_EQ (chunks, 2);
    uint32_t id = 0;
    EXPECT_EQ (fx.fx().FetchChunkID (0, &id), 0);
    EXPECT_EQ (id, kControlsChunk);
    EXPECT_EQ (fx.fx().FetchChunkID (1, &id), 0);
    EXPECT_EQ (id, kJuceChunk);

    const auto ids = parameterIDs();
    std::vector<double> known;
    for (size_t i = 0; i < ids.size(); ++i)
        known.push_back (knownValue (i, ids[i]));

    // The expected controls data for the known values, built independently of the module.
    const auto expected = controlsData (ids, known);

    std::vector<uint8_t> record;
    ASSERT_EQ (fx.fillChunk (kControlsChunk, record), 0);
    // The record starts with a ChunkHeader; the entries follow the header.
    const auto* header = reinterpret_cast<const ChunkHeader*> (record.data());
    EXPECT_EQ (header->version, -1);
    EXPECT_STREQ (header->name, "Complete Controls State");
    EXPECT_EQ (Instance::chunkData (record), expected);
}

TEST_F (AaxRuntime, ControlsChunkRestoresAndComparesInAnotherInstance)
{
    Instance& source = makeInstance();
    applyKnownState (source);
    std::vector<uint8_t> record;
    ASSERT_EQ (source.fillChunk (kControlsChunk, record), 0);

    Instance& target = makeInstance();
    // equal starts true, so the false read after the first compare shows the module wrote its
    // answer.
    bool equal = true;
    EXPECT_EQ (target.fx().CompareActiveChunk (reinterpret_cast<const ChunkHeader*> (record.data()), &equal), 0);
    EXPECT_FALSE (equal);

    // Restoring the source's controls chunk makes all 36 values match and makes the compare report
    // equal.
    ASSERT_EQ (target.setChunk (kControlsChunk, record), 0);
    EXPECT_EQ (values (target), values (source));
    EXPECT_EQ (target.fx().CompareActiveChunk (reinterpret_cast<const ChunkHeader*> (record.data()), &equal), 0);
    EXPECT_TRUE (equal);

    std::vector<uint8_t> sourceState, targetState;
    ASSERT_EQ (source.fillChunk (kJuceChunk, sourceState), 0);
    ASSERT_EQ (target.fillChunk (kJuceChunk, targetState), 0);
    // Comparing only the data past the header shows the two processors' own states agree as well.
    EXPECT_EQ (Instance::chunkData (targetState), Instance::chunkData (sourceState)) << "the processors agree too";
}

TEST_F (AaxRuntime, CorruptControlsChunksChangeNothing)
{
    // Builds data holding a single entry, in the same layout controlsData writes.
    auto entry = [] (const std::string& tagAndID, std::vector<uint8_t> value) {
        std::vector<uint8_t> bytes { 1, 1, 1, 1 };
        bytes.insert (bytes.end(), tagAndID.begin(), tagAndID.end());
        bytes.push_back (0);
        while (bytes.size() % 4 != 0)
            bytes.push_back (0);
        bytes.insert (bytes.end(), value.begin(), value.end());
        return bytes;
    };
    // Big-endian doubles as the chunk stores them, named by their value.
    const std::vector<uint8_t> half { 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 };
    const std::vector<uint8_t> nan { 0x7F, 0xF8, 0, 0, 0, 0, 0, 0 };
    const std::vector<uint8_t> inf { 0x7F, 0xF0, 0, 0, 0, 0, 0, 0 };

    struct Case { const char* what; std::vector<uint8_t> data; };
    const Case cases[] = {
        { "no signature", { 2, 1, 1, 1, 'd', '_', 'W', 0 } },
        { "too short", { 1, 1 } },
        { "value cut off", [&] { auto d = entry ("d_WetMix", half); d.resize (d.size() - 4); return d; }() },
        { "name never ends", { 1, 1, 1, 1, 'd', '_', 'W', 'e', 't' } },
        { "tag shorter than its prefix", entry ("d", half) },
        { "not a number", entry ("d_WetMix", nan) },
        { "infinite", entry ("d_InputGain", inf) },
        { "a string entry last in data of 9 bytes", { 1, 1, 1, 1, 'r', '_', 'a', 'b', 0 } },
        { "an identifier that is not UTF-8", entry ("d_Wet\xE9Mix", half) },
    };

    Instance& fx = makeInstance();
    applyKnownState (fx);
    const auto before = values (fx);
    std::vector<uint8_t> stateBefore;
    ASSERT_EQ (fx.fillChunk (kJuceChunk, stateBefore), 0);

    for (const auto& c : cases)
    {
        // Every corrupt case must be rejected with kMalformedChunk, leaving all 36 values as they
        // were.
        EXPECT_EQ (fx.setChunk (kControlsChunk, Instance::makeChunk (kControlsChunk, c.data)), kMalformedChunk) << c.what;
        EXPECT_EQ (values (fx), before) << c.what;
    }

    std::vector<uint8_t> stateAfter;
    ASSERT_EQ (fx.fillChunk (kJuceChunk, stateAfter), 0);
    // The processor's own state must also be unchanged byte for byte.
    EXPECT_EQ (stateAfter, stateBefore);
}

TEST_F (AaxRuntime, JucesStateChunkRestoresTheProcessor)
{
    Instance& source = makeInstance();
    applyKnownState (source);
    std::vector<uint8_t> state;
    ASSERT_EQ (source.fillChunk (kJuceChunk, state), 0);
    // The state chunk must hold data beyond its header.
    EXPECT_FALSE (Instance::chunkData (state).empty());

    Instance& target = makeInstance();
    ASSERT_EQ (target.setChunk (kJuceChunk, state), 0);
    EXPECT_EQ (values (target), values (source));

    // The host's parameters follow the restored processor (which holds its
    // values on its own 0.01 grid).
    std::vector<uint8_t> targetControls;
    // Controls data written after a state-chunk restore matches the data built from the target's
    // own restored values, so the host's values follow the processor.
    ASSERT_EQ (target.fillChunk (kControlsChunk, targetControls), 0);
    EXPECT_EQ (Instance::chunkData (targetControls), controlsData (parameterIDs(), values (target)));
}

//==============================================================================
TEST_F (AaxRuntime, MasterBypassPostsItsPacketAndPassesAudioThrough)
{
    Instance& fx = makeInstance();
    // A low threshold and high input gain compress strongly, so processed audio differs clearly
    // from input.
    ASSERT_EQ (fx.apply ("Band1Threshold", 0.2), 0);   // deep compression, so that bypass shows
    ASSERT_EQ (fx.apply ("InputGain", 0.9), 0);

    // The bypass travels as a float in the packet the host stores under key 3, sent at the first
    // flush even with no change made.
    EXPECT_EQ (fx.fx().SendPendingPackets(), 0);
    ASSERT_EQ (fx.packets.count (3), 1u) << "the bypass packet goes out at the first flush";
    EXPECT_EQ (fx.packets[3], floatBytes (0.0f));

    const auto input = testSignal (9600);
    auto processed = input;
    fx.process (processed);
    // Not bypassed, the processor alters the signal.
    EXPECT_NE (processed, input);

    ASSERT_EQ (fx.apply ("MasterBypassID", 1.0), 0);
    EXPECT_EQ (fx.fx().SendPendingPackets(), 0);
    // Turning bypass on sends 1.0 at the next flush.
    EXPECT_EQ (fx.packets[3], floatBytes (1.0f));

    auto bypassed = input;
    fx.process (bypassed);
    // Bypassed, the output equals the input sample for sample.
    EXPECT_EQ (bypassed, input);
}

//==============================================================================
namespace
{
    struct Snapshot
    {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        // Equality compares pixels only; two empty snapshots are equal.
        bool operator== (const Snapshot& o) const { return pixels == o.pixels; }
    };

    Snapshot grab (Display* display, Window window, int width, int height)
    {
        Snapshot s;
        // Syncing first lets the server finish pending drawing requests before the image is read.
        XSync (display, False);

        // XGetImage returns null on failure, which leaves an empty snapshot; otherwise pixels are
        // stored row by row.
        if (XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
        {
            s.width = width;
            s.height = height;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    s.pixels.push_back ((uint32_t) XGetPixel (image, x, y));
            XDestroyImage (image);
        }

        return s;
    }

    bool hasContent (const Snapshot& s)
    {
        // True once any pixel differs from the first. An empty snapshot returns false without
        // calling front().
        for (uint32_t p : s.pixels)
            if (p != s.pixels.front())
                return true;
        return false;
    }

    // The editor's window: the child JUCE placed in the host's window.
    bool childGeometry (Display* display, Window parent, int& width, int& height)
    {
        Window root = 0, parentOut = 0, *children = nullptr;
        unsigned count = 0;
        XSync (display, False);

        // Only the first child of the host's window is measured.
        if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0 || count == 0)
            return false;

        XWindowAttributes attributes {};
        const bool ok = XGetWindowAttributes (display, children[0], &attributes) != 0;
        width = attributes.width;
        height = attributes.height;
        XFree (children);
        return ok;
    }

    template <typename Condition>
    bool waitFor (Condition condition, int milliseconds = 8000)
    {
        // Polls every 20 ms until the deadline, 8 s by default. The last check after the deadline
        // counts a condition that became true meanwhile.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return condition();
    }
}

#if ZEL_HAS_PLUGIN_EDITOR
TEST_F (AaxRuntime, EditorOpensAt720By480InTheHostsWindowAndClosesCleanly)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    Instance& fx = makeInstance();
    ASSERT_TRUE (fx.openEditor());

    ViewSize size { 0, 0 };
    // The size the editor reports to the host.
    EXPECT_EQ (fx.gui()->FetchViewSize (&size), 0);
    EXPECT_EQ (size.horz, 720.0f);
    EXPECT_EQ (size.vert, 480.0f);

    auto* display = static_cast<Display*> (fx.display());
    int width = 0, height = 0;
    // JUCE places and sizes its window asynchronously, so the child's geometry is polled rather
    // than read once.
    EXPECT_TRUE (waitFor ([&] { return childGeometry (display, fx.window(), width, height) && width == 720 && height == 480; }))
        << width << " x " << height;

    fx.closeEditor();
    EXPECT_EQ (fx.gui(), nullptr);
    // With the editor closed, canUnloadNow answers 1, not 0, while the effect instance still
    // lives.
    EXPECT_EQ (module.canUnloadNow (nullptr), 1) << "only the effect is left";
}
#endif

// The GUI's slots that take an identifier: a null one names no parameter.
TEST_F (AaxRuntime, EditorTakesNullIdentifiersAsUnknown)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    Instance& fx = makeInstance();
    ASSERT_TRUE (fx.openEditor());

    // A null identifier is answered 0 in both slots, the same as the WetMix calls below.
    EXPECT_EQ (fx.gui()->RefreshParameter (nullptr), 0);
    EXPECT_EQ (fx.gui()->ShowControlHighlight (nullptr, true, 0), 0);
    EXPECT_EQ (fx.gui()->ShowControlHighlight ("WetMix", true, 0), 0);
    EXPECT_EQ (fx.gui()->ShowControlHighlight ("WetMix", false, 0), 0);

    fx.closeEditor();
}

TEST_F (AaxRuntime, EditorFollowsHostChangesThroughJucesMessageLoop)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    Instance& fx = makeInstance();
    ASSERT_TRUE (fx.openEditor());
    auto* display = static_cast<Display*> (fx.display());

    // Painting at all needs the loop: JUCE repaints from a timer.
    Snapshot before;
    // Waits until the window holds more than one colour, which needs JUCE's timer to have painted.
    ASSERT_TRUE (waitFor ([&] { before = grab (display, fx.window(), 720, 480); return hasContent (before); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    // A second grab after half a second takes the baseline after the first paint has settled.
    before = grab (display, fx.window(), 720, 480);

    // Host changes reach the editor as asynchronous messages, and the
    // controls they move repaint.
    applyKnownState (fx);
    // Host changes reach the editor as messages, so the window is polled until its pixels differ
    // from the baseline.
    EXPECT_TRUE (waitFor ([&] { return ! (grab (display, fx.window(), 720, 480) == before); }));
}
