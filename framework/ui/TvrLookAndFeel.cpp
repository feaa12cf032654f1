/*
 * The library's main look-and-feel: at construction it loads fonts, the maker logo, the version
 * text and the dialog icons, sets default colours for labels, combo boxes, popup menus and text
 * editors, and then overrides JUCE's drawing of panels, buttons, text editors, popup menus, combo
 * boxes and dialogs. Buttons and text editors share one shape: a rounded outline whose colour
 * follows press and hover, with shadow bands inside along the top and both sides.
 * drawUnityBackground composes the information background from the logo given to setLogo, the
 * maker logo, the component's title and footer layouts and, optionally, the version text.
 */
#include "framework/ui/TvrLookAndFeel.h"

#include "framework/ui/Dialog.h"
#include "framework/ui/EmbeddedPng.h"
#include "framework/ui/LogoDrawable.h"
#include "framework/ui/RunVariables.h"

#include <UiArtwork.h>

namespace tavrin
{
namespace
{
const juce::Colour versionColour(0xff9c9c9c);
const juce::Colour shadowColour(0xff171817);
const juce::Colour panelColour(0xff333333);

// Corner radius of button and text-editor outlines and their inner shadows; panels use
// panelCornerRadius only when rounding is asked for.
constexpr float buttonCornerRadius = 4.0f;
constexpr float panelCornerRadius = 6.0f;
// Depths in px of the inner shadow's top band and of each side band.
constexpr float topShadowDepth = 5.0f;
constexpr float sideShadowDepth = 3.0f;

// Lays out the version text once, 11 px in the medium face, 1000 px wide with an effectively
// unbounded height.
juce::TextLayout createVersionLayout(const juce::Font& medium)
{
    juce::AttributedString text;
    text.append(tvrLookAndFeel::getVersionText(), medium.withHeight(11.0f), versionColour);

    juce::TextLayout layout;
    layout.createLayout(text, 1000.0f, 10000000.0f);
    return layout;
}

// A band along one edge: the open outline rounded at its corners, then closed, filled with a
// gradient that fades inwards.
void fillShadowBand(juce::Graphics& g, std::initializer_list<juce::Point<float>> corners, float cornerRadius,
                    juce::ColourGradient gradient)
{
    // Returns before building paths when the clip leaves nothing to paint.
    if (g.isClipEmpty())
        return;

    juce::Path open;
    // The list must hold at least one point, since the first is dereferenced.
    auto point = corners.begin();
    open.startNewSubPath(*point);
    for (++point; point != corners.end(); ++point)
        open.lineTo(*point);

    // Rounding the open polyline rounds only its inner corners, the ones on the component's rim;
    // closing afterwards adds a straight inner edge, e.g. the top band rounds (x, y) and (x + w,
    // y) and closes along y plus the depth.
    auto band = open.createPathWithRoundedCorners(cornerRadius);
    band.closeSubPath();
    g.setGradientFill(gradient);
    g.fillPath(band);
}
} // namespace

tvrLookAndFeel::tvrLookAndFeel()
    : lightFont("Roboto", "Light", 14.0f),
      mediumFont("Roboto", "Medium", 14.0f),
      makerLogo(createLogoDrawable(juce::FillType(juce::Colours::orange), juce::FillType(juce::Colours::grey)))
{
    // Done after the initialiser list, as the layout needs mediumFont.
    versionLayout = createVersionLayout(mediumFont);

    // The index is the dialog kind that getDialogIcon and drawDialogMessage take.
    dialogIcons[0] = loadEmbeddedPng(UiArtwork::DialogInformation_png, UiArtwork::DialogInformation_pngSize);
    dialogIcons[1] = loadEmbeddedPng(UiArtwork::DialogWarning_png, UiArtwork::DialogWarning_pngSize);
    dialogIcons[2] = loadEmbeddedPng(UiArtwork::DialogError_png, UiArtwork::DialogError_pngSize);

    setColour(backgroundColourId, juce::Colour(0xff363636));
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xff363636));
    // Zero-alpha backgrounds and outlines for labels, popup menus and text editors let the boxes
    // and panels drawn by this class show through.
    setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::Label::backgroundWhenEditingColourId, juce::Colour(0x00000000));
    setColour(juce::Label::textColourId, juce::Colour(0xffa5d2ff));
    setColour(juce::Label::outlineColourId, juce::Colour(0x00ffffff));
    setColour(juce::Label::outlineWhenEditingColourId, juce::Colour(0x00ffffff));
    setColour(juce::Label::textWhenEditingColourId, juce::Colour(0xffa5d2ff));
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00ffffff));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00ffffff));

    // Fonts looked up before this existed may be cached with the system's faces.
    juce::Typeface::clearTypefaceCache();
}

