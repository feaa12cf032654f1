/*
 * Draws three kinds of custom button: a pair of joined up/down arrow buttons, a row of joined view
 * selector buttons and a toggling microtuning button. Each kind has one SharedLookAndFeel at
 * namespace scope, built from defaultDrawConfiguration() by a factory lambda and attached through
 * applyTo in that kind's apply function. The apply functions also set the connected edges, which
 * the drawing code reads back to decide which corners get rounded and, for the view selector,
 * which icon is drawn.
 */
#include "plugin/editor/ButtonStyles.h"

#include "plugin/editor/DefaultDrawConfiguration.h"
#include "plugin/editor/SharedLookAndFeel.h"

#include "framework/ui/EmbeddedPng.h"

#include <EditorArtwork.h>

namespace tavrin::melvora
{

namespace
{

// The lambda builds the look from the default draw configuration, and apply attaches the shared
// look to each up/down button.
SharedLookAndFeel<UpDownButtonsStyle::CustomLookAndFeel>
    upDownLook("melvoraUpDownLook",
               [] { return std::make_unique<UpDownButtonsStyle::CustomLookAndFeel>(defaultDrawConfiguration()); });

SharedLookAndFeel<ViewSelectorStyle::ViewSelectorLookAndFeel> viewSelectorLook(
    "melvoraViewSelectorLook",
    [] { return std::make_unique<ViewSelectorStyle::ViewSelectorLookAndFeel>(defaultDrawConfiguration()); });

SharedLookAndFeel<MicrotuningButtonStyle::MicrotuningButtonLookAndFeel> microtuningButtonLook(
    "melvoraMicrotuningButtonLook",
    [] { return std::make_unique<MicrotuningButtonStyle::MicrotuningButtonLookAndFeel>(defaultDrawConfiguration()); });

bool isConnectedOn(const juce::Button& button, int edge)
{
    return (button.getConnectedEdgeFlags() & edge) != 0;
}

} // namespace

UpDownButtonsStyle::CustomLookAndFeel::CustomLookAndFeel(const DrawHelpers::ConfigurationStack& stack)
    : DrawHelperLookAndFeel(stack)
{
    // Example: a corner size of 4 on the stack's last configuration becomes 2.5 for every button
    // drawn with this look.
    configurationStack.back().enabled.cornerSize -= 1.5f;
}

void UpDownButtonsStyle::CustomLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                                 const juce::Colour&, bool isHighlighted, bool)
{
    const auto area = button.getLocalBounds().toFloat();
    const auto& style = DrawHelpers::getConfiguration(configurationStack).enabled;
    const bool left = isConnectedOn(button, juce::Button::ConnectedOnLeft);
    const bool right = isConnectedOn(button, juce::Button::ConnectedOnRight);
    const bool top = isConnectedOn(button, juce::Button::ConnectedOnTop);
    const bool bottom = isConnectedOn(button, juce::Button::ConnectedOnBottom);

    juce::Path box;
    // A corner is rounded only when neither side meeting at it is connected. The up button (joined
    // right and bottom) rounds just its top-left corner, and the down button (joined right and
    // top) just its bottom-left.
    box.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), style.cornerSize,
                            style.cornerSize, !(left || top), !(right || top), !(left || bottom), !(right || bottom));
    g.setColour(
        button.findColour(isHighlighted ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillPath(box);

    // The arrow takes the box's outline colour for the state, so it lights up with the pointer.
    const auto arrow = DrawHelpers::getOutlineColour(configurationStack, false, isHighlighted, true);
    // top is the flag that tells the two arrows apart: it is set for the down button, which is
    // joined on top, and clear for the up button.
    DrawHelpers::fillShapeScaled(g, area, arrow, 0.6f, 1.0f, top);
}

void UpDownButtonsStyle::apply(juce::Button& up, juce::Button& down)
{
    const juce::Colour base(0xff737373);

    // drawButtonBackground reads these flags back for both the corners and the arrow, so changing
    // them changes the drawing as well as the joins.
    up.setConnectedEdges(juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom);
    down.setConnectedEdges(juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);

    for (auto* button : {&up, &down})
    {
        upDownLook.applyTo(*button);
        // The resting colour is the base darkened by 0.4, and the base itself is the colour
        // drawButtonBackground picks while the pointer is over the button.
        button->setColour(juce::TextButton::buttonColourId, base.darker(0.4f));
        button->setColour(juce::TextButton::buttonOnColourId, base);
    }
}

juce::Array<juce::Rectangle<float>>
ViewSelectorStyle::ViewSelectorLookAndFeel::iconRectangles(float width, float height, int connectedEdgeFlags)
{
    // Both insets are fractions of the width, so the three icons line up in a row of equal buttons.
    const float x0 = 0.18f * width;
    // Example: width 50 and height 40 give x0 9, y0 10, iw 32 and ih 20. The first button gets a
    // strip at 12.2,10 of 25.6 by 4; a middle one gets a panel at 12.2,10 of 25.6 by 20; the last
    // gets a panel at 9,10 of 22.4 by 20 plus a column at x 36.84, 4.16 wide.
    const float y0 = 0.2f * width;
    const float iw = std::max(0.0f, 0.64f * width);
    // Clamped at 0, so a button shorter than 0.4 of its width, such as 50 by 15, gets a
    // zero-height icon instead of a negative one.
    const float ih = std::max(0.0f, height - 0.4f * width);
    const bool left = (connectedEdgeFlags & juce::Button::ConnectedOnLeft) != 0;
    const bool right = (connectedEdgeFlags & juce::Button::ConnectedOnRight) != 0;

    using R = juce::Rectangle<float>;
    // The left edge is tested first, so a lone button with no joins draws the strip, and the last
    // button is recognised only by being joined on the left but not on the right.
    if (!left)
        return {R(x0 + 0.1f * iw, y0, 0.8f * iw, 0.2f * ih)};
    if (!right)
        return {R(x0, y0, 0.7f * iw, ih), R(x0 + 0.87f * iw, y0, 0.13f * iw, ih)};
    return {R(x0 + 0.1f * iw, y0, 0.8f * iw, ih)};
}

void ViewSelectorStyle::ViewSelectorLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                                      const juce::Colour&, bool isHighlighted, bool)
{
    const bool isOn = button.getToggleState();
    DrawHelpers::drawBox(configurationStack, g, button.getLocalBounds().toFloat(), isOn, isHighlighted, true,
                         button.getConnectedEdgeFlags());

    juce::Path icon;
    for (const auto& r : iconRectangles(static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()),
                                        button.getConnectedEdgeFlags()))
        icon.addRectangle(r.toNearestInt());

    g.setColour(DrawHelpers::getOutlineColour(configurationStack, isOn, isHighlighted, true));
    g.fillPath(icon);
}

