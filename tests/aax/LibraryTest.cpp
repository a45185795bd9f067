// Result codes, exceptions, the checked result, strings, diagnostics and the
// component-model base.
#include "AAX_Assert.h"
#include "AAX_CheckedResult.h"
#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_Init.h"
#include "CACFUnknown.h"
#include "Host.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// The library's registration entry needs a description function; these tests
// never register.
AAX_Result GetEffectDescriptions (AAX_ICollection*) { return AAX_SUCCESS; }

namespace
{
// Each case is checked through AAX_ResultCodeText, and the table probes both edges of the plug-in
// defined range: -21000 and -20600 fall inside it, while -21001 and -20599 fall just outside and
// count as unknown.
TEST (ResultCodes, NamesAndMessages)
{
    const struct { AAX_Result code; const char* text; } cases[] = {
        { 0, "AAX_SUCCESS" },
        { -20004, "AAX_ERROR_NULL_OBJECT" },
        { -20028, "AAX_RESULT_NEW_PACKET_POSTED" },
        { -20029, "<unknown error code>" },   // a gap in the table
        { -20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW" },
        { -20051, "<unknown error code>" },
        { -21000, "plug-in defined error" },
        { -20600, "plug-in defined error" },
        { -21001, "<unknown error code>" },
        { -20599, "<unknown error code>" },
        { 1, "<unknown error code>" },
    };

    // Streaming the code into the expectation names the failing case when one text differs.
    for (const auto& c : cases)
        EXPECT_EQ (AAX_ResultCodeText (c.code), c.text) << c.code;

    // The message is the code's text followed by the number in parentheses, and unknown codes get
    // the same shape.
    EXPECT_EQ (AAX_ResultCodeMessage (0), "AAX_SUCCESS (0)");
    EXPECT_EQ (AAX_ResultCodeMessage (-20004), "AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ (AAX_ResultCodeMessage (7), "<unknown error code> (7)");
}

TEST (Exceptions, DescriptionJoinsMessageFunctionAndLine)
{
    // Empty function or line parts are left out of the description, so "m", "", "12" gives "m
    // line:12".
    EXPECT_EQ (AAX::Exception::Any ("m", "", "12").Description(), "m line:12");
    EXPECT_EQ (AAX::Exception::Any ("m", "f", "").Description(), "m func:f");
    EXPECT_EQ (AAX::Exception::Any ("m", "f", "3").Description(), "m func:f line:3");

    // A ResultError's description is the result-code message for its code, and Result returns the
    // code unchanged.
    const AAX::Exception::ResultError error (-20009);
    EXPECT_EQ (error.Description(), "AAX_ERROR_UNIMPLEMENTED (-20009)");
    EXPECT_EQ (error.Result(), -20009);

    // Moving from a temporary must keep all three parts of the description.
    AAX::Exception::Any moved (std::move (AAX::Exception::Any ("a", "b", "c")));
    EXPECT_EQ (moved.Description(), "a func:b line:c");
}

// Installs the test host's services for the traces and assertions of one test.
class WithHostServices : public ::testing::Test
{
protected:
    // Each test fixture gets a fresh host whose services are installed before the test body runs.
    void SetUp() override    { AAX_InstallHostServices (static_cast<IACFUnknown*> (host.hostUnknown())); }
    void TearDown() override
    {
        // Services are removed before the balance check, so the references taken at installation
        // are already given back when they are counted.
        AAX_RemoveHostServices();
        std::string report;
        EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    }

    aaxhost::Host host;
};

using CheckedResult = WithHostServices;

TEST_F (CheckedResult, AcceptsSuccessAndThrowsTheRest)
{
    AAX_CheckedResult result;
    // Assigning success neither throws nor emits a trace.
    EXPECT_NO_THROW (result = AAX_SUCCESS);
    EXPECT_TRUE (host.traces.empty());

    try
    {
        // Assigning an error code throws a ResultError, and the FAIL below runs only if nothing
        // was thrown.
        result = AAX_ERROR_NULL_OBJECT;
        FAIL() << "no exception";
    }
    catch (const AAX::Exception::ResultError& error)
    {
        EXPECT_EQ (error.Result(), AAX_ERROR_NULL_OBJECT);
    }

    // After the throw, Value still holds success while LastError records the rejected code.
    EXPECT_EQ (result.Value(), AAX_SUCCESS);
    EXPECT_EQ (result.LastError(), AAX_ERROR_NULL_OBJECT);
    // The throw emits exactly one trace, with this priority and the code's message.
    ASSERT_EQ (host.traces.size(), 1u);
    EXPECT_EQ (host.traces[0].priority, 0x04000000u);
    EXPECT_EQ (host.traces[0].text, "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)");

    // Construction checks its value too, and -1 throws even though it has no name in the table.
    EXPECT_THROW (AAX_CheckedResult { -1 }, AAX::Exception::ResultError);
}

using Diagnostics = WithHostServices;

TEST_F (Diagnostics, TraceFormatsAndCutsLongTexts)
{
    // The trace text is formatted printf-style before it reaches the host.
    EXPECT_EQ (AAX_EmitTrace (0x08000000, "value %d of %s", 3, "x"), AAX_SUCCESS);
    const std::string longText (600, 'a');
    // 600 characters arrive as 511, so overlong texts are cut rather than rejected, and the call
    // still succeeds.
    EXPECT_EQ (AAX_EmitTrace (1, "%s", longText.c_str()), AAX_SUCCESS);

    ASSERT_EQ (host.traces.size(), 2u);
    EXPECT_EQ (host.traces[0].priority, 0x08000000u);
    EXPECT_EQ (host.traces[0].text, "value 3 of x");
    EXPECT_EQ (host.traces[1].text, std::string (511, 'a'));
}

TEST_F (Diagnostics, AssertionReachesHostWithFlagsOne)
{
    // File, line and condition are forwarded unchanged, and the host sees the flags value 1.
    AAX_ReportAssertion ("Libs/source/X.cpp", 86, "0 != gotPropertySuccess");
    ASSERT_EQ (host.assertions.size(), 1u);
    EXPECT_EQ (host.assertions[0].file, "Libs/source/X.cpp");
    EXPECT_EQ (host.assertions[0].line, 86);
    EXPECT_EQ (host.assertions[0].condition, "0 != gotPropertySuccess");
    EXPECT_EQ (host.assertions[0].flags, 1);
}

// Before services are installed and after they are removed, traces and
// assertion reports go nowhere, and a host that was installed hears nothing more.
TEST (DiagnosticsWithoutServices, AreDroppedBeforeInstallationAndAfterRemoval)
{
    // This test needs no services installed globally, so every other test must remove the ones it
    // installed.
    ASSERT_EQ (gInstalledHostServices, nullptr);
    // With nobody listening, the trace still reports success.
    EXPECT_EQ (AAX_EmitTrace (1, "nobody listens %d", 1), AAX_SUCCESS);
    AAX_ReportAssertion ("file", 1, "nobody listens");

    aaxhost::Host host;
    AAX_InstallHostServices (static_cast<IACFUnknown*> (host.hostUnknown()));
    AAX_RemoveHostServices();
    EXPECT_EQ (gInstalledHostServices, nullptr);

    EXPECT_EQ (AAX_EmitTrace (1, "after removal %d", 2), AAX_SUCCESS);
    AAX_ReportAssertion ("file", 2, "after removal");
    EXPECT_TRUE (host.traces.empty());
    EXPECT_TRUE (host.assertions.empty());
    // Installing and then removing must leave the host's reference counts balanced.
    EXPECT_TRUE (host.referencesBalanced());
}

TEST (DiagnosticsWithOlderServices, TraceNeedsV1AndAssertionNeedsV3)
{
    aaxhost::HostConfig config;
    // Withholding these two interfaces makes the trace fail with a null-object error, while the
    // assertion report is dropped without an error.
    config.withheld = { aaxhost::ids::hostServices, aaxhost::ids::hostServicesV3 };
    aaxhost::Host host (config);
    AAX_InstallHostServices (static_cast<IACFUnknown*> (host.hostUnknown()));

    EXPECT_EQ (AAX_EmitTrace (1, "lost"), AAX_ERROR_NULL_OBJECT);
    AAX_ReportAssertion ("file", 1, "ignored");
    AAX_RemoveHostServices();

    EXPECT_TRUE (host.traces.empty());
    EXPECT_TRUE (host.assertions.empty());
    EXPECT_TRUE (host.referencesBalanced());
}

TEST (CString, ConstructionLimitsAndEditing)
{
    // A null pointer yields an empty text, not a null TextPointer.
    EXPECT_STREQ (AAX_CString (static_cast<const char*> (nullptr)).TextPointer(), "");
    EXPECT_EQ (AAX_CString ("abc").LengthLimit(), 4294967294u);
    EXPECT_EQ (AAX_CString().LengthLimit(), 4294967294u);

    AAX_CString text ("Threshold");
    EXPECT_EQ (text.TextLength(), 9u);
    // A count that runs past the end erases to the end, so "Threshold" from position 5 becomes
    // "Thres".
    text.Erase (5, 100);
    EXPECT_EQ (text, "Thres");
    // Removing 2 characters at position 1 takes "hr" out of "Thres", leaving "Tes".
    text.Erase (1, 2);
    EXPECT_EQ (text, "Tes");

    // Copying through the AAX_IString interface must keep the text.
    AAX_CString copy (static_cast<const AAX_IString&> (text));
    EXPECT_EQ (copy, text);
    // Each call returns the string itself, so calls chain and the last assignment wins.
    copy.AssignText ("x").AssignFrom (AAX_CString ("y"));
    EXPECT_EQ (copy, "y");

    // Replacing a string with its own text keeps the text.
    copy.ReplaceText (copy.TextPointer());
    EXPECT_EQ (copy, "y");
}

TEST (CString, AppendNumberHasThreeDecimalsInEveryLocale)
{
    // Values are rounded to three decimals, so 12.3456 gives "12.346", and -0.0004 keeps its minus
    // sign as "-0.000".
    const struct { double value; const char* text; } cases[] = {
        { 0.5, "0.500" }, { -2.0, "-2.000" }, { 12.3456, "12.346" }, { 0.0005, "0.001" }, { -0.0004, "-0.000" },
    };

    for (const auto& c : cases)
    {
        AAX_CString text;
        text.AppendNumber (c.value);
        EXPECT_EQ (text, c.text) << c.value;
    }

    AAX_CString twice;
    twice.AppendNumber (12.3456);
    // AppendNumber adds to the existing text rather than replacing it.
    twice.AppendNumber (12.3456);
    EXPECT_EQ (twice, "12.34612.346");

    // The locale name is copied into a std::string because later setlocale calls may overwrite the
    // returned buffer.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);

    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8" })
    {
        // Locales the system lacks are skipped, so this loop checks only the locales that are
        // installed.
        if (std::setlocale (LC_NUMERIC, name) == nullptr)
            continue;

        AAX_CString text;
        text.AppendNumber (1.25);
        // Even in locales that use a decimal comma, the point stays '.'.
        EXPECT_EQ (text, "1.250") << name;
    }

    // The saved locale is restored so that later tests see the original number format.
    std::setlocale (LC_NUMERIC, previous.c_str());
}

// A minimal object built on the component-model base.
constexpr acfIID kTestIID = ACF_UID (0x11111111, 0x2222, 0x3333, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB);

// The object sets the caller's flag in its destructor, which lets a test observe when the last
// release destroys it.
class TestObject : public IACFUnknown, public CACFUnknown
{
public:
    explicit TestObject (bool* destroyed = nullptr) : mDestroyed (destroyed) {}
    ~TestObject() override { if (mDestroyed != nullptr) *mDestroyed = true; }

    // The macro routes the object's reference counting and queries to the base's controlling
    // unknown, so all interfaces share the one count that RefCount reports.
    ACF_DELEGATE_UNKNOWN_TO_CONTROLLER

    ACFRESULT AnswerQuery (const acfIID& iid, void** out) override
    {
        // Only kTestIID is answered here, with a reference added before returning; every other ID
        // goes to the base.
        if (ACFIsEqualUID (iid, kTestIID))
        {
            *out = static_cast<IACFUnknown*> (this);
            AddRef();
            return kACFNoError;
        }

        return CACFUnknown::AnswerQuery (iid, out);
    }

private:
    bool* mDestroyed;
};

TEST (ACFUnknown, QueriesShareOneCountAndTheLastReleaseDestroys)
{
    // Counts are compared with the value before the test, because other objects may still be
    // alive.
    const int32_t before = ACFLiveObjectCount();
    bool destroyed = false;
    auto* object = new TestObject (&destroyed);
    EXPECT_EQ (ACFLiveObjectCount(), before + 1);
    // A new object starts with zero references until it is first queried.
    EXPECT_EQ (object->RefCount(), 0);

    void* inner = nullptr;
    ASSERT_EQ (object->QueryInterface (kACFUnknownIID, &inner), kACFNoError);
    // Querying the unknown ID returns the private unknown, not the object's own IACFUnknown.
    EXPECT_EQ (inner, object->PrivateUnknownPtr());
    EXPECT_EQ (object->RefCount(), 1);

    void* main = nullptr;
    ASSERT_EQ (static_cast<IACFUnknown*> (inner)->QueryInterface (kTestIID, &main), kACFNoError);
    EXPECT_EQ (main, static_cast<IACFUnknown*> (object));
    EXPECT_EQ (object->RefCount(), 2);

    // The out pointer starts non-null to show that a failed query writes null into it.
    void* missing = reinterpret_cast<void*> (0x1);
    // This ID differs from kTestIID only in its last byte.
    EXPECT_EQ (object->QueryInterface (ACF_UID (0x11111111, 0x2222, 0x3333, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBC), &missing),
               kACFErrNoInterface);
    EXPECT_EQ (missing, nullptr);
    EXPECT_EQ (object->RefCount(), 2);

    // Released through the other interface: one shared count.
    EXPECT_EQ (static_cast<IACFUnknown*> (main)->Release(), 1u);
    EXPECT_FALSE (destroyed);
    EXPECT_EQ (static_cast<IACFUnknown*> (inner)->Release(), 0u);
    EXPECT_TRUE (destroyed);
    EXPECT_EQ (ACFLiveObjectCount(), before);
}

TEST (ACFUnknown, LiveCountFollowsConstructionAndDestruction)
{
    const int32_t before = ACFLiveObjectCount();
    {
        // Objects on the stack are counted as well, and leaving the scope destroys all three.
        TestObject a, b, c;
        EXPECT_EQ (ACFLiveObjectCount(), before + 3);
    }
    EXPECT_EQ (ACFLiveObjectCount(), before);
}

TEST (ACFUnknown, IDsDifferingInTheLastByteAreUnequal)
{
    const acfUID a = ACF_UID (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    const acfUID b = ACF_UID (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12);
    // Comparison looks at every byte, so a difference only in the last one makes two IDs unequal.
    EXPECT_TRUE (ACFIsEqualUID (a, a));
    EXPECT_FALSE (ACFIsEqualUID (a, b));
}
} // namespace
