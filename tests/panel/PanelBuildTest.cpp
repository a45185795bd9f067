// The main panel as its constructor builds it, before any layout: each
// child's name, starting bounds, text, explicit focus order and visibility,
// and the order in which the keyboard focus visits the controls.
#include "PanelTestSupport.h"

using namespace paneltest;

namespace
{
    // One expected child of the panel, checked by name against the state the constructor leaves it
    // in.
    struct Child
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text;   // null: no text to check
        int focusOrder;     // 0: none
        bool visible;
    };

    // Order here does not matter, since each entry is found by name. mDisplayFrame expects empty
    // bounds, and mFocusEater starts partly outside the panel at x -8.
    const Child children[] = {
        { "mLogo",                 { 240, 12, 383, 32 },  nullptr,         0,  true },
        { "mRatioLabel",           { 222, 380, 60, 16 },  "Ratio",         0,  true },
        { "mAttackLabel",          { 462, 380, 60, 16 },  "Attack",        0,  true },
        { "mReleaseLabel",         { 582, 380, 60, 16 },  "Release",       0,  true },
        { "mThresholdLabel",       { 176, 344, 88, 16 },  "Threshold",     0,  true },
        { "mThresholdSlider",      { 328, 328, 352, 48 }, nullptr,         0,  true },
        { "mGainLabel",            { 342, 380, 60, 16 },  "Gain",          0,  true },
        { "mSpectrumPanel",        { 160, 56, 544, 248 }, nullptr,         0,  true },
        { "mRatioSpinner",         { 222, 400, 60, 28 },  nullptr,         6,  true },
        { "mAttackSpinner",        { 462, 400, 60, 28 },  nullptr,         8,  true },
        { "mReleaseSpinner",       { 582, 400, 60, 28 },  nullptr,         9,  true },
        { "mGainSpinner",          { 342, 400, 60, 28 },  nullptr,         7,  true },
        { "mToggleCenter",         { 376, 448, 64, 24 },  "CENTER",        10, false },
        { "mToggleLFE",            { 504, 448, 32, 24 },  "LFE",           11, false },
        { "mToggleOther",          { 576, 448, 56, 24 },  "OTHER",         12, false },
        { "mFocusEater",           { -8, 472, 56, 12 },   "",              1,  true },
        { "mInputGainSlider",      { 9, 199, 60, 265 },   nullptr,         0,  true },
        { "mInputGainLabel",       { 9, 151, 60, 16 },    "Input",         0,  true },
        { "mOutputGainSlider",     { 81, 199, 60, 265 },  nullptr,         0,  true },
        { "mOutputGainLabel",      { 81, 151, 60, 16 },   "Output",        0,  true },
        { "mWetMixLabel",          { 9, 12, 132, 16 },    "Effect Amount", 0,  true },
        { "mWetMixSpinner",        { 24, 32, 102, 32 },   nullptr,         2,  true },
        { "mLimitToggle",          { 24, 80, 102, 24 },   "LIMIT",         0,  false },
        { "mSidechainToggle",      { 24, 114, 102, 24 },  "SIDECHAIN",     0,  false },
        { "mProcessChannelsLabel", { 208, 448, 150, 24 }, "Process Channels\n", 0, false },
        { "mInputGainEditor",      { 16, 176, 48, 24 },   "",              3,  true },
        { "mOutputGainEditor",     { 88, 176, 48, 24 },   "",              4,  true },
        { "mThresholdEditor",      { 544, 312, 48, 24 },  "",              5,  true },
        { "mDisplayFrame",         {},                    nullptr,         0,  true },
        // Sized by the theme while the constructor styles the panel.
        { "mBandSelectionWidget",  { 0, 0, 50, 20 },      nullptr,         0,  true },
    };

    // Reads the shown text from a Label, Button or TextEditor; any other type yields "?", which
    // matches no text in the table, so a child with a text entry that is of another type fails.
    juce::String textOf (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))       return label->getText();
        if (auto* button = dynamic_cast<juce::Button*> (&c))     return button->getButtonText();
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&c)) return editor->getText();
        return "?";
    }
}

// No EditorFixture here: the panel is built on its own, so every value checked comes from its
// constructor.
TEST (PanelBuild, ChildrenStartWithTheirNamesBoundsTextsAndFocusOrder)
{
    // Without a processor the panel lays nothing out: every child keeps the
    // bounds its constructor gave it.
    ZelPanel panel;
    EXPECT_EQ (panel.getWidth(), 720);
    EXPECT_EQ (panel.getHeight(), 480);

    for (const auto& c : children)
    {
        SCOPED_TRACE (c.name);
        auto* child = findNamed (panel, c.name);
        ASSERT_NE (child, nullptr);
        // The parent must be the panel itself, not a nested container.
        EXPECT_EQ (child->getParentComponent(), &panel);
        EXPECT_EQ (child->getBounds(), c.bounds);
        EXPECT_EQ (child->getExplicitFocusOrder(), c.focusOrder);
        EXPECT_EQ (child->isVisible(), c.visible);
        // Children whose entry has null text have no text to compare.
        if (c.text != nullptr)
        {
            EXPECT_EQ (textOf (*child), juce::String (c.text));
        }
    }
}

// Uses the fixture so the panel has a processor and lives inside an editor.
class PanelFocusOrder : public EditorFixture {};

TEST_F (PanelFocusOrder, KeyboardFocusVisitsTheControlsInTheirExplicitOrder)
{
    // The sequence follows focus orders 1 to 9 in the build table; the toggles with orders 10 to
    // 12 are hidden and must not appear.
    const juce::StringArray expected { "mFocusEater", "mWetMixSpinner", "mInputGainEditor", "mOutputGainEditor",
                                       "mThresholdEditor", "mRatioSpinner", "mGainSpinner", "mAttackSpinner",
                                       "mReleaseSpinner" };

    auto traverser = panel().createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);

    juce::StringArray visited;
    // getAllComponents returns components in traversal order; keeping only the panel's direct
    // children leaves out anything nested inside them.
    for (auto* c : traverser->getAllComponents (&panel()))
        if (c->getParentComponent() == &panel())
            visited.add (c->getName());

    // Joined strings compare order as well as content and print readably on failure.
    EXPECT_EQ (visited.joinIntoString (", "), expected.joinIntoString (", "));
}
