/*
 * Draws a combo box and its popup menu with DrawHelpers, joining the box to the side the popup
 * opened on. getPopupSide compares the screen centres of the owner and the topmost modal menu;
 * drawComboBox uses it to connect one edge and turn the arrow, and drawPopupMenuBackground uses it
 * to leave the touching side open. Popup colours go through ownerColour, so they follow the owner
 * while it lives.
 */
#include "framework/ui/ComboBoxLookAndFeel.h"

namespace tavrin
{
namespace
{
// A label that lets every click through to its combo box.
class MouseTransparentLabel : public juce::Label
{
public:
    // False for every point, so the text never takes a click from the box.
    bool hitTest(int, int) override { return false; }
};
} // namespace

ComboBoxLookAndFeel::ComboBoxLookAndFeel(const DrawHelpers::ConfigurationStack& stack, juce::Component& ownerBox,
                                         int edges, juce::BorderSize<int> border)
    : DrawHelperLookAndFeel(stack),
      owner(&ownerBox),
      connectedEdgeFlags(edges),
      textBorder(border)
{
    // Transparent default for the popup background, found through ownerColour when the owner sets
    // none of its own or is gone.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0x00000000));
}

juce::Colour ComboBoxLookAndFeel::ownerColour(int colourId) const
{
    return owner != nullptr ? owner->findColour(colourId) : findColour(colourId);
}

int ComboBoxLookAndFeel::getPopupSide() const
{
    auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
    // Index 0 is the most recently shown modal component; only one named "menu" counts.
    auto* popup = modal != nullptr ? modal->getModalComponent(0) : nullptr;

    if (popup == nullptr || popup->getName() != "menu" || owner == nullptr)
        return 0;

    const int ownerCentre = owner->getScreenY() + owner->getHeight() / 2;
    const int popupCentre = popup->getScreenY() + popup->getHeight() / 2;
    // Example: owner at y 100, height 20 (centre 110), popup at y 120, height 200 (centre 220)
    // gives 1, below.
    return ownerCentre < popupCentre ? 1 : 2;
}

void ComboBoxLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);

    // The side that touches the box stays open and reaches one pixel past the window.
    juce::Path sides;
    // Side 0 is drawn like side 1, open at the top.
    if (getPopupSide() == 2)
    {
        sides.startNewSubPath(0.0f, h + 1.0f);
        sides.lineTo(0.0f, 0.0f);
        sides.lineTo(w, 0.0f);
        sides.lineTo(w, h + 1.0f);
    }
    else
    {
        sides.startNewSubPath(0.0f, -1.0f);
        sides.lineTo(0.0f, h);
        sides.lineTo(w, h);
        sides.lineTo(w, -1.0f);
    }

    // Only the two inner points become rounded corners; the open ends stay square.
    const auto rounded = sides.createPathWithRoundedCorners(DrawHelpers::getStyle(configurationStack, true).cornerSize);
    g.setColour(ownerColour(juce::PopupMenu::backgroundColourId));
    g.fillPath(rounded);
    DrawHelpers::drawPathInBox(configurationStack, g, rounded, false, true, true);
}

void ComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                            bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                            const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isHighlighted)
    {
        const int t = static_cast<int>(DrawHelpers::getStyle(configurationStack, true).outlineThickness);
        g.setColour(ownerColour(juce::PopupMenu::highlightedBackgroundColourId));
        // The highlight is inset by the outline thickness on each side: width 100 with thickness
        // 1.5, truncated to 1, fills from x + 1 and is 98 wide; jmax stops a negative width.
        g.fillRect(area.getX() + t, area.getY(), juce::jmax(area.getWidth() - 2 * t, 0),
                   juce::jmax(area.getHeight(), 0));
    }

    g.setColour(ownerColour(isHighlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));

    if (isTicked)
        g.setFont(g.getCurrentFont().boldened());

    g.drawText(text, area.toFloat(), juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::getIdealPopupMenuItemSize(const juce::String&, bool, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    // The popup takes its width from the combo box (the menu's minimum width).
    idealHeight = standardMenuItemHeight;
    // An item height of 24 gives an ideal width of 48.
    idealWidth = 2 * standardMenuItemHeight;
}

void ComboBoxLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW,
                                       int buttonH, juce::ComboBox& box)
{
    const bool popupShowing = box.isPopupActive();
    const int side = getPopupSide();

    int edges = connectedEdgeFlags;
    if (popupShowing)
        edges |= side == 2 ? juce::Button::ConnectedOnTop : juce::Button::ConnectedOnBottom;

    // An open popup keeps the box highlighted after the pointer leaves it.
    const bool highlighted = box.isMouseOver(true) || popupShowing;
    DrawHelpers::drawBox(configurationStack, g, box.getLocalBounds().toFloat(), false, highlighted, true, edges);

    const auto& state = DrawHelpers::getStyle(configurationStack, box.isEnabled());
    const auto arrowColour = highlighted ? state.highlightedOutlineColour : state.outlineColour;
    // The arrow area is shifted half a pixel and shrunk by one, clamped at zero.
    const juce::Rectangle<float> arrowArea(static_cast<float>(buttonX) + 0.5f, static_cast<float>(buttonY) + 0.5f,
                                           static_cast<float>(juce::jmax(buttonW - 1, 0)),
                                           static_cast<float>(juce::jmax(buttonH - 1, 0)));
    const bool pointsUp = popupShowing && side == 1;
    // The last argument is false only while the popup shows below the box.
    DrawHelpers::fillShapeScaled(g, arrowArea, arrowColour, 0.4f, 0.707f, !pointsUp);

    const float separatorX = static_cast<float>(buttonX) + 0.5f;
    // The separator runs from the top to buttonH − 1 at the arrow area's half-pixel x, with the
    // enabled style's thickness whatever the box's state.
    g.drawLine(separatorX, 0.0f, separatorX, static_cast<float>(juce::jmax(buttonH - 1, 0)),
               DrawHelpers::getStyle(configurationStack, true).outlineThickness);
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // Without a set font, a box 25 pixels high gets a 20-point font.
    return font.has_value() ? *font : juce::Font(static_cast<float>(box.getHeight()) * 0.8f);
}

juce::Label* ComboBoxLookAndFeel::createComboBoxTextBox(juce::ComboBox&)
{
    return new MouseTransparentLabel();
}

void ComboBoxLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    const int h = juce::jmax(box.getHeight() - 1, 0);
    const int arrowWidth = static_cast<int>(static_cast<float>(h) * 0.8f);
    // Example: a 120×26 box gives h 25 and arrow width 20, so the label is (0, 1, 100, 25); jmin
    // keeps the width from going negative in a box narrower than the arrow.
    label.setBounds(0, 1, box.getWidth() - juce::jmin(box.getWidth(), arrowWidth), h);
    label.setFont(getComboBoxFont(box));
    // The text colour comes from this look-and-feel, not through ownerColour.
    label.setColour(juce::Label::textColourId, findColour(juce::Label::textColourId));
    label.setBorderSize(textBorder);
}

} // namespace tavrin
