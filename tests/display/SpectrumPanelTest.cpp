/*
 * Tests the spectrum panel through its mouse input and its output on screen. PanelWindow puts a
 * ZelSpectrumPanel in a 600 by 300 DisplayHost, connects it to a FakeParamManager, can attach
 * OpenGL, and collects the action messages the panel broadcasts. Each test sends synthetic mouse
 * events with the zeltest helpers and pumps the message loop so posted work runs. It then checks
 * the fake's crossovers, band count, toggles and gesture log, or the screen's pixels. Positions
 * come from ZelSpectrumDrawer's frequency mapping scaled to 544 pixels, so the expected values
 * follow that mapping rather than fixed numbers.
 */
#include "CrossoverDragger.h"
#include "DisplayHost.h"
#include "DisplayTestSupport.h"
#include "FakeParamManager.h"
#include "ThemeStore.h"
#include "ZelSpectrumPanel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Hosts the panel the way the main panel does: a top-level component that
    // owns the OpenGL context (attached only when the setting asks for it).
    struct PanelWindow
    {
        PanelWindow (FakeParamManager& params, bool useOpenGL)
            : host (600, 300)
        {
            host.addAndMakeVisible (panel);
            panel.setTopLeftPosition (0, 0);
            panel.setParamManager (&params);
            panel.applyTheme();
            panel.addActionListener (&selections);

            if (useOpenGL)
                host.attachContextTo (host);

            // Sends each parameter's message so the panel reads the fake's starting values, then
            // pumps the loop so those updates land before the test starts.
            for (auto* m : { "NumBands", "Crossover", "BandSolo", "BandBypass", "BandGain", "WetMix" })
                params.send (m);

            zeltest::pumpMessages (50);
        }

        // The body runs before any member is destroyed, and members are destroyed in reverse order
        // with selections first. Unhooking the listener here stops the panel from keeping a
        // pointer to a dead MessageLog.
        ~PanelWindow()
        {
            host.detachContext();
            panel.removeActionListener (&selections);
        }

        juce::Component* findChild (const juce::String& name)
        {
            // Searches only the panel's direct children, by component name, and returns nullptr
            // when none matches. Tests use ASSERT_NE on the result before they rely on it.
            for (auto* c : panel.getChildren())
                if (c->getName() == name)
                    return c;
            return nullptr;
        }

        // Centre of a handle's grab box, in panel coordinates.
        juce::Point<float> boxCentre (int i)
        {
            // Handle components are named from 1, so handle index i is looked up as "mCrossover"
            // plus i + 1.
            auto* h = findChild ("mCrossover" + juce::String (i + 1));
            // The box's top is whichever is higher: 70 pixels above the bottom or three quarters
            // of the way down. For a handle 300 high that is min(230, 225) = 225, so the centre's
            // y is 245.
            const auto boxY = juce::jmin ((float) h->getHeight() - 70.0f, (float) h->getHeight() * 0.75f);
            return { (float) h->getX() + 10.0f, boxY + 20.0f };
        }

        DisplayHost host;
        ZelSpectrumPanel panel;
        MessageLog selections;
    };

    // frequencyToX gives a fraction of the 544-pixel plot width, and the result is floored to the
    // whole pixel where the crossover line is drawn.
    float crossoverLineX (float hz) { return std::floor (544.0f * ZelSpectrumDrawer::frequencyToX (hz)); }
}

class SpectrumPanelTest : public ::testing::Test
{
protected:
    // Loads the theme once for the whole suite, before any PanelWindow calls applyTheme.
    static void SetUpTestSuite() { loadTheme(); }
    // gtest builds a new fixture for each test, so every test starts with its own fake at the
    // default values.
    FakeParamManager params;
};

TEST_F (SpectrumPanelTest, ClickingABandSelectsIt)
{
    PanelWindow window (params, false);
    struct Case { float x; const char* message; };
    // One x inside each of the four default bands. Band messages are numbered from 0.
    const Case cases[] { { 40.0f, "SelectBand0" }, { 150.0f, "SelectBand1" }, { 300.0f, "SelectBand2" }, { 520.0f, "SelectBand3" } };

    for (const auto& c : cases)
    {
        // Cleared on each pass, so only this click's messages are compared.
        window.selections.messages.clear();
        zeltest::clickAt (window.panel, { c.x, 60.0f });
        zeltest::pumpMessages (10);
        EXPECT_EQ (window.selections.messages.joinIntoString (","), juce::String (c.message)) << "x " << c.x;
    }
}

