/*
 * Tests the AAX effect GUI base class by deriving TestGUI, whose hooks append short strings to the
 * shared log gLog, and then driving it only through the host-facing AAX_IACFEffectGUI interface.
 * The fixture builds a three-parameter TestEffect, a ControllerUnknown that hands out that
 * effect's parameters, and an EmptyUnknown container, then clears gLog and gTasks. The tests call
 * Initialize before BindViewContainer and Uninitialize after it, and compare whole log sequences
 * and reference counts. Other tests cover interface queries, how highlight flags and identifiers
 * reach the hooks, and how many tasks pass through an installed UI task runner.
 */
#include "AAX_CEffectGUI.h"
#include "AAX_UIThread.h"
#include "AaxTestEffect.h"

#include <gtest/gtest.h>

#include <cstring>

using Calls = std::vector<std::string>;

namespace
{
    // The host's controller object as the GUI sees it: it hands out the
    // effect's parameters interface and nothing else.
    class ControllerUnknown : public IACFUnknown
    {
    public:
        explicit ControllerUnknown (IACFUnknown* effect) : mEffect (effect) {}

        // The out pointer is cleared first, so a refused query leaves nullptr, and only the effect
        // parameters IID is passed on to the effect.
        ACFRESULT QueryInterface (const acfIID& iid, void** out) override
        {
            *out = nullptr;
            if (iid == kEffectParametersIID && mEffect != nullptr)
                return mEffect->QueryInterface (iid, out);
            return kACFErrNoInterface;
        }

        uint32_t AddRef() override  { return ++refs; }
        uint32_t Release() override { return --refs; }
        int refs = 1;

    private:
        IACFUnknown* mEffect;
    };

    // A window container that offers none of the container interfaces.
    class EmptyUnknown : public IACFUnknown
    {
    public:
        ACFRESULT QueryInterface (const acfIID&, void** out) override { *out = nullptr; return kACFErrNoInterface; }
        uint32_t AddRef() override  { return 1; }
        uint32_t Release() override { return 1; }
    };

    // Every TestGUI hook appends here, so a test can check both which hooks ran and their order.
    Calls gLog;

    class TestGUI : public AAX_CEffectGUI
    {
    public:
        ~TestGUI() override { gLog.push_back ("destroyed"); }
        void CreateViewContents() override  { gLog.push_back ("contents"); }
        // The container type is logged as an int; EmptyUnknown offers no container interface, so
        // the tests expect kind 0.
        void CreateViewContainer() override { gLog.push_back ("mount kind " + std::to_string ((int) GetViewContainerType())); }
        void DeleteViewContainer() override { gLog.push_back ("unmount"); }
        AAX_Result ParameterUpdated (AAX_CParamID id) override { gLog.push_back (std::string ("refresh ") + id); return 0; }

        // Logs the bool's byte as it lies in memory: anything but 0 or 1 is a fault.
        AAX_Result SetControlHighlightInfo (AAX_CParamID id, AAX_CBoolean on, AAX_EHighlightColor colour) override
        {
            // Copies only the first byte of the bool's storage, so a value other than 0 or 1 would
            // appear in the log as it is.
            uint8_t byte = 0xEE;
            std::memcpy (&byte, &on, 1);
            gLog.push_back (std::string ("highlight ") + id + " " + std::to_string (byte) + " " + std::to_string ((int) colour));
            return 0;
        }
    };

    // Counts the tasks that pass through countingRunner; the fixture resets it for each test.
    int gTasks = 0;

    // Runs each task at once on the calling thread, so its work is done before the GUI call that
    // posted it returns.
    void countingRunner (AAX_UITask task, void* context)
    {
        ++gTasks;
        task (context);
    }

    struct GuiFixture : ::testing::Test
    {
        // The binding test expects refreshes in this declaration order: A, B, MasterBypassID.
        TestEffect effect { { "A", 0.0f }, { "B", 0.0f }, { "MasterBypassID", 0.0f } };
        ControllerUnknown controller { effect.PrivateUnknownPtr() };
        EmptyUnknown container;
        // Heap-allocated because a test may destroy it through its last Release and then set gui
        // to nullptr, so the fixture's delete is skipped.
        TestGUI* gui = new TestGUI();

        // The fixture holds a reference of its own, as the host does, so that
        // the GUI's release never destroys the effect that lives on the stack.
        GuiFixture() { gLog.clear(); gTasks = 0; effect.PrivateUnknownPtr()->AddRef(); }

        ~GuiFixture() override
        {
            if (gui != nullptr)
                delete gui;
            // Removes the runner so that no later test runs its tasks through countingRunner.
            AAX_InstallUITaskRunner (nullptr);
        }

        // Calls go through the ACF interface, as a host makes them, and not through TestGUI
        // directly.
        AAX_IACFEffectGUI& iface() { return *gui; }
    };
}

