#pragma once

// A combo box and its popup as the library's box: the box joins the open popup (its edge towards the
// popup connected, the arrow pointing at the popup when it opens below), the popup hangs from it with
// its touching side open, and its rows are centred text, bold when ticked.
//
// Made for one combo box, its owner: the owner's popup colours are used while it exists, and this
// look-and-feel's own afterwards, since the owner may be deleted before the look-and-feel (which the
// owner deletes later, by a posted message). Message thread.

#include "framework/ui/DrawHelperLookAndFeel.h"

#include <optional>

namespace tavrin
{

class ComboBoxLookAndFeel : public DrawHelperLookAndFeel
{
public:
    ComboBoxLookAndFeel(const DrawHelpers::ConfigurationStack& stack, juce::Component& owner, int connectedEdgeFlags,
                        juce::BorderSize<int> textBorder);

    void setComboBoxFont(const juce::Font& newFont) { font = newFont; }

    // 0 no popup showing, 1 the popup lies below the owner, 2 above it.
    int getPopupSide() const;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

protected:
    // The owner's colour while the owner exists, else this look-and-feel's.
    juce::Colour ownerColour(int colourId) const;

private:
    juce::Component::SafePointer<juce::Component> owner;
    int connectedEdgeFlags;
    juce::BorderSize<int> textBorder;
    std::optional<juce::Font> font;
};

} // namespace tavrin