TEST_F (SpectrumPanelTest, DraggingAHandleSetsTheFrequencyUnderThePointerAndDoubleClickResetsIt)
{
    PanelWindow window (params, true);
    const auto from = window.boxCentre (1);
    EXPECT_NEAR (from.x, crossoverLineX (2000.0f), 1.0f);

    const juce::Point<float> to (330.0f, from.y);
    zeltest::dragFromTo (window.panel, from, to);
    zeltest::pumpMessages (20);

    // The drag maps the pointer back through xToFrequency with a 2-pixel offset. Dropping at x 330
    // expects the frequency at 328 / 544.
    const auto expected = ZelSpectrumDrawer::xToFrequency ((to.x - 2.0f) / 544.0f);
    EXPECT_NEAR (params.crossovers[1], expected, expected * 0.01f);
    // A drag opens a named gesture, and the last entry in the log must close it.
    EXPECT_EQ (params.gestures[0], "begin Change Crossover");
    EXPECT_EQ (params.gestures.strings.getLast(), "end");
    EXPECT_TRUE (window.selections.messages.isEmpty()) << "a grab selects no band";

    // The handle follows the value; a double-click on its box restores the default.
    const auto moved = window.boxCentre (1);
    EXPECT_NEAR (moved.x, crossoverLineX (params.crossovers[1]), 1.0f);
    zeltest::doubleClickAt (window.panel, moved);
    zeltest::pumpMessages (20);
    // 2000 Hz is handle 1's starting value in the fake, which the double-click must restore.
    EXPECT_FLOAT_EQ (params.crossovers[1], 2000.0f);
}

TEST_F (SpectrumPanelTest, DragIsHeldBetweenTheNeighbouringHandles)
{
    PanelWindow window (params, false);
    // x 520 lies past the next handle, so the stored value shows where the drag is clamped.
    zeltest::dragFromTo (window.panel, window.boxCentre (1), { 520.0f, window.boxCentre (1).y });
    zeltest::pumpMessages (20);

    // Left edge of handle 2 minus one handle width.
    const auto limit = crossoverLineX (10000.0f) - 10.0f - 80.0f;
    EXPECT_NEAR (params.crossovers[1], ZelSpectrumDrawer::xToFrequency (limit / 544.0f), 1.0f);
}

TEST_F (SpectrumPanelTest, RemoveAndAddButtonsChangeTheBandCount)
{
    PanelWindow window (params, false);
    auto* remove = window.findChild ("mRemoveBand");
    auto* add = window.findChild ("mAddBand");
    ASSERT_NE (remove, nullptr);
    ASSERT_NE (add, nullptr);

    // Near the last handle the remove button shows, 8 pixels right of its line.
    zeltest::sendMouse (window.panel, zeltest::Mouse::move, { crossoverLineX (10000.0f) - 20.0f, 100.0f });
    ASSERT_TRUE (remove->isVisible());
    // The button's left edge is 8 pixels right of the floored line x of the last handle, at 10000
    // Hz.
    EXPECT_EQ (remove->getX(), (int) crossoverLineX (10000.0f) + 8);
    zeltest::clickAt (window.panel, remove->getBounds().getCentre().toFloat());
    zeltest::pumpMessages (20);
    // Four bands by default, so one remove leaves three.
    EXPECT_EQ (params.numBands, 3);
    EXPECT_TRUE (params.gestures.contains ("begin Remove Band"));

    // Over the last band (crossovers below 8 kHz) the add button shows in its middle.
    zeltest::sendMouse (window.panel, zeltest::Mouse::move, { 480.0f, 100.0f });
    ASSERT_TRUE (add->isVisible());
    const auto addX = add->getX();
    zeltest::clickAt (window.panel, add->getBounds().getCentre().toFloat());
    zeltest::pumpMessages (20);
    EXPECT_EQ (params.numBands, 4);
    // A new crossover is placed at the add button's left x, mapped with no offset, unlike a drag.
    EXPECT_NEAR (params.crossovers[2], ZelSpectrumDrawer::xToFrequency ((float) addX / 544.0f), 1.0f);
    EXPECT_TRUE (params.gestures.contains ("begin Add Band"));

    // With four bands there is nothing to add.
    zeltest::sendMouse (window.panel, zeltest::Mouse::move, { 530.0f, 100.0f });
    // At four bands the button stays hidden even over the last band.
    EXPECT_FALSE (add->isVisible());
}