TEST_F (GuiFixture, NeedsAControllerToBuildItsView)
{
    // Without a controller, Initialize fails before any hook runs and no effect parameters are
    // taken.
    EXPECT_EQ (iface().Initialize (nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_TRUE (gLog.empty());
    EXPECT_EQ (gui->GetEffectParameters(), nullptr);
}

TEST_F (GuiFixture, MountsRefreshesAndUnmountsThroughItsHooks)
{
    const int32_t effectRefs = effect.RefCount();
    ASSERT_EQ (iface().Initialize (&controller), 0);
    EXPECT_EQ (gLog, (Calls { "contents" }));
    EXPECT_EQ (gui->GetEffectParameters(), static_cast<AAX_IEffectParameters*> (&effect));
    // Initialize holds one more reference to the effect, and Uninitialize gives it back.
    EXPECT_EQ (effect.RefCount(), effectRefs + 1);

    gLog.clear();
    EXPECT_EQ (iface().BindViewContainer (&container), 0);
    EXPECT_EQ (gLog, (Calls { "mount kind 0", "refresh A", "refresh B", "refresh MasterBypassID" }));
    // Null because EmptyUnknown answers no container interface.
    EXPECT_EQ (gui->GetViewContainerPtr(), nullptr);

    gLog.clear();
    EXPECT_EQ (iface().BindViewContainer (&container), 0);
    // A second bind mounts again without an "unmount" in between.
    EXPECT_EQ (gLog[0], "mount kind 0") << "a directly replaced container is not unmounted first";

    gLog.clear();
    EXPECT_EQ (iface().Uninitialize(), 0);
    EXPECT_EQ (gLog, (Calls { "unmount" }));
    EXPECT_EQ (effect.RefCount(), effectRefs);
    EXPECT_EQ (gui->GetViewContainer(), nullptr);

    gLog.clear();
    // A second Uninitialize finds nothing to unmount and logs nothing.
    EXPECT_EQ (iface().Uninitialize(), 0);
    EXPECT_TRUE (gLog.empty());
}

TEST_F (GuiFixture, UnbindingWithoutAContainerStillUnmounts)
{
    // Binding nullptr still calls DeleteViewContainer, even though nothing was mounted.
    EXPECT_EQ (iface().BindViewContainer (nullptr), 0);
    EXPECT_EQ (gLog, (Calls { "unmount" }));
}

TEST_F (GuiFixture, AnswersOnlyTheGuiInterfaceAndItsFixedResults)
{
    // Seeded with a non-null value so the test can see that a refused query clears it.
    void* out = reinterpret_cast<void*> (1);
    EXPECT_EQ (gui->PrivateUnknownPtr()->QueryInterface (kEffectParametersIID, &out), kACFErrNoInterface);
    EXPECT_EQ (out, nullptr);
    ASSERT_EQ (gui->PrivateUnknownPtr()->QueryInterface (kEffectGUIIID, &out), 0);
    EXPECT_EQ (out, static_cast<AAX_IEffectGUI*> (gui));

    EXPECT_EQ (iface().SpareCallD(), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (iface().SpareCallA(), 0);
    EXPECT_EQ (iface().SpareCallB(), 0);
    EXPECT_EQ (iface().SpareCallC(), 0);
    AAX_Point size { 1.0f, 2.0f };
    EXPECT_EQ (iface().FetchViewSize (&size), 0);
    // Accepted and returns 0 before Initialize, with no controller.
    EXPECT_EQ (iface().ShowControlHighlight ("A", true, AAX_eHighlightColor_Red), 0);

    // Released by its last reference, through the installed runner.
    AAX_InstallUITaskRunner (countingRunner);
    // Releases the reference taken by the query above; it is the last one, so the GUI is
    // destroyed, in one task through the runner.
    static_cast<AAX_IACFEffectGUI*> (out)->Release();
    // Keeps the fixture's destructor from deleting the destroyed GUI a second time.
    gui = nullptr;
    EXPECT_EQ (gLog.back(), "destroyed");
    EXPECT_EQ (gTasks, 1);
}

// The host passes the highlight flag as a byte: any non-zero one is true, and
// JUCE's operation gets a bool that holds 0 or 1. An identifier that is not
// UTF-8 names no parameter and reaches no operation of JUCE's.
TEST_F (GuiFixture, HighlightsGetABooleanAndOnlyReadableIdentifiers)
{
    // An empty expected log means the hook was never called; the trailing 1 in each logged line is
    // AAX_eHighlightColor_Blue as an int.
    struct Case { const char* id; AAX_CHostBoolean byte; Calls logged; };
    const Case cases[] = {
        { "A", 1, { "highlight A 1 1" } },
        { "A", 0, { "highlight A 0 1" } },
        { "A", 2, { "highlight A 1 1" } },
        { "A", 0x80, { "highlight A 1 1" } },
        { "A", 255, { "highlight A 1 1" } },
        { "\xC0\xAF", 1, {} },
        { "A\xE9", 255, {} },
    };

    for (const auto& c : cases)
    {
        gLog.clear();
        EXPECT_EQ (iface().ShowControlHighlight (c.id, c.byte, AAX_eHighlightColor_Blue), 0);
        // On failure, the message names the identifier and the byte of the case.
        EXPECT_EQ (gLog, c.logged) << c.id << " " << (int) c.byte;
    }

    gLog.clear();
    // The unreadable identifier still returns 0 but logs no refresh, so only "refresh B" is
    // expected.
    EXPECT_EQ (iface().RefreshParameter ("B\xFF"), 0);
    EXPECT_EQ (iface().RefreshParameter ("B"), 0);
    EXPECT_EQ (gLog, (Calls { "refresh B" }));
}

TEST_F (GuiFixture, RunsViewWorkThroughTheInstalledRunner)
{
    AAX_InstallUITaskRunner (countingRunner);
    // Initialize, BindViewContainer and Uninitialize each pass one task through the runner, which
    // gives the count of 3.
    iface().Initialize (&controller);
    iface().BindViewContainer (&container);
    iface().Uninitialize();
    EXPECT_EQ (gTasks, 3);
}
