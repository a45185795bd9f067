/*
 * Copies a screen rectangle from the X server into an RGB juce::Image, opening and closing its own
 * display connection on each call.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zeltest
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
    // Cleared, so it stays black where no grab succeeds, and at least 1 by 1 even for an empty
    // area.
    juce::Image result (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return result;

    // Drawing requests still queued are finished before the pixels are read.
    XSync (display, False);

    if (auto* xImage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Red, green and blue come from bits 16–23, 8–15 and 0–7 of each pixel value.
                const auto p = XGetPixel (xImage, x, y);
                out.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff),
                                                        (juce::uint8) ((p >> 8) & 0xff),
                                                        (juce::uint8) (p & 0xff)));
            }

        XDestroyImage (xImage);
    }

    XCloseDisplay (display);
    return result;
}
}
