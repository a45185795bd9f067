#pragma once

#include "ZelSpectrumDrawer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CrossoverDragger;
class ZelParamManager;

/*  The interactive spectrum area: shows the drawer's picture, a draggable
    handle on each active crossover, per-band solo and bypass toggles (shown
    while the band is hovered or the toggle is on), and buttons that add a
    band at the right end or remove the last one. A press on a band sends
    "SelectBand<n>" on the panel's own broadcaster.

    Horizontal position and frequency are tied by f = 10 + 5000 u^2 + 14990 u^4
    with u = x / width, the drawer's mapping.

    Every change goes through ZelParamManager; the handles, toggles and
    buttons follow the action messages that come back.
*/
class ZelSpectrumPanel : public juce::Component,
                         public juce::ActionListener,
                         public juce::ActionBroadcaster,
                         public juce::Button::Listener
{
public:
    ZelSpectrumPanel();
    ~ZelSpectrumPanel() override;

    void setParamManager (ZelParamManager* manager);
    void setSelectedBand (int band);
    void applyTheme();

    float xToFrequency (float x) const;
    float frequencyToX (float hz) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;

    ZelSpectrumDrawer& getDrawer() noexcept { return *drawer; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    bool isNearLastCrossover() const noexcept { return nearLastCrossover; }

    static constexpr float DEFAULT_CROSSOVERS_HZ[3] { 200.0f, 2000.0f, 10000.0f };
    static constexpr float ADD_BAND_LIMIT_HZ = 8000.0f;
    static constexpr int HANDLE_WIDTH = 80;
    static constexpr int REMOVE_BUTTON_REACH = 50;

private:
    void layoutCrossoverDraggers();
    void showActiveCrossovers();
    void updateHover (const juce::MouseEvent& e);
    void updateBandButtons();
    void dragCrossover (int index, float x);
    int numBands() const;

    std::unique_ptr<ZelSpectrumDrawer> drawer;
    std::array<CrossoverDragger*, 3> draggers {};
    std::array<juce::TextButton*, 4> soloButtons {};
    std::array<juce::TextButton*, 4> bypassButtons {};
    ZelParamManager* paramManager = nullptr;
    int hoveredBand = -1;
    bool nearLastCrossover = false;

    std::array<std::unique_ptr<CrossoverDragger>, 3> mCrossover;
    std::array<std::unique_ptr<juce::TextButton>, 4> mBypassBand;
    std::array<std::unique_ptr<juce::TextButton>, 4> mSoloBand;
    std::unique_ptr<juce::ImageButton> mRemoveBand;
    std::unique_ptr<juce::ImageButton> mAddBand;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelSpectrumPanel)
};