tvrLookAndFeel::~tvrLookAndFeel() = default;

// The date part comes from buildDateSource, formatted day-month-year.
juce::String tvrLookAndFeel::getVersionText()
{
    // Version, build number and platform of the 64-bit module.
    return "Version: 1.3.0 (2007167) - x64\nDate: " + buildDateSource().formatted("%d-%m-%Y");
}

void tvrLookAndFeel::setLogo(std::unique_ptr<ImageFrameList> logo)
{
    // Handing in the pointer already held changes nothing; any other value, null included, deletes
    // the old logo and takes the new one.
    if (logo.get() != appLogo.get())
        appLogo = std::move(logo);
}

juce::Typeface::Ptr tvrLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // A face found in this look-and-feel's own set wins over JUCE's default lookup.
    if (auto face = faces.find(font))
        return face;

    return juce::LookAndFeel::getTypefaceForFont(font);
}

void tvrLookAndFeel::fillPanelBackground(juce::Graphics& g, int width, int height, bool roundCorners)
{
    juce::Path panel;
    panel.addRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                              roundCorners ? panelCornerRadius : 0.0f);
    // Both ends of the gradient have the same colour, so the fill is flat.
    g.setGradientFill(juce::ColourGradient::vertical(panelColour, 0.0f, panelColour, static_cast<float>(height)));
    g.fillPath(panel);
}

