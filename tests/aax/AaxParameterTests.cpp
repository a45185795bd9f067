/*
 * Tests for the AAX parameter building blocks, from the smallest up. The linear and binary tapers
 * and the number and binary displays are each checked on their own through case tables.
 * AAX_CParameter, which combines a taper with a display, is then checked alone and bound to a
 * RecordingAutomationDelegate, whose calls list shows what reaches the host. AAX_CParameterRoster
 * is checked last, for order, identifier lookup and ownership. Most parameters come from
 * makeParameter, so the expected texts and normalized values assume its default of 0.25 and its
 * three-decimal display. The locale test changes the process-wide C locale and sets it back before
 * it ends.
 */
#include "AAX_CBinaryDisplayDelegate.h"
#include "AAX_CBinaryTaperDelegate.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterRoster.h"
#include "AaxTestDelegate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

using Calls = std::vector<std::string>;

namespace
{
    // Builds a float parameter with a default-constructed linear taper and a three-decimal number
    // display. The tests expect its default of 0.25 to read back as normalized 0.25 and to show as
    // "0.250".
    std::unique_ptr<AAX_CParameter<float>> makeParameter (const char* id, float defaultValue = 0.25f,
                                                          const char* name = "Threshold")
    {
        return std::make_unique<AAX_CParameter<float>> (id, AAX_CString (name), defaultValue,
                                                        AAX_CLinearTaperDelegate<float, 0>(),
                                                        AAX_CNumberDisplayDelegate<float, 3>(), true);
    }

    // Copies an AAX_CString's text into a std::string, so that EXPECT_EQ compares contents rather
    // than pointers.
    std::string text (const AAX_CString& s) { return s.TextPointer(); }
}

//==============================================================================
TEST (AaxLinearTaper, ClampsConvertsAndHandlesDegenerateRanges)
{
    // Each case gives a taper range in constructor order, an input, the expected clamped real
    // value and the expected normalized position. The reversed rows show that the position is
    // measured from the first argument: with 10..0, the value 12 clamps to 10 at 0.0 and -1 clamps
    // to 0 at 1.0.
    struct Case { float minimum, maximum, value, clamped; double normalized; };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.25f, 0.25f, 0.25 },
        { 0.0f, 1.0f, 1.5f, 1.0f, 1.0 },
        { 10.0f, 0.0f, 12.0f, 10.0f, 0.0 },   // minimum above maximum still clamps to the range
        { 10.0f, 0.0f, -1.0f, 0.0f, 1.0 },
        { 5.0f, 5.0f, 7.0f, 5.0f, 0.5 },      // an empty range: every value is the minimum, normalised 0.5
    };

    for (const auto& c : cases)
    {
        const AAX_CLinearTaperDelegate<float, 0> taper (c.minimum, c.maximum);
        EXPECT_EQ (taper.ClampReal (c.value), c.clamped) << c.minimum << ".." << c.maximum << " " << c.value;
        EXPECT_NEAR (taper.ToNormalized (c.value), c.normalized, 1e-9) << c.minimum << ".." << c.maximum;
    }

    // An empty range maps every normalized value back to its single point, so 0.9 gives 5.
    const AAX_CLinearTaperDelegate<float, 0> degenerate (5.0f, 5.0f);
    EXPECT_EQ (degenerate.ToReal (0.9), 5.0f);

    // ToReal interpolates from the minimum, so 0.75 gives -10 + 0.75 × 20 = 5. A normalized 2.0 is
    // out of range and comes back clamped to the maximum of 10.
    const AAX_CLinearTaperDelegate<float, 0> range (-10.0f, 10.0f);
    EXPECT_FLOAT_EQ (range.ToReal (0.75), 5.0f);
    EXPECT_FLOAT_EQ (range.ToReal (2.0), 10.0f);
}

TEST (AaxNumberDisplay, FormatsWithThreeDecimalsAndCutsToTheLimit)
{
    // The limit counts characters kept from the three-decimal text. With 0.123456, limit 4 keeps
    // "0.12" and limit 2 keeps "0." and then drops the bare point. A zero or negative limit yields
    // an empty string, and FormatNumber still returns true.
    struct Case { float value; int32_t limit; const char* expected; };
    const Case cases[] = {
        { 0.5f, -2, "" },
        { 0.5f, 100, "0.500" },
        { 0.123456f, 4, "0.12" },
        { 0.123456f, 2, "0" },     // "0." loses its point
        { 0.123456f, 0, "" },
        { -2.0f, 10, "-2.000" },
    };

    const AAX_CNumberDisplayDelegate<float, 3> display;

    for (const auto& c : cases)
    {
        // Seeded with text, so each case shows that FormatNumber replaces the output instead of
        // appending to it.
        AAX_CString out ("junk");
        EXPECT_TRUE (display.FormatNumber (c.value, c.limit, &out));
        EXPECT_EQ (text (out), c.expected) << c.value << " limit " << c.limit;
    }

    // The overload without a limit keeps the whole text, rounded to three decimals, so 12.3456
    // becomes "12.346".
    AAX_CString unlimited ("junk");
    EXPECT_TRUE (display.FormatNumber (12.3456f, &unlimited));
    EXPECT_EQ (text (unlimited), "12.346");
}

