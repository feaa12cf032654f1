/*
 * Three painters for ToggleButton share one helper: each call builds a SwitchLook from the button,
 * which snapshots toggle state, enablement, captions, corner radius, shadow depth and size, and
 * resolves colours through findFirstSpecifiedColour at half brightness when disabled. The
 * horizontal switch carves caption areas off its width before placing the track, the vertical one
 * keeps the track at the left with captions beside it, and the box fills the whole button. Tracks
 * and knobs go through DrawHelpers::drawRoundedRectangle; switch captions are filled as paths.
 */
#include "framework/ui/ToggleSwitchPainters.h"

#include "framework/ui/DrawHelpers.h"
#include "framework/ui/Palette.h"
#include "framework/ui/ToggleButton.h"

#include <cmath>

namespace tavrin
{
namespace
{
namespace Id = ToggleSwitchColourIds;

// What every painter of the family reads from its button.
struct SwitchLook
{
    // Missing properties read as empty captions and as 0 for radius and shadow.
    explicit SwitchLook(juce::Button& b)
        : button(&b),
          isOn(b.getToggleState()),
          brightness(b.isEnabled() ? 1.0f : 0.5f),
          onText(b.getProperties()[tvr::OnTextId].toString()),
          offText(b.getProperties()[tvr::OffTextId].toString()),
          radius(static_cast<int>(b.getProperties()[tvr::roundedOutlineCornerRadiusInPx])),
          shadow(static_cast<int>(b.getProperties()[tvr::ShadowWidthInPxId])),
          width(static_cast<float>(b.getWidth())),
          height(static_cast<float>(b.getHeight()))
    {
    }

    // The off state tries its own id before the on state's.
    juce::Colour colour(std::initializer_list<int> onIds, int offId, juce::uint32 fallback) const
    {
        // E.g. the track fill of an off switch tries trackFillOff, trackFillOn, familyTrackFill,
        // then 0x00ffffff; an on switch starts at trackFillOn.
        juce::Array<int> ids(onIds);
        if (!isOn)
            ids.insert(0, offId);
        return findFirstSpecifiedColour(button, ids, juce::Colour(fallback)).withMultipliedBrightness(brightness);
    }

    juce::Colour caption(juce::uint32 fallback) const
    {
        return colour({Id::captionOn, Id::familyCaption}, Id::captionOff, fallback);
    }
    juce::Colour trackFill() const
    {
        return colour({Id::trackFillOn, Id::familyTrackFill}, Id::trackFillOff, 0x00ffffff);
    }
    juce::Colour trackOutline() const
    {
        return colour({Id::trackOutlineOn, Id::familyTrackOutline}, Id::trackOutlineOff, 0xff9c9c9c);
    }
    juce::Colour trackShadow() const
    {
        return colour({Id::trackShadowOn, Id::familyTrackShadow}, Id::trackShadowOff, 0xff171817);
    }

    // The caption font: the named typeface and style, the default sans-serif regular when unnamed.
    juce::Font font(float fontHeight) const
    {
        const auto name = button->getProperties()[tvr::FontNameId].toString();
        const auto style = button->getProperties()[tvr::FontTypefaceNameId].toString();
        return juce::Font(name.isNotEmpty() ? name : juce::Font::getDefaultSansSerifFontName(),
                          style.isNotEmpty() ? style : juce::String("Regular"), fontHeight);
    }

    void drawTrack(juce::Graphics& g, juce::Rectangle<float> track) const
    {
        DrawHelpers::drawRoundedRectangle(g, track, static_cast<float>(radius), 1.0f, trackFill(), trackOutline(),
                                          static_cast<float>(shadow), trackShadow());
    }

    // One colour for fill and outline, so no outline is stroked. A radius below 2 would give the knob
    // a negative corner size; it gets square corners instead.
    void drawKnob(juce::Graphics& g, juce::Rectangle<float> knob, juce::Colour knobColour) const
    {
        DrawHelpers::drawRoundedRectangle(g, knob, juce::jmax(0.0f, static_cast<float>(radius) - 2.0f), 1.0f,
                                          knobColour, knobColour, 0.0f, juce::Colour(0x00ffffff));
    }

    // Held as the weak reference that findFirstSpecifiedColour takes; it is built from the live
    // button at each paint.
    juce::WeakReference<juce::Component> button;
    bool isOn;
    float brightness;
    juce::String onText, offText;
    int radius, shadow;
    float width, height;
};

juce::Rectangle<float> insideByTwo(juce::Rectangle<float> r)
{
    // Shrinks by 2 px on every side, clamped so a rectangle under 4 px gives zero size instead of
    // a negative one.
    return {r.getX() + 2.0f, r.getY() + 2.0f, juce::jmax(r.getWidth() - 4.0f, 0.0f),
            juce::jmax(r.getHeight() - 4.0f, 0.0f)};
}

void fillText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, int justification)
{
    // Uses the font and colour the caller set on g; the text is converted to a path first.
    g.fillPath(DrawHelpers::createTextPath(text, g.getCurrentFont(), area, justification));
}
} // namespace

