/*
 * Builds the interactive layer over the spectrum picture: three crossover handles, a bypass and a
 * solo toggle per band, and add and remove band buttons, all laid out from the parameter manager's
 * values. The drawer is kept as a hidden child whose OpenGL image paint draws. The panel listens
 * to its children's mouse events as well as its own, so the band under the pointer drives both the
 * drawer's colours and which buttons show. Edits go to the parameter manager, whose "Crossover",
 * "NumBands", "BandSolo" and "BandBypass" messages move the handles and refresh the buttons. The
 * drawer is registered only if setParamManager runs while the panel sits inside an OpenGLManager.
 */
#include "ZelSpectrumPanel.h"

#include "CrossoverDragger.h"
#include "EmbeddedResource.h"
#include "OpenGLManager.h"
#include "ThemeStore.h"
#include "ZelParamManager.h"

#include <cmath>

namespace
{
    juce::Image embeddedImage (const char* fileName)
    {
        int size = 0;
        const auto* data = findEmbeddedResource (fileName, size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    void setupToggle (juce::TextButton& toggle, const juce::String& text)
    {
        toggle.setButtonText (text);
        // Toggles flip their own state on a click, so buttonClicked reads the new value from them.
        toggle.setClickingTogglesState (true);
        toggle.setWantsKeyboardFocus (false);
        toggle.setMouseClickGrabsKeyboardFocus (false);
        toggle.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                  | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        toggle.setSize (16, 16);
    }

    void setupImageButton (juce::ImageButton& button, const char* imageName)
    {
        const auto image = embeddedImage (imageName);
        // One image serves the normal, over and down states at full opacity. The button keeps its
        // 16 x 16 bounds at y 16, and the image is rescaled into them.
        button.setImages (false, true, false,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::transparentBlack,
                          0.0f);
        button.setBounds (0, 16, 16, 16);
    }
}

ZelSpectrumPanel::ZelSpectrumPanel()
    : drawer (std::make_unique<ZelSpectrumDrawer>())
{
    addChildComponent (*drawer);

    // Starting x of the three handles; layoutCrossoverDraggers moves them to the crossover
    // frequencies once a manager is set.
    const int handleX[3] { 88, 224, 384 };

    for (int i = 0; i < 3; ++i)
    {
        mCrossover[(size_t) i] = std::make_unique<CrossoverDragger>();
        auto& handle = *mCrossover[(size_t) i];
        handle.setName ("mCrossover" + juce::String (i + 1));
        addAndMakeVisible (handle);
        handle.setBounds (handleX[i], 0, 64, 248);
        // The panel hears each handle's mouse events, which the mouse handlers pick out by
        // originalComponent. draggers keeps plain pointers alongside the owning array.
        handle.addMouseListener (this, false);
        draggers[(size_t) i] = &handle;
    }

    for (int i = 0; i < 4; ++i)
    {
        mBypassBand[(size_t) i] = std::make_unique<juce::TextButton>();
        auto& toggle = *mBypassBand[(size_t) i];
        toggle.setName ("mBypassBand" + juce::String (i + 1));
        setupToggle (toggle, "B");
        // Toggles start hidden; updateBandButtons shows them for the hovered band or when they are
        // switched on.
        addChildComponent (toggle);
        toggle.addListener (this);
        toggle.addMouseListener (this, false);
        bypassButtons[(size_t) i] = &toggle;
    }

    for (int i = 0; i < 4; ++i)
    {
        mSoloBand[(size_t) i] = std::make_unique<juce::TextButton>();
        auto& toggle = *mSoloBand[(size_t) i];
        toggle.setName ("mSoloBand" + juce::String (i + 1));
        setupToggle (toggle, "S");
        addChildComponent (toggle);
        toggle.addListener (this);
        toggle.addMouseListener (this, false);
        soloButtons[(size_t) i] = &toggle;
    }

    mRemoveBand = std::make_unique<juce::ImageButton> ("mRemoveBand");
    setupImageButton (*mRemoveBand, "x_button.png");
    // Hidden until updateBandButtons decides it applies.
    addChildComponent (*mRemoveBand);
    mRemoveBand->addListener (this);

    mAddBand = std::make_unique<juce::ImageButton> ("mAddBand");
    setupImageButton (*mAddBand, "plus_button.png");
    addChildComponent (*mAddBand);
    mAddBand->addListener (this);

    setOpaque (true);
    setSize (544, 248);
}

ZelSpectrumPanel::~ZelSpectrumPanel()
{
    // The manager stops calling this panel, and the children stop sending it mouse events, before
    // any child is destroyed.
    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->removeActionListener (this);

    for (auto* handle : draggers)
        handle->removeMouseListener (this);

    for (int i = 0; i < 4; ++i)
    {
        bypassButtons[(size_t) i]->removeMouseListener (this);
        soloButtons[(size_t) i]->removeMouseListener (this);
    }

    // Children first, then the drawer, whose image leaves the OpenGL manager.
    for (auto& c : mCrossover) c.reset();
    for (auto& b : mBypassBand) b.reset();
    for (auto& b : mSoloBand) b.reset();
    mRemoveBand.reset();
    mAddBand.reset();
    drawer.reset();
}

void ZelSpectrumPanel::setParamManager (ZelParamManager* manager)
{
    paramManager = manager;

    // The drawer is registered with the nearest OpenGLManager ancestor, if there is one; when this
    // runs before the panel is placed inside one, the drawer stays unregistered.
    if (auto* glManager = findParentComponentOfClass<OpenGLManager>())
        drawer->registerWithManager (glManager);

    drawer->setParamManager (paramManager);

    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->addActionListener (this);
}

void ZelSpectrumPanel::setSelectedBand (int band)
{
    drawer->setSelectedBand (band);
}

void ZelSpectrumPanel::applyTheme()
{
    drawer->updateBandColours();

    for (int i = 0; i < 4; ++i)
    {
        auto& bypass = *bypassButtons[(size_t) i];
        bypass.setColour (juce::TextButton::buttonColourId, themeColour (themeValue ("bypass_color")));
        bypass.setColour (juce::TextButton::buttonOnColourId, themeColour (themeValue ("bypass_on_color")));
        bypass.setColour (juce::TextButton::textColourOffId, themeColour (themeValue ("bypass_text")));
        bypass.setColour (juce::TextButton::textColourOnId, themeColour (themeValue ("bypass_on_text")));

        auto& solo = *soloButtons[(size_t) i];
        solo.setColour (juce::TextButton::buttonColourId, themeColour (themeValue ("solo_color")));
        solo.setColour (juce::TextButton::buttonOnColourId, themeColour (themeValue ("solo_on_color")));
        solo.setColour (juce::TextButton::textColourOffId, themeColour (themeValue ("solo_text")));
        solo.setColour (juce::TextButton::textColourOnId, themeColour (themeValue ("solo_on_text")));
    }

    for (auto* handle : draggers)
        handle->applyTheme();
}

//==============================================================================
float ZelSpectrumPanel::xToFrequency (float x) const
{
    // x in panel pixels goes to Hz through the drawer's curve: at width 544, x = 272 is u = 0.5,
    // about 2197 Hz.
    return ZelSpectrumDrawer::xToFrequency (x / (float) getWidth());
}

float ZelSpectrumPanel::frequencyToX (float hz) const
{
    return (float) getWidth() * ZelSpectrumDrawer::frequencyToX (hz);
}

int ZelSpectrumPanel::numBands() const
{
    // Clamped to 1..4; with no manager the panel behaves as one band.
    return paramManager != nullptr ? juce::jlimit (1, 4, paramManager->getNumBands()) : 1;
}

//==============================================================================
void ZelSpectrumPanel::actionListenerCallback (const juce::String& message)
{
    if (paramManager == nullptr)
        return;

    if (message == "Crossover")
    {
        // Handles move before the buttons, because the buttons are centred between the handles'
        // positions.
        layoutCrossoverDraggers();
        updateBandButtons();
    }
    else if (message == "BandSolo" || message == "BandBypass")
    {
        updateBandButtons();
    }
    else if (message == "NumBands")
    {
        showActiveCrossovers();
        updateBandButtons();
    }
}

void ZelSpectrumPanel::showActiveCrossovers()
{
    const auto n = numBands();

    // n bands use n - 1 handles, so with 2 bands only handle 0 shows.
    for (int i = 0; i < 3; ++i)
        draggers[(size_t) i]->setVisible (i < n - 1);
}

void ZelSpectrumPanel::layoutCrossoverDraggers()
{
    // All three handles are placed, hidden ones too, so a handle that NumBands shows later already
    // sits at its frequency. Each keeps the x that setCentreX gave it and spans the full height.
    for (int i = 0; i < 3; ++i)
    {
        auto* handle = draggers[(size_t) i];
        const auto f = paramManager->getCrossover (i);
        handle->setFrequency (f);
        handle->setCentreX ((int) frequencyToX (f));
        handle->setBounds (handle->getX(), handle->getY(), HANDLE_WIDTH, getHeight());
    }
}

void ZelSpectrumPanel::updateHover (const juce::MouseEvent& e)
{
    const auto n = numBands();
    const auto p = e.getEventRelativeTo (this).position;

    // Outside the panel nothing is hovered, which hides every button that is not switched on.
    if (p.y < 0.0f || p.y >= (float) getHeight() || p.x < 0.0f || p.x >= (float) getWidth())
    {
        nearLastCrossover = false;
        hoveredBand = -1;
        return;
    }

    if (n > 1)
    {
        // nearLastCrossover is true within REMOVE_BUTTON_REACH pixels on either side of the last
        // active handle's left edge.
        const auto edge = (float) draggers[(size_t) (n - 2)]->getX();
        nearLastCrossover = edge - (float) REMOVE_BUTTON_REACH < p.x && p.x < edge + (float) REMOVE_BUTTON_REACH;
    }

    // The band is the first one whose upper crossover lies right of the pointer, or else the last
    // band. With crossovers at 200 and 2000 Hz on a 544 px panel (x ≈ 101 and 263), x = 150 is
    // band 1 and x = 300 is band 2.
    hoveredBand = n - 1;

    for (int i = 0; i < n - 1; ++i)
    {
        if (frequencyToX (paramManager->getCrossover (i)) > p.x)
        {
            hoveredBand = i;
            break;
        }
    }
}

void ZelSpectrumPanel::updateBandButtons()
{
    if (paramManager == nullptr)
        return;

    const auto n = numBands();

    // Bands past n hide both toggles. Active bands mirror the manager's solo and bypass without
    // sending a click, and show each toggle when it is on or the band is hovered.
    for (int i = 0; i < 4; ++i)
    {
        auto& solo = *soloButtons[(size_t) i];
        auto& bypass = *bypassButtons[(size_t) i];

        if (i >= n)
        {
            solo.setVisible (false);
            bypass.setVisible (false);
            continue;
        }

        solo.setToggleState (paramManager->getBandSolo (i), juce::dontSendNotification);
        solo.setVisible (solo.getToggleState() || i == hoveredBand);
        bypass.setToggleState (paramManager->getBandBypass (i), juce::dontSendNotification);
        bypass.setVisible (bypass.getToggleState() || i == hoveredBand);
    }

    // A band's middle is halfway between the left edge of the handle below it (or 0) and the left
    // edge of the handle above it (or the width). Solo goes 2 px left of the middle and bypass 2
    // px right, 40 px above the bottom.
    auto middleOf = [&] (int band)
    {
        const auto left = band == 0 ? 0 : draggers[(size_t) (band - 1)]->getX();
        const auto right = band == n - 1 ? getWidth() : draggers[(size_t) band]->getX();
        return (left + right) / 2;
    };

    for (int i = 0; i < n; ++i)
    {
        const auto mid = middleOf (i);
        soloButtons[(size_t) i]->setTopLeftPosition (mid - soloButtons[0]->getWidth() - 2, getHeight() - 40);
        bypassButtons[(size_t) i]->setTopLeftPosition (mid + 2, getHeight() - 40);
    }

    // Add shows only on the hovered last band, when a band slot is free and, with more than one
    // band, the last crossover is below ADD_BAND_LIMIT_HZ. It is centred in that band.
    const bool showAdd = n < 4 && hoveredBand == n - 1
                         && (n == 1 || paramManager->getCrossover (n - 2) < ADD_BAND_LIMIT_HZ);
    mAddBand->setVisible (showAdd);

    if (showAdd)
        mAddBand->setTopLeftPosition (middleOf (n - 1) - mAddBand->getWidth() / 2, mAddBand->getY());

    // Remove sits 8 px right of the last active crossover's x.
    const bool showRemove = n > 1 && nearLastCrossover;
    mRemoveBand->setVisible (showRemove);

    if (showRemove)
        mRemoveBand->setTopLeftPosition ((int) std::floor (frequencyToX (paramManager->getCrossover (n - 2))) + 8,
                                         mRemoveBand->getY());
}

void ZelSpectrumPanel::dragCrossover (int index, float x)
{
    const auto n = numBands();
    const auto& handle = *draggers[(size_t) index];
    // In this order, the handle's left edge is kept at 10 px or more, right of the previous
    // handle, at least a handle width left of the next active handle, and inside the panel. The
    // result is then stored as Hz.
    auto d = juce::jmax (10.0f, x);

    if (index > 0)
        d = juce::jmax (d, (float) draggers[(size_t) (index - 1)]->getRight());

    if (index < n - 2)
        d = juce::jmin (d, (float) (draggers[(size_t) (index + 1)]->getX() - handle.getWidth()));

    d = juce::jmin (d, (float) (getWidth() - handle.getWidth()));
    paramManager->setCrossover (index, xToFrequency (d));
}

//==============================================================================
void ZelSpectrumPanel::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e);
    drawer->setHoveredBand (hoveredBand);
    updateBandButtons();
}

