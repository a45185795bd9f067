/*
 * Tests the side-chain panel: its named children's layout and first contents, the mode
 * descriptions, and how it reacts to the processor's action messages and to typing. It also covers
 * the close button, the painting, and the panel's behaviour when unbound or deleted. The fixture
 * binds a panel to a FakeParamManager. Messages go out through the fake's broadcaster and arrive
 * asynchronously, so send pumps the message loop before a test checks anything. Children are found
 * by component name, so a renamed or retyped child fails the test instead of crashing it.
 */
#include "EditorTestSupport.h"
#include "FakeParamManager.h"
#include "SidechainPanel.h"

using editortest::pumpMessages;

namespace
{
// Returns the first child whose name matches and whose dynamic type is T. If none matches, it
// records a failure and returns a function-static default T, so the test can go on. Every failed
// lookup of the same T shares that one object.
template <typename T>
T& child (juce::Component& parent, const char* name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            if (auto* typed = dynamic_cast<T*> (c))
                return *typed;

    ADD_FAILURE() << "no child " << name;
    static T none;
    return none;
}

// A panel bound to a fake processor; messages go through the fake's real
// broadcaster and arrive asynchronously, as from the processor.
class SidechainPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { panel.setParamManager (&manager); }

    void send (const char* message)
    {
        manager.broadcaster.sendActionMessage (message);
        // 30 ms lets the queued action message reach the panel, along with any change
        // notifications the panel triggers in turn, such as the combo box echo that
        // ModeMessageSelectsDescribesAndEnables expects.
        pumpMessages (30);
    }

    juce::String description() { return child<juce::Label> (panel, "mDescription").getText(); }
    juce::ComboBox& modeBox() { return child<juce::ComboBox> (panel, "mSidechainMode"); }
    juce::TextEditor& outputParam() { return child<juce::TextEditor> (panel, "mOutputParam"); }

    FakeParamManager manager;
    SidechainPanel panel;
};

// The text shown for mode 0 and for any mode outside 0..4, as DescriptionOfEachMode checks.
const juce::String modeZeroText = "No sidechain features will be applied.";
} // namespace

TEST (SidechainPanelBuild, ChildrenAsTheMainPanelExpectsThem)
{
    SidechainPanel panel;
    // The panel is built at a fixed 720 x 480 without a parent. Children are checked by index in
    // creation order, so inserting a child earlier moves every child below it.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 720, 480));

    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };

    const Case cases[] = {
        { "mSidechainMode", { 336, 120, 208, 24 } },       { "mSidechainModeLabel", { 176, 120, 150, 24 } },
        { "mOutputParameterLabel", { 176, 168, 150, 24 } }, { "mOutputParam", { 336, 168, 208, 24 } },
        { "mCloseButton", { 520, 88, 20, 20 } },            { "mDescription", { 176, 216, 360, 80 } },
    };

    ASSERT_EQ (panel.getNumChildComponents(), (int) std::size (cases));
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto* c = panel.getChildComponent (i);
        EXPECT_EQ (c->getName(), cases[i].name) << "creation order";
        EXPECT_EQ (c->getBounds(), cases[i].bounds) << cases[i].name;
        EXPECT_TRUE (c->isVisible()) << cases[i].name;
    }

    auto& modes = child<juce::ComboBox> (panel, "mSidechainMode");
    EXPECT_EQ (modes.getNumItems(), 5);
    // Item IDs are the mode plus one: ID 1 is mode 0, and index 3 is mode 3.
    EXPECT_EQ (modes.getSelectedId(), 1);
    EXPECT_EQ (modes.getItemText (3), "Read multiple levels");
    EXPECT_EQ (child<juce::TextEditor> (panel, "mOutputParam").getText(), "Zel_Output_Level");
    EXPECT_TRUE (child<juce::TextEditor> (panel, "mOutputParam").isEnabled());
    // Until a manager is bound and a handled message arrives, the description keeps its initial
    // text.
    EXPECT_EQ (child<juce::Label> (panel, "mDescription").getText(), "label text");
    EXPECT_EQ (child<juce::Label> (panel, "mSidechainModeLabel").getText(), "Sidechain mode\n");
    EXPECT_EQ (child<juce::Label> (panel, "mDescription").getFont().getHeight(), 15.0f);
    EXPECT_EQ (child<juce::TextButton> (panel, "mCloseButton").getButtonText(), "X");
}

