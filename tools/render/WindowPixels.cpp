/*
 * Opens its own Xlib connection and reads the whole window area as a ZPixmap image. It then
 * converts each pixel to RGB through the image's channel masks. No display, an unmapped or
 * unreadable window, or a failed read each returns an invalid juce::Image, and the deleters free
 * the image and close the connection on every return.
 */
#include "tools/render/WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>

namespace melvora::render
{
namespace
{
// XDestroyImage is a macro, so it cannot be a deleter's function pointer.
struct ImageDestroyer
{
    void operator()(XImage* image) const { XDestroyImage(image); }
};
} // namespace

juce::Image readWindowPixels(void* nativeWindow)
{
    const std::unique_ptr<::Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (display == nullptr)
        return {};

    // The native handle carries the X window id as a pointer-sized integer.
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(nativeWindow));
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    const std::unique_ptr<XImage, ImageDestroyer> pixels(
        XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    if (pixels == nullptr)
        return {};

    // Channel masks of the window's visual: true colour, as Xvfb and every desktop today offer.
    const auto channel = [](unsigned long pixel, unsigned long mask)
    {
        // Shifts the mask down to its lowest set bit, then scales that field to 0–255: mask 0xF800
        // gives shift 11 and mask 0x1F, so field value 31 maps to 255.
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        const auto value = (pixel >> shift) & mask;
        // An empty mask yields 0 rather than dividing by zero.
        return static_cast<juce::uint8>(mask == 0 ? 0 : value * 255 / mask);
    };

    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    const juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel(pixels.get(), x, y);
            out.setPixelColour(x, y,
                               juce::Colour(channel(pixel, pixels->red_mask), channel(pixel, pixels->green_mask),
                                            channel(pixel, pixels->blue_mask)));
        }
    return image;
}
} // namespace melvora::render