void paintToggleSwitch(juce::Graphics& g, juce::Button& button, bool)
{
    const SwitchLook look(button);
    const float H = look.height;
    // x0 and w0 keep the horizontal span still free for the track as captions take their slices.
    float x0 = 0.0f, w0 = look.width;

    if (look.onText.isNotEmpty() || look.offText.isNotEmpty())
    {
        g.setFont(look.font(H * 0.8f));
        g.setColour(look.caption(0xffa5d2ff));

        // A quarter of the width for each caption, rounded half to even.
        const float q = static_cast<float>(std::nearbyint(look.width * 0.25f));

        if (look.offText.isNotEmpty())
        {
            // E.g. width 100: q is 25, the off caption gets 0 to 25, leaving x0 at 25 and w0 at
            // 75.
            const juce::Rectangle<float> area(x0, 0.0f, juce::jmin(q, w0), H);
            x0 += area.getWidth();
            w0 -= area.getWidth();
            fillText(g, look.offText, area, juce::Justification::centredRight);
        }

        if (look.onText.isNotEmpty())
        {
            // The on caption takes the right end of what is left, and jmin keeps it inside that
            // span when q is larger; continuing width 100, it gets 75 to 100, leaving w0 at 50.
            const juce::Rectangle<float> area(x0 + w0 - juce::jmin(q, w0), 0.0f, juce::jmin(q, w0), H);
            w0 -= area.getWidth();
            fillText(g, look.onText, area, juce::Justification::centredLeft);
        }
    }

    // Continuing with height 20: dx 5 and dy 4 give a track at x 30, y 4, 40 by 12.
    const float dx = w0 * 0.1f, dy = H * 0.2f;
    const juce::Rectangle<float> track(x0 + dx, dy, juce::jmax(w0 - 2.0f * dx, 0.0f), juce::jmax(H - 2.0f * dy, 0.0f));
    look.drawTrack(g, track);

    const auto inner = insideByTwo(track);
    // Continuing: the inner area runs from x 32, 36 wide, so the knob is 14 px (40% rounded) and
    // starts at x 32 when off and x 54 when on.
    const float knobWidth = juce::jmin(static_cast<float>(juce::roundToInt(inner.getWidth() * 0.4f)), inner.getWidth());
    const auto knob = look.isOn ? inner.withLeft(inner.getRight() - knobWidth) : inner.withWidth(knobWidth);
    look.drawKnob(g, knob, look.colour({Id::knobOn}, Id::knobOff, 0xffffffff));
}

void paintVerticalToggleSwitch(juce::Graphics& g, juce::Button& button, bool)
{
    const SwitchLook look(button);
    const float W = look.width, H = look.height;

    // The track is 40% of the height wide, but never wider than the button.
    const juce::Rectangle<float> track(0.0f, 0.0f, juce::jmin(0.4f * H, W), H);
    look.drawTrack(g, track);

    const auto inner = insideByTwo(track);
    // 40% of the inner height, rounded to whole pixels.
    const float knobHeight = static_cast<float>(juce::roundToInt(inner.getHeight() * 0.4f));
    const auto knob = look.isOn ? inner.withHeight(knobHeight) : inner.withTop(inner.getBottom() - knobHeight);
    look.drawKnob(g, knob, look.colour({Id::verticalKnobOn}, Id::verticalKnobOff, 0xffffffff));

    // Captions need the space right of the track to exceed the height: e.g. W 60, H 20 gives a
    // track 8 wide and 52 beside, so captions start at x 13 with 47 px; W 20, H 40 leaves 4 beside
    // and no captions.
    const float beside = W - track.getWidth();
    if (H >= beside)
        return;

    const float gap = juce::jmin(5.0f, beside);
    const float x = track.getWidth() + gap;
    const float textWidth = W - x;
    g.setFont(look.font(0.5f * H));
    g.setColour(look.caption(0xffffffff));
    // The on caption fills the top 40% of the height and the off caption the bottom 40%, with a
    // 20% band between.
    if (look.onText.isNotEmpty())
        fillText(g, look.onText, {x, 0.0f, textWidth, 0.4f * H}, juce::Justification::topLeft);
    if (look.offText.isNotEmpty())
        fillText(g, look.offText, {x, 0.6f * H, textWidth, 0.4f * H}, juce::Justification::bottomLeft);
}

void paintToggleBox(juce::Graphics& g, juce::Button& button, bool)
{
    const SwitchLook look(button);
    // Only the box reacts to hover, through its own ids with no family fallback; isMouseOver()
    // ignores children.
    const auto outline = button.isMouseOver() ? look.colour({Id::boxHoverOutlineOn}, Id::boxHoverOutlineOff, 0xff9c9c9c)
                                              : look.trackOutline();

    DrawHelpers::drawRoundedRectangle(g, {0.0f, 0.0f, look.width, look.height}, static_cast<float>(look.radius), 1.0f,
                                      look.trackFill(), outline, static_cast<float>(look.shadow), look.trackShadow());

    // Drawn with drawText, not as a path like the switch captions.
    const auto& caption = look.isOn ? look.onText : look.offText;
    if (caption.isEmpty())
        return;

    g.setFont(look.font(0.5f * look.height));
    g.setColour(look.caption(0xffffffff));
    g.drawText(caption, juce::Rectangle<float>(0.0f, 0.0f, look.width, look.height), juce::Justification::centred,
               false);
}

} // namespace tavrin