TEST (SidechainPanelBuild, DescriptionOfEachMode)
{
    struct Case
    {
        int mode;
        const char* name;
        int bands;
        const char* text;
    };

    // Modes 1 and 3 ignore the name. Mode 2 quotes the name as given, even when empty. Mode 4
    // numbers the name from 1 up to the band count, so 3 gives 'Duck1' through 'Duck3'. Mode 3
    // always names Band1 through Band4, whatever the count. Unknown modes such as 7 and -1 fall
    // back to the mode 0 text.
    const Case cases[] = {
        { 0, "Duck", 3, "No sidechain features will be applied." },
        { 1, "Duck", 3, "This plugin will read an overall sidechain input level from its 'SidechainLevel' "
                        "parameter. Use another Zel instance or a meter plugin to drive this value." },
        { 2, "Duck", 3, "This plugin will write an overall output level to the game parameter named 'Duck'. "
                        "Make sure this parameter exists!" },
        { 2, "", 3, "This plugin will write an overall output level to the game parameter named ''. "
                    "Make sure this parameter exists!" },
        { 3, "Duck", 3, "This plugin will read a separate sidechain input level for each frequency band from "
                        "its parameters named 'Band1SidechainLevel' through 'Band4SidechainLevel'." },
        { 4, "Duck", 3, "This plugin will write sidechain output levels per band to the  game parameters named "
                        "'Duck1' through 'Duck3'. Make sure these parameters exist!" },
        { 7, "Duck", 3, "No sidechain features will be applied." },
        { -1, "Duck", 3, "No sidechain features will be applied." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SidechainPanel::describeMode (c.mode, c.name, c.bands), c.text) << c.mode << " " << c.name;
}

TEST_F (SidechainPanelTest, WithThisProcessorOpeningShowsOffAndChoicesGoNowhereElse)
{
    // Any handled message refreshes the panel from the fake's default mode 0.
    send ("NumBands");
    EXPECT_EQ (description(), modeZeroText);
    EXPECT_EQ (modeBox().getSelectedId(), 1);

    // Selecting ID 3 synchronously passes mode 2 to setSidechainMode. The fake does not store it,
    // so the description, which reads the mode back, stays at mode 0, and no name is written.
    modeBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (manager.modesSet, std::vector<int> { 2 });
    EXPECT_EQ (description(), modeZeroText);
    EXPECT_TRUE (manager.namesSet.empty());
}

TEST_F (SidechainPanelTest, ModeMessageSelectsDescribesAndEnables)
{
    struct Case
    {
        int mode;
        int selectedId;
        bool outputEnabled;
        std::vector<int> echoed;
    };

    const Case cases[] = {
        { 3, 4, false, { 3 } },
        { 4, 5, true, { 4 } },
        { 2, 3, true, { 2 } },
        { 1, 2, false, { 1 } },
        { 7, 0, false, {} },      // no such item: nothing selected, nothing echoed
        { 0, 1, false, { 0 } },
    };

    // The selected ID is the mode plus one. The output-name editor is enabled only for modes 2 and
    // 4, the two that write named game parameters. Mode 7 has no item, so the box ends with
    // nothing selected (ID 0) and nothing is echoed.
    manager.sidechainOutputName = "Duck";
    manager.numBands = 3;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Cleared each case; otherwise echoes from the previous case would be counted here.
        manager.modesSet.clear();
        manager.sidechainMode = c.mode;
        send ("SidechainMode");

        EXPECT_EQ (modeBox().getSelectedId(), c.selectedId);
        EXPECT_EQ (outputParam().isEnabled(), c.outputEnabled);
        EXPECT_EQ (description(), SidechainPanel::describeMode (c.mode, "Duck", 3));
        // The selection changed, so JUCE reports it (later) and the panel
        // hands it on to the processor.
        EXPECT_EQ (manager.modesSet, c.echoed);
    }

    // The same mode again changes no selection and so echoes nothing.
    manager.modesSet.clear();
    // The mode is still 0 from the last case, and ID 1 is already selected.
    send ("SidechainMode");
    EXPECT_TRUE (manager.modesSet.empty());
}