TEST (AaxNumberDisplay, ParsesTheLeadingDecimalNumberOnly)
{
    // Only a leading decimal number is read. Leading whitespace is skipped and trailing text is
    // ignored; an incomplete exponent as in "1e" reads 1, and "0x10" reads 0. Empty text, a lone
    // point, nan, inf and a number too large for a double are refused, and each refusal is
    // expected to leave 0 in the output.
    struct Case { const char* input; bool ok; float value; };
    const Case cases[] = {
        { " 2.5abc", true, 2.5f },
        { "\t\n-0.75", true, -0.75f },
        { "1e3 dB", true, 1000.0f },
        { "1e", true, 1.0f },
        { ".5", true, 0.5f },
        { "0x10", true, 0.0f },     // decimal reading stops at the x
        { "abc", false, 0.0f },
        { "", false, 0.0f },
        { ".", false, 0.0f },
        { "nan", false, 0.0f },
        { "inf", false, 0.0f },
        { "+1.5", true, 1.5f },
        { "1e999", false, 0.0f },   // beyond a double
    };

    const AAX_CNumberDisplayDelegate<float, 3> display;

    for (const auto& c : cases)
    {
        // Seeded with 99, so every case, refusals included, shows that ParseNumber writes the
        // output.
        float value = 99.0f;
        EXPECT_EQ (display.ParseNumber (AAX_CString (c.input), &value), c.ok) << "'" << c.input << "'";
        EXPECT_EQ (value, c.value) << "'" << c.input << "'";
    }
}

// The host process may run in any locale; the display writes a point and
// reads a point in all of them.
TEST (AaxNumberDisplay, ReadsWhatItWritesInADecimalCommaLocale)
{
    // setlocale's returned text may be overwritten by a later call, so it is copied before the
    // locale is switched. If the comma locale is missing, the ASSERT ends the test early with the
    // locale unchanged.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "the test locale de_DE.UTF-8 is not installed";

    const AAX_CNumberDisplayDelegate<float, 3> display;

    // Each value must be written with a point, never a comma, and read back exactly.
    for (float value : { 0.75f, -2.5f, 1234.5f })
    {
        AAX_CString written;
        EXPECT_TRUE (display.FormatNumber (value, &written));
        EXPECT_EQ (text (written).find (','), std::string::npos) << text (written);

        float read = 99.0f;
        EXPECT_TRUE (display.ParseNumber (written, &read)) << text (written);
        EXPECT_EQ (read, value) << text (written);
    }

    float read = 99.0f;
    EXPECT_TRUE (display.ParseNumber (AAX_CString ("0.750"), &read));
    EXPECT_EQ (read, 0.75f);

    // The parameter's own text-to-normalized path is expected to read the point too: "0.750" on
    // its 0..1 taper gives 0.75.
    auto parameter = makeParameter ("WetMix");
    double normalized = -1.0;
    EXPECT_TRUE (parameter->NormalizedOfText (AAX_CString ("0.750"), &normalized));
    EXPECT_DOUBLE_EQ (normalized, 0.75);

    // Puts back the process-wide locale, so later tests run under the locale they started with.
    std::setlocale (LC_ALL, previous.c_str());
}

TEST (AaxBinaryDelegates, MapTwoStatesBothWays)
{
    // The binary taper splits at 0.5: 0.49 maps to 0 and 0.5 maps to 1.
    const AAX_CBinaryTaperDelegate<float> taper;
    EXPECT_EQ (taper.ToReal (0.49), 0.0f);
    EXPECT_EQ (taper.ToReal (0.5), 1.0f);
    EXPECT_EQ (taper.ToNormalized (1.0f), 1.0);

    // The first text names the 0 state and the second names the 1 state. The limit cuts the chosen
    // text, so "Off" with limit 2 shows "Of".
    const AAX_CBinaryDisplayDelegate<float> display ("Off", "On");
    AAX_CString out;
    display.FormatNumber (1.0f, &out);
    EXPECT_EQ (text (out), "On");
    display.FormatNumber (0.0f, 2, &out);
    EXPECT_EQ (text (out), "Of");

    // Parsing matches the state texts: "Off" gives 0, and text matching neither state is refused.
    float value = -1.0f;
    EXPECT_TRUE (display.ParseNumber (AAX_CString ("Off"), &value));
    EXPECT_EQ (value, 0.0f);
    EXPECT_FALSE (display.ParseNumber (AAX_CString ("maybe"), &value));
}

