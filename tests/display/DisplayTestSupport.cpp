/*
 * Drives components with synthetic mouse input and reads pixels back for the display tests. Every
 * mouse helper goes through sendMouse, which moves a component-relative point into the peer's
 * top-level coordinates and hands it to the peer as a real event. clickAt, doubleClickAt and
 * dragFromTo build on sendMouse, then pump messages so the resulting callbacks run before the test
 * checks anything. toSoftware and readViewport turn an image or the current GL viewport into a
 * software ARGB image that tests can sample with getPixelAt.
 */
#include "DisplayTestSupport.h"

#include <juce_opengl/juce_opengl.h>

namespace zeltest
{
    void sendMouse (juce::Component& target, Mouse kind, juce::Point<float> position)
    {
        auto* peer = target.getPeer();

        // Without a peer the component is not on the desktop, so the event is dropped silently.
        if (peer == nullptr)
            return;

        // The peer takes positions relative to its own component: a point (10, 10) in a child
        // placed at (20, 5) becomes (30, 15).
        const auto inPeer = peer->getComponent().getLocalPoint (&target, position);
        auto mods = juce::ModifierKeys();

        // Only down and drag carry the left button, so an up event reaches the peer as a release.
        if (kind == Mouse::down || kind == Mouse::drag)
            mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);

        // An exit is faked by a position far outside any window, so the peer sees the pointer
        // leave.
        const auto where = kind == Mouse::exit ? juce::Point<float> (-10000.0f, -10000.0f) : inPeer;

        // JUCE stamps its own time on real events; using the real clock lets
        // its double-click detection see what a user would produce.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    void clickAt (juce::Component& target, juce::Point<float> position)
    {
        sendMouse (target, Mouse::move, position);
        sendMouse (target, Mouse::down, position);
        sendMouse (target, Mouse::up, position);
        pumpMessages (5);
    }

    void doubleClickAt (juce::Component& target, juce::Point<float> position)
    {
        clickAt (target, position);
        // The second press follows the first click at once, and both use the real clock, so it
        // falls within JUCE's double-click interval.
        sendMouse (target, Mouse::down, position);
        sendMouse (target, Mouse::up, position);
        pumpMessages (5);
    }

    void dragFromTo (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
    {
        sendMouse (target, Mouse::move, from);
        sendMouse (target, Mouse::down, from);

        // Eight equal steps: from (0, 0) to (80, 40) the drags pass (10, 5), (20, 10) and so on,
        // and the last one already lands on the end point before the release.
        for (int step = 1; step <= 8; ++step)
            sendMouse (target, Mouse::drag, from + (to - from) * ((float) step / 8.0f));

        sendMouse (target, Mouse::up, to);
        pumpMessages (5);
    }

    bool isBlack (juce::Colour c, int tolerance)
    {
        // Alpha is ignored; each colour channel must be at most tolerance.
        return c.getRed() <= tolerance && c.getGreen() <= tolerance && c.getBlue() <= tolerance;
    }

    float brightness (juce::Colour c)
    {
        // Mean of the three channels scaled to 0..1, ignoring alpha: pure red (255, 0, 0) gives
        // 1/3.
        return (float) (c.getRed() + c.getGreen() + c.getBlue()) / (3.0f * 255.0f);
    }
}

namespace zeltest
{
    juce::Image toSoftware (const juce::Image& source, juce::Rectangle<int> area)
    {
        // Clipping keeps BitmapData inside the source. An area wholly outside it gives a 1x1
        // transparent image, because the copy loops then run zero times.
        area = area.getIntersection (source.getBounds());
        juce::Image copy (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()),
                          true, juce::SoftwareImageType());
        // BitmapData takes a non-const Image, but the source is only opened for reading here.
        const juce::Image::BitmapData in (const_cast<juce::Image&> (source), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (copy, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                out.setPixelColour (x, y, in.getPixelColour (x, y));

        return copy;
    }
}


namespace zeltest
{
    juce::Image readViewport()
    {
        using namespace juce::gl;
        GLint v[4] {};
        glGetIntegerv (GL_VIEWPORT, v);

        // A zero or negative viewport size returns a null image.
        if (v[2] <= 0 || v[3] <= 0)
            return {};

        juce::HeapBlock<juce::uint8> rgba ((size_t) (v[2] * v[3] * 4));
        // Alignment 1 packs rows tightly, so each row is exactly width * 4 bytes, which the row
        // offset below relies on.
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (v[0], v[1], v[2], v[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());

        juce::Image result (juce::Image::ARGB, v[2], v[3], true, juce::SoftwareImageType());
        juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < v[3]; ++y)
        {
            // glReadPixels stores the bottom row first, so result row y comes from buffer row
            // height - 1 - y; with height 248, row 0 reads buffer row 247.
            const auto* row = rgba.get() + (size_t) ((v[3] - 1 - y) * v[2] * 4);

            for (int x = 0; x < v[2]; ++x)
                out.setPixelColour (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2], (juce::uint8) 255));
        }

        return result;
    }
}