void ViewSelectorStyle::apply(const juce::Array<juce::Button*>& row)
{
    for (int i = 0; i < row.size(); ++i)
    {
        // Example: a row of three gets ConnectedOnRight, then ConnectedOnLeft | ConnectedOnRight,
        // then ConnectedOnLeft; a row of one gets no flags and so draws the strip icon.
        row[i]->setConnectedEdges((i > 0 ? juce::Button::ConnectedOnLeft : 0) |
                                  (i < row.size() - 1 ? juce::Button::ConnectedOnRight : 0));
        viewSelectorLook.applyTo(*row[i]);
    }
}

MicrotuningButtonStyle::MicrotuningButtonLookAndFeel::MicrotuningButtonLookAndFeel(
    const DrawHelpers::ConfigurationStack& stack)
    : DrawHelperLookAndFeel(stack),
      icon(loadEmbeddedPng(EditorArtwork::MicrotuningIcon_png, EditorArtwork::MicrotuningIcon_pngSize))
{
    configurationStack.back().enabled.cornerSize -= 1.5f;
}

void MicrotuningButtonStyle::MicrotuningButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                                                const juce::Colour&, bool isHighlighted,
                                                                                bool)
{
    const bool isOn = button.getToggleState();
    DrawHelpers::ScopedConfiguration scoped(configurationStack);
    auto& style = scoped.get().enabled;
    if (isOn)
        style.fillColour = style.fillColour.brighter(0.2f);

    // Off, it sits apart at the corner of the matrix; on, it joins the microtuning column below.
    const int edges = isOn ? juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                           : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom;
    DrawHelpers::drawBox(configurationStack, g, button.getLocalBounds().toFloat(), isOn, isHighlighted, true, edges);

    // Clear of the top shadow: a quarter of its width, whole pixels.
    const int top = static_cast<int>(style.shadowWidth * 0.25f);
    g.setColour(DrawHelpers::getOutlineColour(configurationStack, isOn, isHighlighted, true));
    DrawHelpers::drawImageCentred(g, icon, {0, top, button.getWidth(), std::max(0, button.getHeight() - top)});
}

void MicrotuningButtonStyle::apply(juce::Button& button)
{
    microtuningButtonLook.applyTo(button);
    // Because clicking toggles the state, getToggleState in drawButtonBackground follows each
    // click and switches the brighter look that is joined below on and off.
    button.setClickingTogglesState(true);
}

} // namespace tavrin::melvora
