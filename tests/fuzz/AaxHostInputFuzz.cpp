// What a host hands the effect-parameters object while an instance runs, from
// any bytes: notifications of every type with any data (the track name as a
// host string object with any text, transport records with any boolean
// bytes), identifiers and texts of any bytes and values of any bit pattern,
// in any order, to an effect whose operations under JUCE's names record what
// reaches them.
//
// What must hold for any input: nothing is read outside what the host handed
// over (records and texts lie in heap blocks of exactly their size); every
// notification is answered 0; a record reaches JUCE's handler only whole, with
// its boolean bytes 0 or 1, a track name only as UTF-8; identifiers and texts
// reach JUCE's operations only as UTF-8, values only within [0, 1] and steps
// within [-1, 1]; every parameter keeps a value within [0, 1], and the host's
// automation delegate hears of no other.
#include "AAX_Init.h"
#include "AaxTestEffect.h"
#include "FuzzCheck.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The library's registration entry asks the plug-in for its descriptions;
// this target registers nothing.
AAX_Result GetEffectDescriptions (AAX_ICollection*) { return AAX_SUCCESS; }

namespace
{
constexpr AAX_CTypeID kTransport = AAX_eNotificationEvent_TransportStateChanged;
constexpr AAX_CTypeID kProcessing = AAX_eNotificationEvent_ASProcessingState;
constexpr AAX_CTypeID kTrackName = AAX_eNotificationEvent_TrackNameChanged;

const AAX_CTypeID kNotificationTypes[] = { kTransport, kProcessing, kTrackName, kPreviewStateNotification,
                                           AAX_eNotificationEvent_EnteringOfflineMode };
const char* const kParameterIDs[] = { "Band1Threshold", "Band1Solo", "WetMix", "NumBands", "MasterBypassID" };

// The input read from the front, so that a seed reads as it is laid out: each
// operation starts with a byte that picks it, numbers are little-endian, a
// text is a length byte and that many bytes. Past the end everything reads 0.
struct Input
{
    const uint8_t* at;
    size_t left;

    bool empty() const { return left == 0; }
    uint8_t byte() { if (left == 0) return 0; --left; return *at++; }
    bool flag() { return (byte() & 1) != 0; }

    template <typename Number>
    Number number()
    {
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof (Number); ++i)
            bits |= (uint64_t) byte() << (8 * i);
        Number n;
        std::memcpy (&n, &bits, sizeof n);
        return n;
    }

    std::vector<uint8_t> bytes (size_t count)
    {
        count = std::min (count, left);
        std::vector<uint8_t> out (at, at + count);
        at += count;
        left -= count;
        return out;
    }

    std::string text()
    {
        const auto b = bytes (byte());
        return { b.begin(), b.end() };
    }

    template <typename T, size_t N>
    const T& pick (const T (&values)[N]) { return values[byte() % N]; }
};

// A C string in a heap block of exactly its bytes and terminator.
struct ExactText
{
    std::unique_ptr<char[]> bytes;

    explicit ExactText (const std::string& text)
    {
        const size_t size = std::strlen (text.c_str()) + 1;
        bytes.reset (new char[size]);
        std::memcpy (bytes.get(), text.c_str(), size);
    }

    const char* get() const { return bytes.get(); }
};

bool isUtf8 (const std::string& text) { return zel::isStrictUtf8 (text); }
bool inUnit (double value) { return value >= 0.0 && value <= 1.0; }

// An identifier: one of the effect's (flag 0), or any bytes (flag 1, a text).
ExactText identifier (Input& in)
{
    if (! in.flag())
        return ExactText (in.pick (kParameterIDs));

    return ExactText (in.text());
}

// A value near the range's ends (flag 0, an index), or of any bit pattern
// (flag 1, eight bytes).
double value (Input& in)
{
    if (! in.flag())
    {
        const double near[] = { 0.0, 1.0, -0.0, 0.5, 1.5, -3.0, 2.4e198, -2.4e198 };
        return in.pick (near);
    }

    return in.number<double>();
}

