// What the effect-parameters, parameter and GUI classes report to the host's
// trace and assertion services when something is wrong.
#include "AAX_Init.h"
#include "AaxTestEffect.h"
#include "Host.h"

#include <gtest/gtest.h>

namespace
{
    // An effect whose parameter count can be made to fail or to claim more
    // parameters than the roster holds.
    class MiscountingEffect : public TestEffect
    {
    public:
        using TestEffect::TestEffect;

        // When failCount is set the call fails before touching *out, so callers see a failed count
        // and whatever *out held before. Otherwise the base count is taken and extra is added on
        // top, so the effect claims parameters the roster does not hold, while the base result is
        // passed through unchanged.
        AAX_Result CountParameters (int32_t* out) const override
        {
            if (failCount)
                return AAX_ERROR_NULL_OBJECT;

            const AAX_Result result = TestEffect::CountParameters (out);
            *out += extra;
            return result;
        }

        bool failCount = false;
        int32_t extra = 0;
    };

    class Diagnostics : public ::testing::Test
    {
    protected:
        // Host services are installed before each test so the library's trace and assertion calls
        // land in host.traces and host.assertions. They are removed in TearDown, before the
        // fixture's host member is destroyed.
        void SetUp() override    { AAX_InstallHostServices (static_cast<IACFUnknown*> (host.hostUnknown())); }
        void TearDown() override { AAX_RemoveHostServices(); }

        // Gives the condition text of each recorded assertion in the order it arrived, so a test
        // can compare the whole sequence of failed checks.
        std::vector<std::string> conditions() const
        {
            std::vector<std::string> out;
            for (const auto& a : host.assertions)
                out.push_back (a.condition);
            return out;
        }

        // Where each report says its check stands: the library's own source
        // place, never a path of the machine that built it.
        std::vector<std::string> sites() const
        {
            std::vector<std::string> out;
            for (const auto& a : host.assertions)
                out.push_back (a.file + ":" + std::to_string (a.line));
            return out;
        }

        aaxhost::Host host;
    };

    // The source place as the library reports it, with backslash separators; sites() results are
    // compared against it joined to a line number.
    const std::string kEffectSource = "Libs\\AAXLibrary\\source\\AAX_CEffectParameters.cpp";

    // The priority that each "error getting the number of parameters" trace is expected to carry.
    constexpr uint32_t kParameterCountPriority = 0x10000000u;
    constexpr AAX_CTypeID kElck = 0x656C636B;
}

TEST_F (Diagnostics, ParametersReportCutIdentifiersAndRefusedStepCounts)
{
    // A 40-character identifier trips the length check in the constructor, and AssignStepCount (0)
    // trips the step check afterwards, so the two conditions are expected in that order.
    const std::string longID (40, 'x');
    AAX_CParameter<float> parameter (longID.c_str(), AAX_CString ("Long"), 0.0f, AAX_CLinearTaperDelegate<float, 0>(),
                                     AAX_CNumberDisplayDelegate<float, 3>(), true);
    parameter.AssignStepCount (0);

    ASSERT_EQ (conditions(), (std::vector<std::string> { "len < eParameterDefaultMaxIdentifierSize", "0 < numSteps" }));
    EXPECT_EQ (sites(), (std::vector<std::string> { "Interfaces\\AAX_CParameter.h:191", "Interfaces\\AAX_CParameter.h:834" }));
}

TEST_F (Diagnostics, ChunkOperationsTraceAFailingCountAndPassItOn)
{
    MiscountingEffect effect { { "WetMix", 0.5f } };
    // With the count failing, MeasureChunk still succeeds and gives a 4-byte chunk with no
    // entries, while SetChunk and CompareActiveChunk pass AAX_ERROR_NULL_OBJECT on. Each of the
    // three operations leaves exactly one trace.
    effect.failCount = true;

    uint32_t size = 99;
    EXPECT_EQ (effect.iface().MeasureChunk (kElck, &size), 0);
    EXPECT_EQ (size, 4u) << "no entries";

    auto chunk = ChunkBuffer::withData ({ 1, 1, 1, 1 });
    EXPECT_EQ (effect.iface().SetChunk (kElck, chunk.record()), AAX_ERROR_NULL_OBJECT);
    // equal starts true so the check below shows that a failed compare writes false.
    AAX_CBoolean equal = true;
    EXPECT_EQ (effect.iface().CompareActiveChunk (chunk.record(), &equal), AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE (equal);

    const std::vector<std::string> expected {
        "AAX_CEffectParameters::BuildChunkData - error getting the number of parameters",
        "AAX_CEffectParameters::SetChunk - error getting the number of parameters",
        "AAX_CEffectParameters::CompareActiveChunk - error getting the number of parameters",
    };
    ASSERT_EQ (host.traces.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (host.traces[i].text, expected[i]);
        EXPECT_EQ (host.traces[i].priority, kParameterCountPriority);
    }
}

TEST_F (Diagnostics, MissingParametersAreReportedAndSkipped)
{
    MiscountingEffect effect { { "WetMix", 0.5f } };
    // extra = 1 makes the effect claim two parameters while the roster holds one. The measured
    // size of 24 covers only the one parameter that can be looked up.
    effect.extra = 1;

    uint32_t size = 0;
    EXPECT_EQ (effect.iface().MeasureChunk (kElck, &size), 0);
    EXPECT_EQ (size, 24u) << "the parameter that exists is still written";

    ChunkBuffer record (size);
    ASSERT_EQ (effect.iface().FillChunk (kElck, record.record()), 0);
    record.record()->fChunkID = kElck;

    AAX_CBoolean equal = false;
    EXPECT_EQ (effect.iface().CompareActiveChunk (record.record(), &equal), 0);
    EXPECT_TRUE (equal);

    // Building the chunk (measure, then fill) and comparing it each meet the missing one.
    EXPECT_EQ (conditions(), std::vector<std::string> (3, "NULL != parameter"));
    EXPECT_EQ (sites(), (std::vector<std::string> { kEffectSource + ":831", kEffectSource + ":831", kEffectSource + ":679" }));
}

TEST_F (Diagnostics, MoreExclusionsThanParametersAreReportedAtInitialize)
{
    MiscountingEffect effect { { "WetMix", 0.5f } };
    // Two exclusions against a single parameter are expected to fail the check that the chunked
    // count is not negative. Initialize still returns 0.
    effect.ExcludeParameterFromChunk ("A");
    effect.ExcludeParameterFromChunk ("B");

    EXPECT_EQ (effect.iface().Initialize (nullptr), 0);
    EXPECT_EQ (conditions(), (std::vector<std::string> { "mNumChunkedParameters >= 0" }));
    EXPECT_EQ (sites(), (std::vector<std::string> { kEffectSource + ":124" }));
    // Uninitialize pairs with the Initialize above, so the effect is torn down before the test
    // ends.
    effect.iface().Uninitialize();
}