//==============================================================================
TEST (AaxParameter, StartsAtItsDefaultWithoutTalkingToAnyone)
{
    // No automation delegate is bound, so nothing can be recorded. A fresh parameter reports 128
    // steps, a continuous kind, orientation 0, and its default as both the current and the default
    // value.
    auto parameter = makeParameter ("Band1Threshold", 0.25f);

    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.25);
    EXPECT_DOUBLE_EQ (parameter->FetchDefaultNormalized(), 0.25);
    EXPECT_EQ (parameter->FetchStepCount(), 128u);
    EXPECT_EQ (parameter->FetchKind(), AAX_eParameterType_Continuous);
    EXPECT_EQ (parameter->FetchOrientation(), 0);
    EXPECT_STREQ (parameter->IdentifierText(), "Band1Threshold");

    AAX_CString shown;
    ASSERT_TRUE (parameter->ReadAsText (&shown));
    EXPECT_EQ (text (shown), "0.250");
    // A null output is refused rather than written.
    EXPECT_FALSE (parameter->ReadAsText (nullptr));
}

TEST (AaxParameter, RequestsValuesThroughTheHostAndTakesThemWhenApplied)
{
    auto parameter = makeParameter ("Gain", 0.25f);
    // applyRequest is left empty here, so requests are only recorded and never applied back; the
    // test applies them itself.
    RecordingAutomationDelegate host;

    // Binding announces the parameter, which is why "announce Gain" opens the first expected list.
    parameter->BindAutomationDelegate (&host);
    parameter->AssignNormalized (0.75);

    // AssignNormalized wraps its request in begin and end changes. It leaves the stored value
    // alone until the host applies it.
    EXPECT_EQ (host.calls, (Calls { "announce Gain", "begin Gain", "request Gain 0.75", "end Gain" }));
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.25); // not until the host applies it

    host.calls.clear();
    // ApplyNormalized stores the value and reports it to the host as the current value.
    parameter->ApplyNormalized (0.75);
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.75);
    EXPECT_EQ (host.calls, (Calls { "current Gain 0.75" }));

    host.calls.clear();
    // Applying the value that is already stored reports nothing.
    parameter->ApplyNormalized (0.75);
    EXPECT_TRUE (host.calls.empty());

    parameter->ApplyNormalized (1.5); // stored clamped, forwarded as received
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 1.0);
    EXPECT_EQ (host.calls, (Calls { "current Gain 1.5" }));

    host.calls.clear();
    // Renaming changes the display name only; the delegate hears of it under the unchanged
    // identifier Gain.
    parameter->Rename (AAX_CString ("Make-up"));
    EXPECT_EQ (text (parameter->NameString()), "Make-up");
    EXPECT_EQ (host.calls, (Calls { "name Gain" }));

    host.calls.clear();
    // Destroying the parameter withdraws it from the bound delegate.
    parameter.reset();
    EXPECT_EQ (host.calls, (Calls { "withdraw Gain" }));
}

TEST (AaxParameter, RefusesValuesThatAreNotNumbers)
{
    RecordingAutomationDelegate host;
    auto parameter = makeParameter ("Gain", 0.25f);
    parameter->BindAutomationDelegate (&host);
    // Clears the announce from binding, so any later call would have to come from the refused
    // values.
    host.calls.clear();

    // NaN and both infinities are offered to every setter: apply, assign, WriteFloat and the
    // default's setter.
    const double bad[] = { std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };

    for (double value : bad)
    {
        parameter->ApplyNormalized (value);
        parameter->AssignNormalized (value);
        EXPECT_FALSE (parameter->WriteFloat ((float) value));
        parameter->AssignDefaultNormalized (value);
    }

    // None of them reaches the host, and neither the value nor the default moves from 0.25.
    EXPECT_TRUE (host.calls.empty());
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.25);
    EXPECT_DOUBLE_EQ (parameter->FetchDefaultNormalized(), 0.25);
}

