/*
 * Draws the editor's buttons and linear sliders, and maps font names to typefaces loaded from
 * embedded resources. The constructor loads the typefaces once. getTypefaceForFont matches a
 * font's name against them and falls back to the base look-and-feel when a face is missing or no
 * name matches. Slider backgrounds read per-slider level marks from a store kept here, which
 * panels fill through getMark and the setMark helpers. A nested ComponentListener tracks each
 * slider that owns marks, so its marks and the listener go away with the slider or with this
 * object. Colours and the toggle font come from the theme store.
 */
#include "ZelLookAndFeel.h"

#include "EmbeddedResource.h"
#include "ThemeStore.h"

#include <cmath>

namespace
{
// Answers null when the resource is absent or empty, so each typeface member may be null;
// embeddedOr covers that case for every lookup.
juce::Typeface::Ptr loadEmbeddedTypeface (const char* fileName)
{
    int size = 0;
    const char* data = findEmbeddedResource (fileName, size);

    if (data == nullptr || size <= 0)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// A button counts as a toggle by its name alone: any name containing "toggle" in any case, such as
// mLimitToggle or mToggleLFE, gets the theme's toggle font and outline colour.
bool isToggle (const juce::Button& button)
{
    return button.getName().containsIgnoreCase ("toggle");
}

// Rotary and other non-linear styles have no position along a track, so they answer 0 instead of
// calling getPositionOfValue.
float positionOf (juce::Slider& slider, double value)
{
    if (! slider.isHorizontal() && ! slider.isVertical())
        return 0.0f;

    return slider.getPositionOfValue (value);
}
} // namespace

ZelLookAndFeel::ZelLookAndFeel()
{
    // Any of these stays null if its resource is missing, and nothing loads it again later.
    quicksandRegular = loadEmbeddedTypeface ("Quicksand-Regular.ttf");
    quicksandBold = loadEmbeddedTypeface ("Quicksand-Bold.ttf");
    aileronRegular = loadEmbeddedTypeface ("aileron.otf");
    aileronSemiBold = loadEmbeddedTypeface ("aileron-semibold.otf");
    aileronBold = loadEmbeddedTypeface ("aileron-bold.otf");
    aileronHeavy = loadEmbeddedTypeface ("aileron-heavy.otf");

    // The default sans name resolves to the Quicksand pair, so fonts built from
    // getDefaultSansSerifFontName, as the panel's labels and button texts are, render in
    // Quicksand.
    defaultSansRegular = quicksandRegular;
    defaultSansBold = quicksandBold;
}

ZelLookAndFeel::~ZelLookAndFeel()
{
    // A slider still watched when this object goes would otherwise call componentBeingDeleted on a
    // destroyed look-and-feel when it is deleted later.
    for (auto* slider : sliderWatcher.watched)
        slider->removeComponentListener (&sliderWatcher);

    // The Desktop only holds a weak reference; leaving it pointing here would
    // make JUCE fall back silently in release builds and assert in debug.
    auto& desktop = juce::Desktop::getInstance();
    if (&desktop.getDefaultLookAndFeel() == this)
        desktop.setDefaultLookAndFeel (nullptr);
}

//==============================================================================
juce::Typeface::Ptr ZelLookAndFeel::embeddedOr (const juce::Typeface::Ptr& typeface, const juce::Font& font)
{
    // An unloaded embedded face falls back to whatever the base look-and-feel picks for the same
    // font.
    return typeface != nullptr ? typeface : juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Typeface::Ptr ZelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Matching goes from most to least specific: the default sans name, then the whole word
    // quicksand, then aileron+, then any name containing aileron. The bold flag picks the heavier
    // face of the matched pair. For example, bold "aileron+" gives aileronHeavy, and plain
    // "Aileron Light" gives aileronRegular.
    const juce::String name = font.getTypefaceName();
    const bool bold = font.isBold();

    if (name == juce::Font::getDefaultSansSerifFontName())
        return embeddedOr (bold ? defaultSansBold : defaultSansRegular, font);

    if (name.containsWholeWordIgnoreCase ("quicksand"))
        return embeddedOr (bold ? quicksandBold : quicksandRegular, font);

    // "aileron+" is the heavier pair, so it must be tried before "aileron".
    if (name.containsWholeWordIgnoreCase ("aileron+"))
        return embeddedOr (bold ? aileronHeavy : aileronSemiBold, font);

    if (name.containsIgnoreCase ("aileron"))
        return embeddedOr (bold ? aileronBold : aileronRegular, font);

    return juce::LookAndFeel::getTypefaceForFont (font);
}

//==============================================================================
void ZelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Hover multiplies brightness by three, but when the button is also pressed the factor drops
    // to 1.1, so a press looks darker than a hover.
    juce::Colour base = backgroundColour;
    if (shouldDrawButtonAsHighlighted)
        base = backgroundColour.withMultipliedBrightness (shouldDrawButtonAsDown ? 1.1f : 3.0f);