// A notification: its type (flag 0, an index into the known ones; flag 1,
// four bytes), whether data comes with it, then for a track name the size the
// host reports (four bytes), whether its object has a text and that text, for
// any other type the record (a text).
void notify (HookedEffect& effect, Input& in)
{
    const AAX_CTypeID type = ! in.flag() ? in.pick (kNotificationTypes) : in.number<uint32_t>();
    const bool withData = in.flag();
    const size_t before = effect.notifications.size();
    AAX_Result answer = 0;

    if (type == kTrackName)
    {
        // The host's string object, with any text and any reported size.
        const uint32_t size = in.number<uint32_t>();
        const bool hasText = in.flag();
        const std::string text = in.text();
        ExactHostText name (hasText ? text.c_str() : nullptr);
        answer = effect.iface().AcceptNotification (type, withData ? &name : nullptr, size);
    }
    else
    {
        // The record in a block of exactly its size; the size the host reports
        // is the size of what it hands over.
        const std::string bytes = in.text();
        const std::vector<uint8_t> record (bytes.begin(), bytes.end());
        std::unique_ptr<uint8_t[]> block (new uint8_t[record.size() + (record.empty() ? 1 : 0)]);

        if (! record.empty())
            std::memcpy (block.get(), record.data(), record.size());

        answer = effect.iface().AcceptNotification (type, withData ? block.get() : nullptr, (uint32_t) record.size());
    }

    zelfuzz::check (answer == 0, "every notification is answered 0");

    for (size_t i = before; i < effect.notifications.size(); ++i)
    {
        const auto& heard = effect.notifications[i];

        if (heard.type == kTrackName)
        {
            zelfuzz::check (heard.hasData, "a track name reaches the handler with its string object and a text");
            zelfuzz::check (isUtf8 (std::string (heard.bytes.begin(), heard.bytes.end())), "a track name reaches the handler only as UTF-8");
        }
        else if (heard.type == kTransport)
        {
            zelfuzz::check (heard.hasData && heard.size == 8 && heard.bytes.size() == 8, "a transport record reaches the handler whole");

            for (size_t flag = 4; flag < 7; ++flag)
                zelfuzz::check (heard.bytes[flag] <= 1, "a transport record's boolean bytes reach the handler as 0 or 1");
        }
        else if (heard.type == kProcessing || heard.type == kPreviewStateNotification)
        {
            zelfuzz::check (heard.hasData && heard.size >= 4, "a state record reaches the handler whole");
        }
    }
}

// A parameter operation: which one (a byte), the identifier, the value, then
// what the operation takes besides.
void setOrAsk (HookedEffect& effect, Input& in)
{
    auto& fx = effect.iface();
    const uint8_t operation = in.byte() % 8;
    const ExactText id = identifier (in);
    const double v = value (in);
    double out = 0.0;
    AAX_CString text;

    switch (operation)
    {
        case 0: fx.ApplyParameterNormalized (id.get(), v, AAX_eUpdateSource_Unspecified); break;
        case 1: fx.RequestParameterNormalized (id.get(), v); break;
        case 2: fx.RequestParameterDelta (id.get(), v); break;
        case 3: fx.ApplyParameterDelta (id.get(), v, AAX_eUpdateSource_Unspecified); break;
        case 4: fx.FormatParameterValue (id.get(), v, &text, (int32_t) in.byte() - 1); break;
        case 5: fx.AssignParameterDefault (id.get(), v); break;
        case 6: fx.FetchParameterNormalized (id.get(), &out); break;
        default:
        {
            const bool hasText = in.flag();
            const std::string typed = in.text();
            const ExactHostText host (hasText ? typed.c_str() : nullptr);
            const double before = out = 7.0;

            if (fx.ParseParameterText (id.get(), &out, host) != 0)
                zelfuzz::check (out == before, "a text that does not convert leaves the value untouched");

            break;
        }
    }
}

void checkEffect (HookedEffect& effect)
{
    for (const auto& hook : effect.hooks)
    {
        zelfuzz::check (isUtf8 (hook.identifier), "identifiers reach JUCE's operations only as UTF-8");

        if (hook.hasText)
            zelfuzz::check (isUtf8 (hook.text), "texts reach JUCE's operations only as UTF-8");

        if (hook.hasValue && hook.operation == "delta")
            zelfuzz::check (hook.value >= -1.0 && hook.value <= 1.0, "steps reach JUCE's operations within [-1, 1]");
        else if (hook.hasValue)
            zelfuzz::check (inUnit (hook.value), "values reach JUCE's operations within [0, 1]");
    }

    effect.hooks.clear();

    for (const char* id : kParameterIDs)
        zelfuzz::check (inUnit (effect.roster().LookupByID (id)->FetchNormalized()), "every parameter keeps a value within [0, 1]");

    for (const auto& call : effect.host.calls)
    {
        // "request <id> <value>" and "current <id> <value>"
        if (call.rfind ("request ", 0) == 0 || call.rfind ("current ", 0) == 0)
            zelfuzz::check (inUnit (std::strtod (call.c_str() + call.rfind (' ') + 1, nullptr)),
                            "the automation delegate hears only values within [0, 1]");
    }

    effect.host.calls.clear();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Input in { data, size };
    HookedEffect effect { { "Band1Threshold", 0.25f }, { "Band1Solo", 0.0f }, { "WetMix", 1.0f },
                          { "NumBands", 1.0f }, { "MasterBypassID", 0.0f } };

    // Each operation starts with a flag: 0 a notification, 1 a parameter operation.
    for (int operations = 0; operations < 64 && ! in.empty(); ++operations)
    {
        if (! in.flag())
            notify (effect, in);
        else
            setOrAsk (effect, in);

        checkEffect (effect);
    }

    return 0;
}