TEST (AaxParameter, WithoutAHostSettersApplyDirectly)
{
    // Without a delegate, write calls store the value directly instead of requesting it.
    auto parameter = makeParameter ("Mix", 0.0f);

    EXPECT_TRUE (parameter->WriteFloat (0.5f));
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.5);

    // Text goes through the number display. Unparsable text is refused and leaves the value as it
    // was.
    EXPECT_TRUE (parameter->WriteText (AAX_CString ("0.125")));
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.125);
    EXPECT_FALSE (parameter->WriteText (AAX_CString ("loud")));
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.125);

    // A float parameter refuses bool, int32 and double writes.
    EXPECT_FALSE (parameter->WriteBool (true));
    EXPECT_FALSE (parameter->WriteInt32 (1));
    EXPECT_FALSE (parameter->WriteDouble (1.0));

    double normalized = -1.0;
    EXPECT_TRUE (parameter->NormalizedOfText (AAX_CString ("0.3"), &normalized));
    EXPECT_NEAR (normalized, 0.3, 1e-6);
    // ParseNumber writes 0 on failure, but NormalizedOfText leaves its output at the previous 0.3.
    EXPECT_FALSE (parameter->NormalizedOfText (AAX_CString ("x"), &normalized));
    EXPECT_NEAR (normalized, 0.3, 1e-6);

    AAX_CString shown;
    // The value is formatted through the taper and the display, and limit 4 cuts the three-decimal
    // text to "0.12".
    EXPECT_TRUE (parameter->TextOfNormalized (0.123456, 4, &shown));
    EXPECT_EQ (text (shown), "0.12");
}

TEST (AaxParameter, PicksTheLongestShortNameThatFits)
{
    // The full name "Threshold" has 9 characters, and the short names add candidates of 3 and 6.
    auto parameter = makeParameter ("Band1Threshold", 0.5f, "Threshold");
    parameter->AppendShortName (AAX_CString ("Thr"));
    parameter->AppendShortName (AAX_CString ("Thresh"));

    // A limit of at least 9, or a negative one, gives the full name. Otherwise the longest short
    // name within the limit wins: 6 and 8 both give "Thresh", and 5 gives "Thr". When none fits,
    // as at limit 2, the shortest one, "Thr", is still returned.
    struct Case { int32_t limit; const char* expected; };
    const Case cases[] = { { 9, "Threshold" }, { 20, "Threshold" }, { -1, "Threshold" }, { 5, "Thr" },
                           { 6, "Thresh" }, { 8, "Thresh" }, { 2, "Thr" } };

    for (const auto& c : cases)
        EXPECT_EQ (text (parameter->PickShortName (c.limit)), c.expected) << "limit " << c.limit;

    // With the short names gone, the full name is returned even when it exceeds the limit.
    parameter->DropShortNames();
    EXPECT_EQ (text (parameter->PickShortName (2)), "Threshold");
}

TEST (AaxParameter, ConvertsBetweenStepsAndNormalizedValues)
{
    auto parameter = makeParameter ("Steps");

    // With 128 steps, 0.5 lands on step 64, and the last step, 127, is normalized 1.0. Step
    // numbers past the end clamp to 1.0, NaN falls to step 0, and normalized values above 1 go to
    // step 127.
    EXPECT_EQ (parameter->StepOfNormalized (0.5), 64u);
    EXPECT_DOUBLE_EQ (parameter->NormalizedOfStep (127), 1.0);
    EXPECT_DOUBLE_EQ (parameter->NormalizedOfStep (500), 1.0);
    EXPECT_EQ (parameter->StepOfNormalized (std::nan ("")), 0u);
    EXPECT_EQ (parameter->StepOfNormalized (7.0), 127u);

    parameter->AssignStepCount (0); // refused
    EXPECT_EQ (parameter->FetchStepCount(), 128u);

    // A single step maps every normalized value to step 0 and every step to 0.0.
    parameter->AssignStepCount (1);
    EXPECT_EQ (parameter->StepOfNormalized (0.9), 0u);
    EXPECT_DOUBLE_EQ (parameter->NormalizedOfStep (3), 0.0);

    // With 5 steps, a step's normalized value is step ÷ (count − 1), so step 2 gives 2 ÷ 4 = 0.5.
    // Assigning a step sets the stored value.
    parameter->AssignStepCount (5);
    parameter->AssignStep (2);
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.5);
    EXPECT_EQ (parameter->FetchStep(), 2u);
}