void tvrLookAndFeel::drawPanelOutline(juce::Graphics& g, int width, int height, bool roundCorners)
{
    juce::Path outline;
    // The half-pixel inset with the size minus one keeps the 0.5 px stroke inside the bounds;
    // sizes clamp at 0 for empty components.
    outline.addRoundedRectangle(0.5f, 0.5f, static_cast<float>(juce::jmax(0, width - 1)),
                                static_cast<float>(juce::jmax(0, height - 1)), roundCorners ? panelCornerRadius : 0.0f);
    // Darkens from top to bottom, from brightness 0.5 to 0.1 of the panel colour.
    g.setGradientFill(juce::ColourGradient::vertical(panelColour.withBrightness(0.5f), 0.0f,
                                                     panelColour.withBrightness(0.1f), static_cast<float>(height)));
    g.strokePath(outline, juce::PathStrokeType(0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void tvrLookAndFeel::drawPanelBackground(juce::Graphics& g, juce::Component& component)
{
    fillPanelBackground(g, component.getWidth(), component.getHeight());
    drawPanelOutline(g, component.getWidth(), component.getHeight());
}

juce::Image tvrLookAndFeel::getDialogIcon(int dialogKind) const
{
    // A kind outside 0 to dialogKinds - 1 yields an invalid image, which drawDialogMessage leaves
    // undrawn.
    return juce::isPositiveAndBelow(dialogKind, dialogKinds) ? dialogIcons[static_cast<size_t>(dialogKind)]
                                                             : juce::Image();
}

juce::Rectangle<float> tvrLookAndFeel::drawDialogMessage(juce::Graphics& g, int dialogWidth, int dialogHeight,
                                                         int dialogKind, const juce::AttributedString& message)
{
    // Margins of 20 px left and right, 10 px top and bottom.
    const float contentWidth = static_cast<float>(juce::jmax(0, dialogWidth - 40));
    const float contentHeight = static_cast<float>(juce::jmax(0, dialogHeight - 20));

    // The icons are drawn at half their size, rounded up to whole pixels.
    const auto icon = getDialogIcon(dialogKind);
    // E.g. a 65 by 48 icon takes 33 by 24.
    const float iconWidth = static_cast<float>((icon.getWidth() + 1) / 2);
    const float iconHeight = static_cast<float>((icon.getHeight() + 1) / 2);

    juce::TextLayout layout;
    // The text wraps in the width left after the icon and a 10 px gap.
    layout.createLayout(message, juce::jmax(0.0f, contentWidth - iconWidth - 10.0f), 10000000.0f);
    const float textHeight = layout.getHeight();
    const float offset = static_cast<float>(juce::roundToInt(std::abs(iconHeight * 0.5f - textHeight * 0.5f)));

    // The offset is half the height difference, rounded, and moves the shorter of icon and text
    // down to centre it beside the taller: e.g. icon 24 high, text 14 gives offset 5, the icon at
    // y 10 and the text at y 15, its height cut to what the content height leaves below the
    // offset.
    const bool iconIsTaller = textHeight <= iconHeight;
    const float iconTop = iconIsTaller ? 10.0f : offset + 10.0f;
    const juce::Rectangle<float> textArea =
        iconIsTaller
            ? juce::Rectangle<float>(iconWidth + 20.0f, offset + 10.0f, juce::jmax(0.0f, contentWidth - iconWidth),
                                     juce::jmin(textHeight, juce::jmax(0.0f, contentHeight - offset)))
            : juce::Rectangle<float>(iconWidth + 20.0f, 10.0f, juce::jmax(0.0f, contentWidth - iconWidth),
                                     juce::jmin(contentHeight, textHeight));

    if (icon.isValid() && !g.isClipEmpty())
        g.drawImageTransformed(icon, juce::AffineTransform::scale(0.5f).translated(20.0f, iconTop));

    layout.draw(g, textArea);
    // The area the text was drawn in.
    return textArea;
}

juce::Image tvrLookAndFeel::getDialogIcon(const Dialog& dialog) const
{
    return getDialogIcon(dialog.getKind());
}

juce::Rectangle<float> tvrLookAndFeel::drawDialogMessage(juce::Graphics& g, const Dialog& dialog,
                                                         const juce::AttributedString& message)
{
    return drawDialogMessage(g, dialog.getWidth(), dialog.getHeight(), dialog.getKind(), message);
}

void tvrLookAndFeel::drawButtonOutline(juce::Graphics& g, juce::Component& component, bool isHighlighted, bool isDown)
{
    juce::Path outline;
    outline.addRoundedRectangle(0.5f, 0.5f, static_cast<float>(juce::jmax(0, component.getWidth() - 1)),
                                static_cast<float>(juce::jmax(0, component.getHeight() - 1)), buttonCornerRadius);
    // Pressed wins over highlighted, which wins over the resting colour.
    g.setColour(isDown          ? juce::Colour(0xfff1f1f1)
                : isHighlighted ? juce::Colour(0xffa5a5a5)
                                : juce::Colour(0xff666666));
    g.strokePath(outline, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void tvrLookAndFeel::drawInnerShadow(juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    // Half-pixel inset, as for the outlines, with width and height clamped at 0.
    const float x = area.getX() + 0.5f;
    const float y = area.getY() + 0.5f;
    const float w = juce::jmax(0.0f, area.getWidth() - 1.0f);
    const float h = juce::jmax(0.0f, area.getHeight() - 1.0f);
    const auto transparent = juce::Colours::transparentBlack;

    // The top band fades from 60% shadow alpha at the top edge to transparent 5 px down.
    fillShadowBand(g, {{x, y + topShadowDepth}, {x, y}, {x + w, y}, {x + w, y + topShadowDepth}}, cornerRadius,
                   juce::ColourGradient(shadowColour.withAlpha(0.6f), x, y, transparent, x, y + topShadowDepth, false));

    const float right = x + w - sideShadowDepth;
    // The side bands run from 1 px below the top to 1 px above the bottom, fading from 20% alpha
    // at the outer edge to transparent 3 px inwards.
    const float bottom = y + 1.0f + (h - 2.0f);
    fillShadowBand(
        g, {{right, y + 1.0f}, {right, bottom}, {right + sideShadowDepth, bottom}, {right + sideShadowDepth, y + 1.0f}},
        cornerRadius,
        juce::ColourGradient(transparent, right, y, shadowColour.withAlpha(0.2f), right + sideShadowDepth, y, false));

    fillShadowBand(
        g, {{x, y + 1.0f}, {x, bottom}, {x + sideShadowDepth, bottom}, {x + sideShadowDepth, y + 1.0f}}, cornerRadius,
        juce::ColourGradient(transparent, x + sideShadowDepth, y, shadowColour.withAlpha(0.2f), x, y, false));
}

void tvrLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool isHighlighted, bool isDown)
{
    // The base colour argument is not used; the outline comes first, then the shadow inside a 1 px
    // inset.
    drawButtonOutline(g, button, isHighlighted, isDown);
    drawInnerShadow(g,
                    {1.0f, 1.0f, static_cast<float>(juce::jmax(0, button.getWidth() - 2)),
                     static_cast<float>(juce::jmax(0, button.getHeight() - 2))},
                    buttonCornerRadius);
}

void tvrLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Same shape as a button, never drawn pressed, and lit only while the pointer is over the
    // editor itself, not over a child.
    drawButtonOutline(g, editor, editor.isMouseOver(false), false);
    drawInnerShadow(g,
                    {1.0f, 1.0f, static_cast<float>(juce::jmax(0, editor.getWidth() - 2)),
                     static_cast<float>(juce::jmax(0, editor.getHeight() - 2))},
                    buttonCornerRadius);
}

void tvrLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    fillPanelBackground(g, width, height);
    drawPanelOutline(g, width, height);
}

void tvrLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool,
                                       bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                       const juce::String&, const juce::Drawable* icon, const juce::Colour*)
{
    auto r = area.reduced(4); // never below zero size

    // Ticked items share the highlighted text colour.
    g.setColour(findColour(isHighlighted || isTicked ? juce::PopupMenu::highlightedTextColourId
                                                     : juce::PopupMenu::textColourId));

    if (icon != nullptr)
    {
        // The icon gets a square as tall as the row, or narrower when the row is narrow, centred
        // and never enlarged; the text starts up to 4 px after it.
        const int iconWidth = juce::jmin(r.getWidth(), r.getHeight());
        icon->drawWithin(g, juce::Rectangle<int>(r.getX(), r.getY(), iconWidth, r.getHeight()).toFloat(),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        const int remaining = r.getWidth() - iconWidth;
        r.setLeft(r.getX() + iconWidth + juce::jmin(4, juce::jmax(0, remaining)));
    }

    // Separators draw a 1 px line instead of text.
    if (!isSeparator)
        g.drawText(text, r, juce::Justification::centredLeft, false);
    else if (r.getX() < r.getWidth())
        g.fillRect(juce::Rectangle<float>(static_cast<float>(r.getX()), static_cast<float>(r.getHeight() / 2),
                                          static_cast<float>(r.getWidth() - r.getX()), 1.0f));
}

// Draws nothing, so a combo box shows only its label over whatever lies behind it.
void tvrLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font tvrLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // 80% of the box height.
    return juce::Font(static_cast<float>(box.getHeight()) * 0.8f);
}

juce::Label* tvrLookAndFeel::createComboBoxTextBox(juce::ComboBox&)
{
    // The combo box takes the new label; a zero border lets the text start at the box's left edge.
    auto* label = new juce::Label();
    label->setBorderSize(juce::BorderSize<int>(0));
    return label;
}

void tvrLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // E.g. a box 100 by 21: height 20 and arrow room 16, so the label is 84 by 20 at y 1.
    const int height = juce::jmax(0, box.getHeight() - 1);
    const int arrowWidth = juce::jmin(box.getWidth(), static_cast<int>(height * 0.8f));
    label.setBounds(0, 1, box.getWidth() - arrowWidth, height);
    label.setFont(getComboBoxFont(box));
    // The label colour of this look-and-feel when one is set, else black.
    label.setColour(juce::Label::textColourId, isColourSpecified(juce::Label::textColourId)
                                                   ? findColour(juce::Label::textColourId)
                                                   : juce::Colours::black);
}