TEST_F (SpectrumPanelTest, HoverShowsTheBandTogglesAndTheyReachTheProcessor)
{
    PanelWindow window (params, false);
    auto* bypass = window.findChild ("mBypassBand2");
    auto* solo = window.findChild ("mSoloBand2");

    // x 150 lies between the 200 Hz and 2000 Hz lines, in band index 1. Its toggles are named with
    // the 1-based number, Band2.
    zeltest::sendMouse (window.panel, zeltest::Mouse::move, { 150.0f, 100.0f });
    EXPECT_EQ (window.panel.getHoveredBand(), 1);
    ASSERT_TRUE (bypass->isVisible());
    ASSERT_TRUE (solo->isVisible());

    zeltest::clickAt (window.panel, bypass->getBounds().getCentre().toFloat());
    zeltest::pumpMessages (20);
    EXPECT_TRUE (params.bypass[1]);

    // Leaving the panel hides the toggles that are off but keeps the bypass shown.
    zeltest::sendMouse (window.panel, zeltest::Mouse::exit, {});
    zeltest::pumpMessages (10);
    EXPECT_EQ (window.panel.getHoveredBand(), -1);
    EXPECT_EQ (window.panel.getDrawer().getHoveredBand(), -1);
    EXPECT_TRUE (bypass->isVisible());
    EXPECT_FALSE (solo->isVisible());
}

TEST_F (SpectrumPanelTest, WithoutOpenGLTheAreaIsExactlyBlackAndTheHandlesStillWork)
{
    // Each of these three values must leave OpenGL off. The variable is set only while the window
    // is built and unset right after, so later tests never see it.
    for (const char* setting : { "0", "", "off" })
    {
        setenv ("TARVX_ZEL_OPENGL", setting, 1);
        FakeParamManager local;
        PanelWindow window (local, OpenGLManager::openGLRequested());
        unsetenv ("TARVX_ZEL_OPENGL");
        ASSERT_FALSE (window.host.getOpenGLContext().isAttached()) << '"' << setting << '"';

        // Once the handles show (a busy machine may take a while to paint
        // them), everything else must be black.
        int nonBlackOutsideHandles = 0, handlePixels = 0;
        // Checks every pixel against every visible child, so each grab reflects which children are
        // visible at that moment. It returns true once more than 50 non-black pixels fall on
        // children.
        const auto countPixels = [&]
        {
            const auto shot = zeltest::grabScreen (window.panel.getScreenBounds());
            nonBlackOutsideHandles = handlePixels = 0;
            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = 0; x < shot.getWidth(); ++x)
                {
                    bool onHandle = false;
                    for (auto* c : window.panel.getChildren())
                        onHandle = onHandle || (c->isVisible() && c->getBounds().contains (x, y));

                    const bool black = zeltest::isBlack (shot.getPixelAt (x, y));
                    if (onHandle)       handlePixels += black ? 0 : 1;
                    else if (! black)   ++nonBlackOutsideHandles;
                }
            return handlePixels > 50;
        };

        // Keeps pumping and grabbing until the lambda succeeds or the limit passes.
        // nonBlackOutsideHandles then holds the count from the last grab.
        EXPECT_TRUE (zeltest::pumpUntil (countPixels, 10000)) << "the handles draw, setting \"" << setting << '"';
        EXPECT_EQ (nonBlackOutsideHandles, 0) << '"' << setting << '"';

        zeltest::dragFromTo (window.panel, window.boxCentre (0), { 60.0f, window.boxCentre (0).y });
        zeltest::pumpMessages (20);
        // Dropping at x 60 expects the frequency at 58 / 544, because of the drag's 2-pixel
        // offset.
        EXPECT_NEAR (local.crossovers[0], ZelSpectrumDrawer::xToFrequency (58.0f / 544.0f), 1.0f) << '"' << setting << '"';
    }
}

