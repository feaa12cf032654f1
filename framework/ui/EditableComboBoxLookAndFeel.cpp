/*
 * Draws the editable combo box's own parts, the popup's thumb-only scrollbar, its flat text field
 * and the add, delete and per-row delete buttons, with all three buttons painted by one routine
 * that varies only the body rectangle, colour and symbol.
 */
#include "framework/ui/EditableComboBoxLookAndFeel.h"

namespace tavrin
{

void EditableComboBoxLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int, int width,
                                                int, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                                bool isMouseOver, bool isMouseDown)
{
    // Only the thumb of a vertical bar: no track, no buttons, nothing for a horizontal bar.
    if (!isScrollbarVertical)
        return;

    const auto thumb = scrollbar.findColour(juce::ScrollBar::thumbColourId);
    g.setColour(isMouseOver || isMouseDown ? thumb.brighter(0.4f) : thumb);
    // The thumb is inset 2 pixels on each side, and a negative width or thumb size is clamped to
    // 0, so nothing is drawn rather than an inverted rectangle.
    g.fillRect(x + 2, thumbStartPosition, juce::jmax(width - 4, 0), juce::jmax(thumbSize, 0));
}

void EditableComboBoxLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour(DrawHelpers::getStyle(configurationStack, true).fillColour);
    g.fillRect(editor.getLocalBounds());
}

// Left empty, so the name field has no outline.
void EditableComboBoxLookAndFeel::drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&)
{
}

void EditableComboBoxLookAndFeel::drawItemButton(juce::Graphics& g, juce::Button& button, ButtonKind kind)
{
    DrawHelpers::ScopedConfiguration scope(configurationStack);
    auto& style = scope.get().enabled;

    auto* row = button.getParentComponent();
    // An add or delete button counts as active while toggled on; a row's delete button counts as
    // active while the pointer is anywhere over its row.
    const bool active = kind == itemDeleteButton ? row != nullptr && row->isMouseOver(true) : button.getToggleState();
    const bool hovered = button.isMouseOver(false);
    const bool popupBelow = getPopupSide() == 1;

    // The hover brightening applies only to enabled buttons; an active button's owner colour then
    // replaces it.
    auto fill = hovered && button.isEnabled() ? style.fillColour.brighter(0.4f) : style.fillColour;
    if (active)
    {
        fill = ownerColour(kind == addButton ? addButtonColourId : deleteButtonColourId);
        if (kind == itemDeleteButton && hovered)
            fill = fill.withMultipliedSaturation(1.5f);
    }
    // An active delete symbol is white and an active add symbol stays black.
    const auto symbol = active && kind != addButton ? juce::Colours::white : juce::Colours::black;

    style.cornerSize -= 2.0f;

    const int w = button.getWidth(), h = button.getHeight();
    // When getPopupSide() returns 1, the add and delete bodies lose one more pixel of height and
    // get a rounded outer bottom corner.
    const int bodyHeight = juce::jmax(h - 2 - (popupBelow ? 1 : 0), 0);
    juce::Rectangle<int> body;
    bool roundBottomLeft = false, roundBottomRight = false;
    switch (kind)
    {
    case addButton:
        // The add body starts 3 pixels in and stops 1 short, and the delete body mirrors it; for a
        // width of 40 both are 36 wide, leaving a gap between the two buttons.
        body = {3, 0, juce::jmax(juce::jmax(w - 3, 0) - 1, 0), bodyHeight};
        roundBottomLeft = popupBelow;
        break;
    case deleteButton:
        body = {1, 0, juce::jmax(juce::jmax(w - 1, 0) - 3, 0), bodyHeight};
        roundBottomRight = popupBelow;
        break;
    case itemDeleteButton:
    {
        // Even-sized, 2 pixels in, so the symbol sits on whole pixels.
        const int a = w % 2, b = h % 2;
        body = {a + 2, b + 2, juce::jmax(w - 2 * a - 4, 0), juce::jmax(h - 2 * b - 4, 0)};
        break;
    }
    }

    juce::Path path;
    path.addRoundedRectangle(static_cast<float>(body.getX()), static_cast<float>(body.getY()),
                             static_cast<float>(body.getWidth()), static_cast<float>(body.getHeight()),
                             style.cornerSize, style.cornerSize, false, false, roundBottomLeft, roundBottomRight);
    g.setColour(fill);
    g.fillPath(path);

    const float cx = static_cast<float>(body.getX() + body.getWidth() / 2);
    const float cy = static_cast<float>(body.getY() + body.getHeight() / 2);
    // The symbol's half-length is 35% of the body's shorter side, rounded to whole pixels: a
    // 12-pixel body gives 4.2, so 4, a stroke 8 long.
    const float half = static_cast<float>(juce::roundToInt(juce::jmin(body.getWidth(), body.getHeight()) * 0.35f));
    g.setColour(symbol);
    // Only the add button gets the vertical stroke that makes a "+"; the other two buttons show
    // just the "-".
    if (kind == addButton)
        g.drawLine(cx, cy - half, cx, cy + half, 2.0f);
    g.drawLine(cx - half, cy, cx + half, cy, 2.0f);
}

} // namespace tavrin