TEST_F (SidechainPanelTest, NameAndBandMessagesRefreshTheText)
{
    manager.sidechainMode = 4;
    manager.sidechainOutputName = "Duck";
    manager.numBands = 3;
    send ("NumBands");
    EXPECT_TRUE (description().contains ("'Duck1' through 'Duck3'"));

    // Only the band count changes; the NumBands message rebuilds the description from the fake's
    // current values.
    manager.numBands = 2;
    send ("NumBands");
    EXPECT_TRUE (description().contains ("'Duck1' through 'Duck2'"));

    manager.sidechainOutputName = "Level";
    send ("SidechainOutputName");
    EXPECT_EQ (outputParam().getText(), "Level");
    EXPECT_TRUE (description().contains ("'Level1' through 'Level2'"));
    EXPECT_TRUE (manager.namesSet.empty()) << "showing the name does not write it back";

    // Messages the panel does not handle change nothing.
    manager.numBands = 4;
    // numBands is changed first, so if any of these messages caused a refresh, the text would show
    // 'Level4' and the check below would fail.
    for (const char* other : { "UseSidechain", "BandGain", "Monitoring", "" })
        send (other);
    EXPECT_TRUE (description().contains ("'Level1' through 'Level2'"));
}

TEST_F (SidechainPanelTest, TypingWritesTheWholeNameAfterEachChange)
{
    // A real window is needed because focus and key presses go through its peer. The click at
    // (440, 180) lands inside mOutputParam's bounds (336, 168, 208, 24).
    editortest::TestWindow window (720, 480);
    window.addAndMakeVisible (panel);
    ASSERT_TRUE (window.open());

    window.click ({ 440.0f, 180.0f });      // into mOutputParam
    ASSERT_TRUE (editortest::pumpUntil ([&] { return outputParam().hasKeyboardFocus (false); }));
    // Command-A selects the editor's existing text ('Zel_Output_Level' at first), so the first
    // typed letter replaces it.
    window.key (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));

    // Characters are typed one at a time with a pump in between. Each edit is reported, and the
    // panel passes the editor's whole text every time, not just the new letter.
    for (const char* typed : { "D", "u", "c", "k" })
    {
        window.type (typed);
        pumpMessages (20);
    }

    EXPECT_EQ (manager.namesSet, (std::vector<juce::String> { "D", "Du", "Duc", "Duck" }));

    window.key (juce::KeyPress (juce::KeyPress::backspaceKey));
    pumpMessages (20);
    EXPECT_EQ (manager.namesSet.back(), "Duc");
    // The panel is a fixture member and outlives this local window, so it is detached before the
    // window goes.
    window.removeChildComponent (&panel);
}

TEST_F (SidechainPanelTest, CloseButtonHidesThePanelOnly)
{
    juce::Component mainPanel;
    mainPanel.addChildComponent (panel);
    panel.setVisible (true);

    // triggerClick delivers the click asynchronously in JUCE, so the loop is pumped before
    // checking.
    child<juce::TextButton> (panel, "mCloseButton").triggerClick();
    pumpMessages (30);

    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getParentComponent(), &mainPanel);
    // Detached for the same reason: the panel outlives mainPanel.
    mainPanel.removeChildComponent (&panel);
}

TEST_F (SidechainPanelTest, PaintsADimmedBackdropWithACard)
{
    // The panel paints straight into a transparent image of its own size. The corners keep the
    // translucent backdrop, the card's colour reaches (556, 327), and the backdrop resumes at x
    // 557.
    juce::Image image (juce::Image::ARGB, 720, 480, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        panel.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0x60000000u);
    EXPECT_EQ (image.getPixelAt (120, 80).getARGB(), 0xff719dffu);
    EXPECT_EQ (image.getPixelAt (556, 327).getARGB(), 0xff719dffu);
    EXPECT_EQ (image.getPixelAt (557, 327).getARGB(), 0x60000000u);
}

TEST (SidechainPanelLifetime, UnboundPanelIgnoresEverythingAndGoneIsGone)
{
    // Declared outside both blocks so it outlives the panels and records any write that reaches
    // it.
    FakeParamManager manager;
    {
        SidechainPanel unbound;
        // Without a manager, messages and description updates change nothing, and the initial text
        // stays.
        unbound.actionListenerCallback ("SidechainMode");
        unbound.updateDescription();
        EXPECT_EQ (child<juce::Label> (unbound, "mDescription").getText(), "label text");
    }

    // A panel deleted while messages to it are still queued: nothing reaches it.
    {
        auto panel = std::make_unique<SidechainPanel>();
        panel->setParamManager (&manager);
        manager.sidechainMode = 1;
        // The message is queued but not delivered before the panel is destroyed. Had it reached
        // the panel, the new selection for mode 1 would have been echoed into modesSet.
        manager.broadcaster.sendActionMessage ("SidechainMode");
        panel.reset();
        pumpMessages (30);
    }
    EXPECT_TRUE (manager.modesSet.empty());
}