void tvrLookAndFeel::drawUnityBackground(juce::Graphics& g, UnityBackgroundComponent& component, bool showVersion)
{
    // Margins of 30 px left and right, 20 px top and bottom.
    const float w = static_cast<float>(juce::jmax(0, component.getWidth() - 60));
    const float h = static_cast<float>(juce::jmax(0, component.getHeight() - 40));

    if (appLogo != nullptr)
    {
        const auto logo = appLogo->getBounds().toFloat();
        // The app logo is drawn at half its bounds' size, right-aligned to the content's right
        // edge at the top margin, its width cut to the content width.
        const float logoWidth = juce::jmin(w, logo.getWidth() / 2.0f);
        const float logoHeight = juce::jmax(0.0f, logo.getHeight() / 2.0f);
        appLogo->drawFirstFrame(g, {w + 30.0f - logoWidth, 20.0f, logoWidth, logoHeight});
    }

    if (makerLogo != nullptr)
    {
        // The maker logo is fitted centred in at most 101 by 41 px, right-aligned, its bottom one
        // medium-font height above the content's bottom.
        const float mw = juce::jmin(w, 101.0f);
        const float mh = juce::jmin(h, 41.0f);
        makerLogo->drawWithin(g, {w + 30.0f - mw, h + 20.0f - mh - mediumFont.getHeight(), mw, mh},
                              juce::RectanglePlacement::centred, 1.0f);
    }

    const auto& footer = component.getFooterLayout();
    // The footer sits on the content's bottom and the title at its top, both cut to the content
    // height.
    const float footerHeight = juce::jmin(h, footer.getHeight());
    footer.draw(g, {30.0f, h + 20.0f - footerHeight, w, footerHeight});

    const auto& title = component.getTitleLayout();
    title.draw(g, {30.0f, 20.0f, w, juce::jmin(h, title.getHeight())});

    // A fixed band from y 75 to 100 across the content width.
    if (showVersion)
        versionLayout.draw(g, {30.0f, 75.0f, w, 25.0f});
}

} // namespace tavrin
