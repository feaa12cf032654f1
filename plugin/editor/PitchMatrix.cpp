/*
 * Shows the twelve by twelve grid of input-to-output pitch mappings, with input keys along the top
 * and output keys down the left, and edits the mapping manager's mapping when a cell is clicked.
 * Cells and keys are stored under text keys, so a mapping, highlight, output-root or microtuning
 * change repaints just the components it touches, each through postRepaint on the message loop.
 * The matrix listens to the mapping manager, runs the chroma repainter on a timer from
 * construction to destruction, and places a button that selects its own view through the
 * selected-view binding.
 */
#include "plugin/editor/PitchMatrix.h"

#include "framework/binding/ButtonProvider.h"
#include "framework/binding/GenericProvider.h"
#include "plugin/editor/ButtonStyles.h"
#include "plugin/editor/EditorMarkups.h"
#include "plugin/editor/EditorViews.h"

namespace tavrin::melvora
{

namespace
{

// The two numbers are joined with a bar: input 3 and output 7 give "3|7", and keyKey does the same
// for key kind and index.
juce::String cellKey(int input, int output)
{
    return juce::String(input) + "|" + juce::String(output);
}

juce::String keyKey(int kind, int index)
{
    return juce::String(kind) + "|" + juce::String(index);
}

} // namespace

PitchMatrix::PitchMatrix(MappingManager& mappings, ChromaSource chroma, DataBinding::Binding<int>& selectedViewBinding,
                         const StateModel& microtunings)
    : mappingManager(mappings),
      chromaRepainter(*this, std::move(chroma)),
      rootSection(std::make_unique<Layout::Section>("root")),
      selectedView(selectedViewBinding),
      stateModel(microtunings)
{
    mappingManager.addListener(this);

    rootSection->setComponentNotOwned(&content);
    configurationStack.emplace_back();
    rootSection->applyMarkupText(markups::pitchMatrix, markups::pitchMatrixConstants);

    auto* grid = rootSection->findByPath("*/Matrix");
    auto* inputKeys = rootSection->findByPath("*/Top/Keyboard");
    auto* outputKeys = rootSection->findByPath("*/Left/Keyboard");

    // Within each input column, outputs are added from 11 down to 0, so output 11 is the column's
    // first child.
    for (int i = 0; i < 12; ++i)
    {
        auto* column = grid->addChildNamed("Input" + juce::String(i));
        for (int o = 11; o >= 0; --o)
        {
            auto* cell = new CellComponent(*this, i, o);
            cells.set(cellKey(i, o), cell);
            column->addChildNamed("Output" + juce::String(o))->setComponent(cell, true);
        }

        auto* inputKeyComponent = new KeyboardCellComponent(*this, i, inputKey);
        keys.set(keyKey(inputKey, i), inputKeyComponent);
        inputKeys->addChildForComponent(inputKeyComponent);

        // The left strip runs the other way: i = 0 adds the key for output 11, matching the order
        // of the rows.
        auto* outputKeyComponent = new KeyboardCellComponent(*this, 11 - i, outputKey);
        keys.set(keyKey(outputKey, 11 - i), outputKeyComponent);
        outputKeys->addChildForComponent(outputKeyComponent);

        if (auto* microtuning = stateModel.getMicrotuning(i))
            microtuning->addProvider(new DataBinding::GenericProvider<float>("PitchMatrix::microtuningChanged", this,
                                                                             &PitchMatrix::microtuningChanged),
                                     &providers, true);
    }

    auto* button = new juce::TextButton();
    MicrotuningButtonStyle::apply(*button);
    rootSection->findByPath("*/Microtuning")->setComponent(button, true);
    // Lit in the matrix's own view; a click selects it, or goes back to the view it belongs to.
    selectedView.addProvider(
        new DataBinding::ButtonProvider<int>(*button, matrixView, viewLeftFromMatrix, {matrixView}), &providers, true);

    auto& enabled = configurationStack.back().enabled;
    enabled.topShadowColour = enabled.topShadowColour.withAlpha(static_cast<juce::uint8>(0x99));
    enabled.sideShadowColour = enabled.sideShadowColour.withAlpha(static_cast<juce::uint8>(0x33));

    chromaRepainter.startTimer(ChromaRepainter::intervalMs);
    addAndMakeVisible(content);
}

PitchMatrix::~PitchMatrix()
{
    // The listener and timer are stopped first, so neither can call back while the maps and
    // providers are emptied; the root section goes last.
    mappingManager.removeListener(this);
    chromaRepainter.stopTimer();
    cells.clear();
    keys.clear();
    providers.clear();
    rootSection.reset();
}

void PitchMatrix::resized()
{
    content.setBounds(getLocalBounds());
}

// A pair with no stored cell, such as input 12, gives null, and repaintCell then does nothing.
PitchMatrix::CellComponent* PitchMatrix::findCell(int input, int output) const
{
    return dynamic_cast<CellComponent*>(cells[cellKey(input, output)].get());
}

PitchMatrix::KeyboardCellComponent* PitchMatrix::findKey(int kind, int index) const
{
    return dynamic_cast<KeyboardCellComponent*>(keys[keyKey(kind, index)].get());
}

juce::Button* PitchMatrix::getMicrotuningButton() const
{
    auto* section = rootSection->tryFindByPath("*/Microtuning");
    return section != nullptr ? dynamic_cast<juce::Button*>(section->getComponent()) : nullptr;
}

// Alpha grows from a floor of 0.3 and is capped at 1: level 0.5 with peak 2 gives 0.5, and level 4
// with peak 2 gives 1.
float PitchMatrix::cellAlpha(float level, float peak)
{
    return std::min(1.0f, level * peak * 0.2f + 0.3f);
}

// Edits a copy of the mapping: an inactive input becomes active with the clicked target, a click
// on an active input's own target turns it off, and any other click moves the target. With input 2
// active on 5, clicking (2,5) turns it off and (2,7) moves it to 7.
void PitchMatrix::cellClicked(int input, int output)
{
    auto mapping = mappingManager.getMapping();
    const int target = mapping.getTarget(input);

    repaintCell(input, output);
    repaintCell(input, target);

    if (input >= 0 && input < 12)
    {
        if (!mapping.isActive(input))
            mapping.setActive(input, true);
        else if (output == target)
            mapping.setActive(input, false);

        if (output >= 0 && output < 12)
            mapping.setTarget(input, output);
    }

    // The manager is written only when the copy differs, so a click that changes nothing, such as
    // one outside 0 to 11, sends no update.
    if (!(mapping == mappingManager.getMapping()))
        mappingManager.setMapping(mapping);
}

void PitchMatrix::setHighlightedCell(int input, int output)
{
    const auto old = highlighted;
    const std::pair<int, int> now{input, output};
    if (now == old)
        return;

    highlighted = now;

    // A move within one column touches two cells; a move to another column repaints both columns
    // and both input keys.
    if (now.first == old.first)
    {
        repaintCell(now.first, now.second);
        repaintCell(old.first, old.second);
        return;
    }

    for (int o = 0; o < 12; ++o)
        repaintCell(now.first, o);
    for (int o = 0; o < 12; ++o)
        repaintCell(old.first, o);
    repaintKey(inputKey, now.first);
    repaintKey(inputKey, old.first);
}

void PitchMatrix::mappingChanged(const MappingManager::Mapping& old, const MappingManager::Mapping& now, bool)
{
    for (int i = 0; i < 12; ++i)
    {
        // Only inputs whose target or active state changed are repainted: their old and new cells,
        // their input key and both output keys.
        if (old.getTarget(i) == now.getTarget(i) && old.isActive(i) == now.isActive(i))
            continue;

        repaintCell(i, old.getTarget(i));
        repaintCell(i, now.getTarget(i));
        repaintKey(inputKey, i);
        repaintKey(outputKey, old.getTarget(i));
        repaintKey(outputKey, now.getTarget(i));
    }
}

void PitchMatrix::microtuningChanged(const DataBinding::ValueChangedEvent<float>& event)
{
    for (int o = 0; o < 12; ++o)
        if (stateModel.getMicrotuning(o) == event.binding)
        {
            repaintKey(outputKey, o);
            return;
        }
}

void PitchMatrix::setInputRoot(int root)
{
    // A new input root repaints the whole matrix, while a new output root repaints only the twelve
    // output keys.
    inputRoot = root;
    postRepaint(this);
}

void PitchMatrix::setOutputRoot(int root)
{
    outputRoot = root;
    for (int o = 0; o < 12; ++o)
        repaintKey(outputKey, o);
}

void PitchMatrix::repaintCell(int input, int output)
{
    if (auto* cell = findCell(input, output))
        postRepaint(cell);
}

void PitchMatrix::repaintKey(int kind, int index)
{
    if (auto* key = findKey(kind, index))
        postRepaint(key);
}

void PitchMatrix::postRepaint(juce::Component* component)
{
    // The repaint is deferred to the message loop; the weak reference skips a component destroyed
    // in the meantime, and the matrix is checked separately before onRepaint is called.
    juce::MessageManager::callAsync(
        [target = juce::WeakReference<juce::Component>(component), matrix = SafePointer<PitchMatrix>(this)]
        {
            auto* c = target.get();
            if (c == nullptr)
                return;
            c->repaint();
            if (matrix != nullptr && matrix->onRepaint)
                matrix->onRepaint(*c);
        });
}

float PitchMatrix::microtuningOf(int outputIndex) const
{
    auto* binding = stateModel.getMicrotuning(outputIndex);
    return binding != nullptr ? binding->getValue() : 0.0f;
}

} // namespace tavrin::melvora
