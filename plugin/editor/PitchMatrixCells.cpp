/*
 * Draws the grid cells and the key cells of the pitch matrix and handles their mouse events. Each
 * paint takes one copy of the mapping from the mapping manager, and reads the levels from the
 * matrix's chroma repainter by relative input class. The matrix's roots are used only to name a
 * class and to pick its sharp or natural shading. Cells pass hover and press to the matrix. An
 * input key, on release, presses its class's target cell. Any output key, on release, switches the
 * selected view.
 */
#include "plugin/editor/PitchMatrix.h"

#include "framework/ui/Palette.h"
#include "plugin/editor/EditorViews.h"
#include "plugin/editor/PitchClassNames.h"

namespace tavrin::melvora
{

namespace
{

// Wraps root plus index into 0..11, negative sums included: root 3 and index -5 give -2, then 10;
// root 5 and index 9 give 2.
juce::String nameOfClass(int root, int index)
{
    return juce::String(std::string(pitchClassNames[static_cast<size_t>(((root + index) % 12 + 12) % 12)]));
}

} // namespace

// --- Cells ---------------------------------------------------------------------------------------

PitchMatrix::CellComponent::CellComponent(PitchMatrix& owner, int inputIndex, int outputIndex)
    : matrix(owner),
      input(inputIndex),
      output(outputIndex)
{
}

juce::Colour PitchMatrix::CellComponent::getFillColour() const
{
    // One copy of the mapping serves both isActive and getTarget, so the two answers come from the
    // same map.
    const auto mapping = matrix.mappingManager.getMapping();
    const bool mapped = mapping.isActive(input) && mapping.getTarget(input) == output;
    // The shading follows the absolute class: the relative index is named through the input root.
    const bool sharp = nameOfClass(matrix.inputRoot, input).contains("#");

    if (!mapped)
        return uiPalette[sharp ? 10 : 9];

    // The peak runs over all twelve levels, including those of inactive classes, so a mapped
    // cell's alpha is set relative to the loudest class overall.
    float peak = 0.0f;
    for (int i = 0; i < 12; ++i)
        peak = std::max(peak, matrix.chromaRepainter.getLevel(i));
    return uiPalette[8].withAlpha(cellAlpha(matrix.chromaRepainter.getLevel(input), peak));
}

void PitchMatrix::CellComponent::paint(juce::Graphics& g)
{
    const auto mapping = matrix.mappingManager.getMapping();
    const bool mapped = mapping.isActive(input) && mapping.getTarget(input) == output;
    const bool sharp = nameOfClass(matrix.inputRoot, input).contains("#");
    // Only the exact cell under the mouse counts as hovered, while every cell in that cell's
    // column counts as column-highlighted.
    const bool hovered = matrix.highlighted == std::make_pair(input, output);
    const bool columnHighlighted = matrix.highlighted.first == input;

    DrawHelpers::ScopedConfiguration scoped(matrix.configurationStack);
    auto& style = scoped.get().enabled;
    style.fillColour = getFillColour();
    // Input and output indices are both relative to their roots, so the input == output diagonal
    // gets an outline of its own, apart from the sharp and natural ones.
    style.outlineColour = uiPalette[output == input ? 14 : sharp ? 16 : 15];
    style.highlightedOutlineColour = uiPalette[hovered ? 12 : 13];
    style.onOutlineColour = uiPalette[11];

    // The top and right strips stay empty, so cell boxes line up with the keys across the gaps.
    auto box = getLocalBounds();
    // The min keeps the strip from exceeding a cell smaller than the inset.
    box.removeFromTop(std::min(inset, box.getHeight()));
    box.removeFromRight(std::min(inset, box.getWidth()));
    DrawHelpers::drawBox(matrix.configurationStack, g, box.toFloat(), mapped, columnHighlighted, true, 0);
}

void PitchMatrix::CellComponent::mouseEnter(const juce::MouseEvent&)
{
    matrix.setHighlightedCell(input, output);
}

void PitchMatrix::CellComponent::mouseExit(const juce::MouseEvent&)
{
    matrix.setHighlightedCell(-1, -1);
}

void PitchMatrix::CellComponent::mouseDown(const juce::MouseEvent&)
{
    // Cells act on press, while keys act on release.
    matrix.cellClicked(input, output);
}

// --- Keys ----------------------------------------------------------------------------------------

PitchMatrix::KeyboardCellComponent::KeyboardCellComponent(PitchMatrix& owner, int keyIndex, int keyKind)
    : matrix(owner),
      index(keyIndex),
      kind(keyKind)
{
}

juce::String PitchMatrix::KeyboardCellComponent::getPitchName() const
{
    return nameOfClass(kind == inputKey ? matrix.inputRoot : matrix.outputRoot, index);
}

void PitchMatrix::KeyboardCellComponent::paint(juce::Graphics& g)
{
    const auto mapping = matrix.mappingManager.getMapping();
    const auto name = getPitchName();
    const bool sharp = name.contains("#");
    // Output keys never show hover. An input key is hovered when the mouse is over it or over any
    // cell of its column.
    const bool hovered = kind == inputKey && (isMouseOver(false) || matrix.highlighted.first == index);
    // An output key counts as active when any class targets it (findSource >= 0), whether or not
    // that class is on.
    const bool active = kind == inputKey ? mapping.isActive(index) : mapping.findSource(index) >= 0;

    DrawHelpers::ScopedConfiguration scoped(matrix.configurationStack);
    auto& style = scoped.get().enabled;
    // The corner is one unit smaller than the configured size, and only inside this scoped
    // configuration.
    style.cornerSize -= 1.0f;

    // Only the outer corners of the keyboard are round: the first input key's top-left and the
    // first output key's bottom-right.
    const bool roundTopLeft = kind == inputKey && index == 0;
    const bool roundBottomRight = kind == outputKey && index == 0;
    const auto outline = [&](juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), style.cornerSize, style.cornerSize,
                              roundTopLeft, false, false, roundBottomRight);
        return p;
    };

    const int w = getWidth();
    const int h = getHeight();
    g.setColour(uiPalette[hovered ? 17 : sharp ? 19 : 18]);
    g.fillPath(outline(getLocalBounds().toFloat()));

    // The font scales with the key's depth: height for input keys, width for output keys, but
    // never below 14. For example, a height of 31 gives 12.4, so 14 is used.
    const float fontHeight = std::max((kind == inputKey ? static_cast<float>(h) : static_cast<float>(w)) / 2.5f, 14.0f);
    g.setFont(fontHeight);
    g.setColour(uiPalette[sharp && !hovered ? 23 : 22]);
    g.drawText(name, getLocalBounds(), juce::Justification::centred, true);

    // An inactive key shows only its name, with no strip.
    if (!active)
        return;

    // The strip is one seventh of the key along its outer edge. For an output key 31 wide, that is
    // 31 / 7 = 4 pixels starting at x 27.
    const auto strip =
        kind == inputKey ? juce::Rectangle<int>(0, 0, w, h / 7) : juce::Rectangle<int>(w - w / 7, 0, w / 7, h);
    const auto stripColour = uiPalette[hovered ? 21 : 20];
    // Only output keys read a microtuning, so an input key's strip is always a solid colour.
    const float cents = kind == outputKey ? microtuningOfKey() : 0.0f;

    if (cents == 0.0f)
    {
        g.setColour(stripColour);
    }
    else
    {
        // Bright at the top for a raised class, at the bottom for a lowered one.
        const auto dim = uiPalette[19].interpolatedWith(uiPalette[18], 0.2f);
        // The gradient is vertical (x is 0 at both ends) and spans the whole key height, running
        // from the strip colour at "from" to the dim colour at the opposite end.
        const float from = cents > 0.0f ? 0.0f : static_cast<float>(h);
        g.setGradientFill(
            juce::ColourGradient(stripColour, 0.0f, from, dim, 0.0f, static_cast<float>(h) - from, false));
    }
    // The strip uses the same corner flags as the key, so it follows the key's round outer corner.
    g.fillPath(outline(strip.toFloat()));
}

float PitchMatrix::KeyboardCellComponent::microtuningOfKey() const
{
    return matrix.microtuningOf(index);
}

void PitchMatrix::KeyboardCellComponent::mouseUp(const juce::MouseEvent&)
{
    if (kind == inputKey)
    {
        // Per cellClicked, pressing the target cell turns an active class off and an inactive one
        // on, keeping the target either way. The input key therefore toggles its class.
        matrix.cellClicked(index, matrix.mappingManager.getMapping().getTarget(index));
        return;
    }

    const int view = matrix.selectedView.getValue();
    // From the matrix view this goes to the view left of it; from any other view it returns to the
    // matrix view.
    matrix.selectedView.setValue(view == matrixView ? viewLeftFromMatrix : matrixView,
                                 DataBinding::ValueChangeSourceType::Component);
}

} // namespace tavrin::melvora