void ZelSpectrumPanel::mouseExit (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void ZelSpectrumPanel::mouseDown (const juce::MouseEvent& e)
{
    if (paramManager == nullptr)
        return;

    // A press on a grabbed handle opens a change named "Change Crossover", which mouseUp closes.
    // Any other press selects the band under the pointer through an action message such as
    // SelectBand2.
    for (auto* handle : draggers)
    {
        if (handle->isGrabbed())
        {
            paramManager->beginChange ("Change Crossover");
            return;
        }
    }

    updateHover (e);

    if (hoveredBand >= 0 && hoveredBand < numBands())
        sendActionMessage ("SelectBand" + juce::String (hoveredBand));
}

void ZelSpectrumPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (paramManager == nullptr)
        return;

    const auto p = e.getEventRelativeTo (this).position;

    // The panel hears every child's drags, so a drag moves a handle only when it started on that
    // handle and the handle holds the grab.
    for (int i = 0; i < 3; ++i)
        if (e.originalComponent == draggers[(size_t) i] && draggers[(size_t) i]->isGrabbed())
            dragCrossover (i, p.x - 2.0f);
}

void ZelSpectrumPanel::mouseUp (const juce::MouseEvent&)
{
    if (paramManager != nullptr)
        paramManager->endChange();
}

void ZelSpectrumPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (paramManager == nullptr)
        return;

    for (int i = 0; i < 3; ++i)
    {
        auto* handle = draggers[(size_t) i];

        if (e.originalComponent == handle && handle->isGrabbed())
        {
            paramManager->setCrossover (i, DEFAULT_CROSSOVERS_HZ[i]);
            handle->mouseUp (e);
        }
    }
}

//==============================================================================
void ZelSpectrumPanel::buttonClicked (juce::Button* button)
{
    if (paramManager == nullptr)
        return;

    for (int i = 0; i < 4; ++i)
    {
        // The toggle has already flipped, so its state is the new value.
        if (button == bypassButtons[(size_t) i])
        {
            paramManager->setBandBypass (i, button->getToggleState());
            return;
        }

        if (button == soloButtons[(size_t) i])
        {
            paramManager->setBandSolo (i, button->getToggleState());
            return;
        }
    }

    // Each structural edit is one change between beginChange and endChange. Removing stops at 1
    // band and adding at 4.
    if (button == mRemoveBand.get())
    {
        paramManager->beginChange ("Remove Band");

        if (const auto n = paramManager->getNumBands(); n > 1)
            paramManager->setNumBands (n - 1);

        paramManager->endChange();
    }
    else if (button == mAddBand.get())
    {
        paramManager->beginChange ("Add Band");

        if (const auto n = paramManager->getNumBands(); n < 4)
        {
            // The new crossover, index n - 1, takes the frequency at the add button's left edge
            // and is set before the band count grows, so the new band starts with that split.
            paramManager->setCrossover (n - 1, xToFrequency ((float) mAddBand->getX()));
            paramManager->setNumBands (n + 1);
        }

        paramManager->endChange();
    }
}

//==============================================================================
void ZelSpectrumPanel::resized()
{
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // The drawer's image is sized in physical pixels: 544 x 248 at scale 1.5 becomes 816 x 372,
    // and paint scales it back by 1 / scale.
    drawer->OpenGLDynamicImage::setSize ((int) std::floor ((float) getWidth() * scale),
                                         (int) std::floor ((float) getHeight() * scale));

    // Buttons and handles depend on the manager's values, so they are laid out only once a manager
    // is set.
    if (paramManager != nullptr)
    {
        updateBandButtons();
        layoutCrossoverDraggers();
    }
}

void ZelSpectrumPanel::paint (juce::Graphics& g)
{
    // Painted on the render thread while the context is attached; without a
    // context there is no picture and the area stays black.
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
    {
        g.fillAll (juce::Colour (0xff000000));
        return;
    }

    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    g.drawImageTransformed (drawer->getImage(), juce::AffineTransform::scale (1.0f / scale));
}
