#pragma once

// Root of the widget library's look-and-feels: the embedded Roboto family (five weights), dark
// colours for labels, text editors, combo boxes and popup menus, one rounded dark background shared
// by popups, panels and dialogs, the outline plus inner shadow of buttons and text editors, the dialog
// icons, and the information background (title, footer, logos, version label).
//
// Each instance carries its own faces, icons and logo and lays the version label out once. Not
// changed after construction except by setLogo and setProductInformation, right after it.
// Message thread only.

#include "framework/ui/ImageFrameList.h"
#include "framework/ui/ProductInformation.h"
#include "framework/ui/RobotoFaces.h"
#include "framework/ui/UnityBackgroundComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tavrin
{

class Dialog;

class tvrLookAndFeel : public juce::LookAndFeel_V3, public UnityBackgroundComponent::tvrLookAndFeelMethods
{
public:
    // The library's own colour id: its panels' background.
    static constexpr int backgroundColourId = 0xfee;

    // Dialog kinds that have an icon: 0 information, 1 warning, 2 error.
    static constexpr int dialogKinds = 3;

    tvrLookAndFeel();
    ~tvrLookAndFeel() override;

    ProductInformation getProductInformation() const { return productInformation; }
    void setProductInformation(ProductInformation information) { productInformation = std::move(information); }

    // Stores the application logo, deleting the one held before.
    void setLogo(std::unique_ptr<ImageFrameList> logo);
    const ImageFrameList* getLogo() const { return appLogo.get(); }

    const juce::Font& getLightFont() const { return lightFont; }
    const juce::Font& getMediumFont() const { return mediumFont; }
    const juce::TextLayout& getVersionLayout() const { return versionLayout; }

    // The version label's two lines: version, build and platform; the module's build date.
    static juce::String getVersionText();

    // The dark panel, in two halves: fill first, then outline; round corners unless asked for square
    // ones. They read nothing of an instance, so a panel under another look-and-feel paints the same.
    static void fillPanelBackground(juce::Graphics& g, int width, int height, bool roundCorners = true);
    static void drawPanelOutline(juce::Graphics& g, int width, int height, bool roundCorners = true);
    void drawPanelBackground(juce::Graphics& g, juce::Component& component);

    // The icon of a dialog kind; a null image for any other kind.
    juce::Image getDialogIcon(int dialogKind) const;

    // Draws the kind's icon at half size and the text beside it in a dialog of the given size;
    // returns the rectangle the text occupies.
    juce::Rectangle<float> drawDialogMessage(juce::Graphics& g, int dialogWidth, int dialogHeight, int dialogKind,
                                             const juce::AttributedString& message);

    // The same for a dialog: its kind and its current size.
    juce::Image getDialogIcon(const Dialog& dialog) const;
    juce::Rectangle<float> drawDialogMessage(juce::Graphics& g, const Dialog& dialog,
                                             const juce::AttributedString& message);

    // Button and text-editor style: a 1-pixel outline, grey by state, and a shadow inside the top
    // and side edges.
    static void drawButtonOutline(juce::Graphics& g, juce::Component& component, bool isHighlighted, bool isDown);
    static void drawInnerShadow(juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    void drawUnityBackground(juce::Graphics& g, UnityBackgroundComponent& component, bool showVersion) override;

private:
    RobotoFaces faces;
    juce::Font lightFont;
    juce::Font mediumFont;
    juce::TextLayout versionLayout;
    std::unique_ptr<ImageFrameList> appLogo;
    std::unique_ptr<juce::Drawable> makerLogo;
    ProductInformation productInformation;
    std::array<juce::Image, dialogKinds> dialogIcons;

    JUCE_DECLARE_NON_COPYABLE(tvrLookAndFeel)
};

} // namespace tavrin