    // One pixel is taken off and the path starts at 0.5, so the 1-pixel stroke falls on whole
    // pixels. A button under 2 pixels in either direction draws nothing.
    const float w = (float) button.getWidth() - 1.0f;
    const float h = (float) button.getHeight() - 1.0f;
    if (w <= 0.0f || h <= 0.0f)
        return;

    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is rounded only when neither of its two edges is connected. A button connected on
    // the left keeps square left corners and round right ones. The panel's toggles, connected on
    // all edges, are square all round.
    path.addRoundedRectangle (0.5f, 0.5f, w, h, 3.0f, 3.0f,
                              ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setColour (base);
    g.fillPath (path);

    // Toggles get the theme's active colour as outline; every other button gets a faint
    // translucent black edge.
    g.setColour (isToggle (button) ? themeColour (themeValue ("toggles", "active_color"))
                                   : juce::Colour (0x33000000));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

juce::Font ZelLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    if (isToggle (button))
        return themeFont (themeValue ("toggles", "font"));

    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold);
}

//==============================================================================
void ZelLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int width, int height, float,
                                                 float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const bool horizontal = slider.isHorizontal();
    const bool vertical = slider.isVertical();
    const auto lo = (float) slider.getMinimum();
    const auto hi = (float) slider.getMaximum();
    const auto sliderW = (float) slider.getWidth();
    const auto sliderH = (float) slider.getHeight();
    const auto outline = themeColour (themeValue ("slider", "outline"));

    // One line at every multiple of 10 dB strictly inside the range, from the
    // top down. Each tick is computed from its count, in double, and the count
    // is bounded: for huge ranges a float step of 10 no longer moves t, and
    // more ticks than pixels show nothing more.
    if (horizontal)
    {
        g.setColour (outline);
        // trunc rounds toward zero, so first can lie above hi, and the t < hi test below skips
        // such ticks. For the threshold range -80..24: first is 30, 30 is skipped, and lines are
        // drawn at 20, 10, …, -70; -80 ends the loop because ticks must lie strictly above lo.
        const double first = std::trunc (((double) hi + 10.0) / 10.0) * 10.0;
        // Allows at most two ticks more than the slider is wide, which also bounds the loop when
        // width is zero or negative.
        const int maxTicks = juce::jmax (0, slider.getWidth()) + 2;

        for (int n = 0; n < maxTicks; ++n)
        {
            const double t = first - 10.0 * n;
            if (! (t > (double) lo))
                break;

            if (t < (double) hi)
                g.fillRect (juce::Rectangle<float> (positionOf (slider, t), 2.0f, 1.0f, sliderH - 4.0f));
        }
    }

    // Each visible mark, in index order, fills from the previous mark's position to its own in its
    // own colour. The first missing or hidden mark ends the chain, so hiding mark 0 hides every
    // later mark too.
    float prev = positionOf (slider, lo);
    for (int i = 0;; ++i)
    {
        const SliderMark* mark = findMark (&slider, i);
        if (mark == nullptr || ! mark->visible)
            break;

        const float p = positionOf (slider, mark->value);
        g.setColour (juce::Colour (mark->colour));

        // Only a span that moves forward is filled: rightward when horizontal, upward (smaller y)
        // when vertical. A mark at or behind the previous one draws nothing but still becomes the
        // new start.
        if (horizontal && p > prev)
            g.fillRect (juce::Rectangle<float> (prev, 2.0f, p - prev, (float) height - 4.0f));
        else if (vertical && p < prev)
            g.fillRect (juce::Rectangle<float> (2.0f, p, (float) width - 4.0f, prev - p));

        prev = p;
    }

    // The outline spans the whole value range in pixels; the vertical case swaps ends because the
    // maximum sits at the top.
    const float a = positionOf (slider, lo);
    const float b = positionOf (slider, hi);
    g.setColour (outline);

    if (horizontal)
        g.drawRect (juce::Rectangle<float> (a, 2.0f, b - a, sliderH - 4.0f), 1.0f);
    else if (vertical)
        g.drawRect (juce::Rectangle<float> (2.0f, b, sliderW - 4.0f, a - b), 1.0f);
}

void ZelLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::Rectangle<float> thumb;

    // A horizontal thumb is half as wide as the slider is high and centred on sliderPos; for a
    // 48-pixel-high slider that is 24 by 48. A vertical thumb is the same shape turned.
    if (style == juce::Slider::LinearHorizontal)
        thumb = juce::Rectangle<float> ((float) height / 2.0f, (float) height)
                    .withCentre ({ sliderPos, (float) y + (float) height / 2.0f });
    else if (style == juce::Slider::LinearVertical)
        thumb = juce::Rectangle<float> ((float) width, (float) width / 2.0f)
                    .withCentre ({ (float) x + (float) width / 2.0f, sliderPos });
    else
    {
        // Styles other than the two plain linear ones keep the V2 thumb unchanged.
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos,
                                                     maxSliderPos, style, slider);
        return;
    }

    const auto normal = themeColour (themeValue ("slider", "thumb_normal"));

    g.setColour (themeColour (themeValue ("slider", "thumb_background")));
    g.fillRect (thumb);

    g.setColour (normal);
    g.drawRect (thumb, 1.5f);

    // A 2-pixel line through the thumb's centre, in the same colour as its frame, marks the exact
    // value.
    if (style == juce::Slider::LinearHorizontal)
        g.fillRect (juce::Rectangle<float> (thumb.getCentreX() - 1.0f, thumb.getY(), 2.0f, thumb.getHeight()));
    else
        g.fillRect (juce::Rectangle<float> (thumb.getX(), thumb.getCentreY() - 1.0f, thumb.getWidth(), 2.0f));
}

//==============================================================================
SliderMark* ZelLookAndFeel::findMark (const juce::Component* slider, int index)
{
    // A linear search over the whole store, so each lookup costs more as sliders and marks are
    // added.
    for (auto& mark : marks)
        if (mark.slider == slider && mark.index == index)
            return &mark;

    return nullptr;
}

SliderMark& ZelLookAndFeel::getMark (juce::Component* slider, int index)
{
    if (auto* existing = findMark (slider, index))
        return *existing;

    // A slider is listened to only once however many marks it gets. A null slider gets a mark but
    // no listener, so its marks stay until removeMarks(nullptr).
    if (slider != nullptr && ! sliderWatcher.watched.contains (slider))
    {
        slider->addComponentListener (&sliderWatcher);
        sliderWatcher.watched.add (slider);
    }

    SliderMark mark;
    mark.slider = slider;
    mark.index = index;
    // Insertion at the front makes the newest mark the first one the search meets; the reference
    // returned holds only until the store next changes.
    marks.insert (0, mark);
    return marks.getReference (0);
}

void ZelLookAndFeel::setMarkVisible (juce::Component* slider, int index, bool visible)
{
    // With a null slider the mark is still created under the null key, but there is nothing to
    // repaint.
    getMark (slider, index).visible = visible;
    if (slider != nullptr)
        slider->repaint();
}

void ZelLookAndFeel::setMarkValue (juce::Component* slider, int index, float value)
{
    getMark (slider, index).value = value;
    if (slider != nullptr)
        slider->repaint();
}

void ZelLookAndFeel::setMarkColour (juce::Component* slider, int index, juce::uint32 argb)
{
    getMark (slider, index).colour = argb;
    if (slider != nullptr)
        slider->repaint();
}

float ZelLookAndFeel::getMarkValue (juce::Component* slider, int index)
{
    return getMark (slider, index).value;
}

void ZelLookAndFeel::removeMarks (const juce::Component* slider)
{
    // Removes every mark with this slider, whatever its index.
    marks.removeIf ([slider] (const SliderMark& mark) { return mark.slider == slider; });

    // The watch list stores non-const pointers, so the const pointer is cast only to find it
    // there.
    const int watchedIndex = sliderWatcher.watched.indexOf (const_cast<juce::Component*> (slider));
    if (watchedIndex >= 0)
    {
        sliderWatcher.watched[watchedIndex]->removeComponentListener (&sliderWatcher);
        sliderWatcher.watched.remove (watchedIndex);
    }
}

void ZelLookAndFeel::SliderWatcher::componentBeingDeleted (juce::Component& component)
{
    // Runs while the component is still whole, so its address still matches the marks stored for
    // it.
    lookAndFeel.removeMarks (&component);
}