TEST (AaxParameter, CutsOverlongIdentifiersToTheBuffer)
{
    // A 40-character identifier is kept to its first 31 characters, both in the parameter and in
    // the value object copied from it.
    const std::string longID (40, 'x');
    auto parameter = makeParameter (longID.c_str());

    EXPECT_EQ (std::string (parameter->IdentifierText()), std::string (31, 'x'));

    // CopyValueObject returns a new object that the caller owns, so it is held in a unique_ptr.
    // The copy carries the current real value of 0.25.
    std::unique_ptr<AAX_IParameterValue> value (parameter->CopyValueObject());
    EXPECT_EQ (std::string (value->IdentifierText()), std::string (31, 'x'));
    float copied = 0.0f;
    EXPECT_TRUE (value->ReadAsFloat (&copied));
    EXPECT_EQ (copied, 0.25f);
}

TEST (AaxParameter, ReplacingTheTaperKeepsEitherTheRealOrTheNormalizedValue)
{
    // Starts at the real value 0.5.
    auto parameter = makeParameter ("Freq", 0.5f);

    // Passing true keeps the real value, and 0.5 on the new 0..2 range is normalized 0.25.
    parameter->ReplaceTaper (AAX_CLinearTaperDelegate<float, 0> (0.0f, 2.0f), true);
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.25); // real 0.5 kept

    // Passing false keeps the normalized 0.25, which on 0..4 is the real value 1.0.
    parameter->ReplaceTaper (AAX_CLinearTaperDelegate<float, 0> (0.0f, 4.0f), false);
    EXPECT_DOUBLE_EQ (parameter->FetchNormalized(), 0.25); // normalised position kept
    float real = 0.0f;
    parameter->ReadAsFloat (&real);
    EXPECT_FLOAT_EQ (real, 1.0f);
}

//==============================================================================
namespace
{
    // Counts CountedParameter destructor runs, so the roster test can tell how many parameters
    // DeleteAll destroyed.
    int gDestroyed = 0;

    // A float parameter whose identifier is also its name and whose destruction increments
    // gDestroyed.
    struct CountedParameter : AAX_CParameter<float>
    {
        explicit CountedParameter (const char* id)
            : AAX_CParameter<float> (id, AAX_CString (id), 0.0f, AAX_CLinearTaperDelegate<float, 0>(),
                                     AAX_CNumberDisplayDelegate<float, 3>(), true) {}
        ~CountedParameter() override { ++gDestroyed; }
    };
}

TEST (AaxParameterRoster, KeepsOrderAndIdentifiersAndOwnsWhatItAccepts)
{
    // Reset here because the counter is shared by every test in the process.
    gDestroyed = 0;
    RecordingAutomationDelegate host;
    AAX_CParameterRoster roster;

    // Parameters passed in with new are owned by the roster from here on and are freed by
    // DeleteAll.
    roster.AppendParameter (new CountedParameter ("A")); // before the delegate: not announced
    roster.AssignDelegate (&host);
    roster.AppendParameter (new CountedParameter ("B"));
    roster.AppendParameter (new CountedParameter ("C"));
    // A null pointer is ignored: it is neither counted nor announced.
    roster.AppendParameter (nullptr);

    // A second parameter with identifier B is refused. The count stays 3, position 1 keeps the
    // first B, and DeleteAll is expected to destroy only the three accepted parameters, while this
    // stack object is destroyed at the end of the test.
    CountedParameter duplicate ("B");
    roster.AppendParameter (&duplicate);

    EXPECT_EQ (host.calls, (Calls { "announce B", "announce C" }));
    EXPECT_EQ (roster.ParameterCount(), 3);
    EXPECT_STREQ (roster.ParameterAt (1)->IdentifierText(), "B");
    EXPECT_NE (roster.ParameterAt (1), &duplicate);
    // Lookups match identifiers exactly and case-sensitively. A null or unknown identifier gives
    // -1 or nullptr, and so does an index outside 0..2.
    EXPECT_EQ (roster.PositionOf ("C"), 2);
    EXPECT_EQ (roster.PositionOf ("D"), -1);
    EXPECT_EQ (roster.PositionOf (nullptr), -1);
    EXPECT_EQ (roster.ParameterAt (3), nullptr);
    EXPECT_EQ (roster.ParameterAt (-1), nullptr);
    EXPECT_NE (roster.LookupByID ("B"), nullptr);
    EXPECT_EQ (roster.LookupByID ("b"), nullptr);
    EXPECT_EQ (roster.LookupByID (nullptr), nullptr);

    // DeleteAll destroys each owned parameter and empties the roster, and C, the last parameter,
    // is the last one withdrawn.
    roster.DeleteAll();
    EXPECT_EQ (gDestroyed, 3);
    EXPECT_EQ (roster.ParameterCount(), 0);
    EXPECT_EQ (roster.LookupByID ("A"), nullptr);
    EXPECT_EQ (host.calls.back(), "withdraw C");
}