TEST_F (SpectrumPanelTest, WithOpenGLThePictureReachesTheScreen)
{
    PanelWindow window (params, true);
    // Waits until the drawer reports 42 compiled meshes before reading the screen.
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return window.panel.getDrawer().countCompiledMeshes() == 42; }));

    // The drawer's dark grey background, not the black of a missing picture.
    // The first frames reach the screen later on a busy machine.
    juce::Colour c;
    const auto showsTheBackground = [&]
    {
        // Grabs a 40 by 40 area offset by (20, 10) from the panel's corner and reads its centre,
        // which is panel point (40, 30).
        c = zeltest::grabScreen (window.panel.getScreenBounds().withSize (40, 40).translated (20, 10)).getPixelAt (20, 20);
        // Red and green must be within 8 of 26. Blue is not checked.
        return std::abs (c.getRed() - 26) <= 8 && std::abs (c.getGreen() - 26) <= 8;
    };
    EXPECT_TRUE (zeltest::pumpUntil (showsTheBackground, 10000)) << c.toDisplayString (false);
}

TEST_F (SpectrumPanelTest, AddButtonShowsOnlyWhereABandCanBeAdded)
{
    struct Case { const char* name; int bands; float lastCrossover; float mouseX; bool shown; int x; };
    // 272 is the middle of the 544-pixel plot, so a single band puts the button 8 pixels left of
    // it. An x of -1 means the position is not checked.
    const Case cases[] {
        { "one band, anywhere",          1, 200.0f,   40.0f,  true,  272 - 8 },
        { "one band, right side",        1, 200.0f,   500.0f, true,  272 - 8 },
        { "two bands, last band",        2, 2000.0f,  480.0f, true,  -1 },
        { "two bands, first band",       2, 2000.0f,  40.0f,  false, -1 },
        { "two bands, crossover 8 kHz",  2, 8000.0f,  520.0f, false, -1 },
        { "four bands",                  4, 10000.0f, 530.0f, false, -1 },
    };

    for (const auto& c : cases)
    {
        FakeParamManager local;
        local.numBands = c.bands;
        // The last crossover is at index bands minus 2. With two bands that is crossovers[0].
        if (c.bands > 1)
            local.crossovers[(size_t) (c.bands - 2)] = c.lastCrossover;

        PanelWindow window (local, false);
        auto* add = window.findChild ("mAddBand");
        zeltest::sendMouse (window.panel, zeltest::Mouse::move, { c.mouseX, 100.0f });

        EXPECT_EQ (add->isVisible(), c.shown) << c.name;
        if (c.shown && c.x >= 0)
        {
            EXPECT_EQ (add->getX(), c.x) << c.name;
        }
    }
}

TEST_F (SpectrumPanelTest, PressOnAHandleOutsideItsBoxSelectsInsteadOfDragging)
{
    PanelWindow window (params, false);
    const auto box = window.boxCentre (1);
    const juce::Point<float> above (box.x + 30.0f, 60.0f);   // inside handle 2's bounds, above its box

    // Drags 80 pixels to the right from a press outside the box. The stored value must not move.
    zeltest::dragFromTo (window.panel, above, { above.x + 80.0f, above.y });
    zeltest::pumpMessages (20);

    EXPECT_FLOAT_EQ (params.crossovers[1], 2000.0f);
    EXPECT_EQ (window.selections.messages.joinIntoString (","), "SelectBand2");
    EXPECT_FALSE (params.gestures.contains ("begin Change Crossover"));
    // The press still opens a gesture, since the log must end with "end" even though no crossover
    // change began.
    EXPECT_EQ (params.gestures.strings.getLast(), "end") << "every mouse-up ends a gesture";
}
