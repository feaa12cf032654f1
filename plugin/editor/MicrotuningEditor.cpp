/*
 * Builds the microtuning view from markup. The preset box and twelve sliders are placed into
 * layout sections, and each is tied to the state model's bindings through providers the editor
 * owns. A slider move reaches microtuningChanged, which clears the preset selection. A user pick
 * in the box reaches selectedPresetChanged, which writes the preset's cents back as host changes.
 * The box's entries are rebuilt from the store whenever its list opens, and a failed store or
 * delete opens one dialog over the enclosing editor. Teardown closes that dialog, detaches the
 * listeners and providers, and then drops the layout.
 */
#include "plugin/editor/MicrotuningEditor.h"

#include "framework/binding/ComboBoxProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/SliderProvider.h"
#include "plugin/editor/ControlStyles.h"
#include "plugin/editor/EditorMarkups.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin::melvora
{

namespace
{

bool isInUse(const MappingManager::Mapping& mapping, int pitchClass)
{
    return mapping.findSource(pitchClass) >= 0;
}

juce::String sliderName(int pitchClass)
{
    return "Microtuning" + juce::String(pitchClass) + "Slider";
}

} // namespace

MicrotuningEditor::MicrotuningEditor(MappingManager& mappings, StateModel& stateModel, UserSettings* userSettings)
    : rootSection(std::make_unique<Layout::Section>("root")),
      mappingManager(mappings),
      state(stateModel),
      store(userSettings)
{
    // The root section places content without owning it. The destructor resets the sections
    // explicitly, so they go while content still exists.
    rootSection->setComponentNotOwned(&content);
    rootSection->applyMarkupText(markups::microtuningEditor, {});

    PresetComboBoxStyle::apply(presetBox, juce::BorderSize<int>(1, 5, 1, 5), 14.0f);
    presetBox.setTextWhenNothingSelected("Presets");
    auto* presets = rootSection->findByPath("*/Presets");
    presets->setComponentNotOwned(&presetBox);
    presets->setComponentInsets(juce::BorderSize<int>(3, 0, 3, 0));

    const auto mapping = mappingManager.getMapping();
    auto* sliders = rootSection->findByPath("*/Sliders");
    // Counting down adds class 11 first and class 0 last, so class 0 sits at the bottom of the
    // Sliders section. resized relies on that order.
    for (int i = 11; i >= 0; --i)
    {
        auto* slider = new juce::Slider(sliderName(i));
        MicrotuningSliderStyle::apply(*slider, isInUse(mapping, i));
        slider->setRange(-microtuningLimitCents, microtuningLimitCents, 1.0);
        // With Alt held, a double-click returns the slider to 0 cents.
        slider->setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
        sliders->addChildForComponent(slider)->setComponentInsets(juce::BorderSize<int>(1, 0, 1, 0));

        // A class with no binding keeps a slider that nothing drives.
        if (auto* binding = state.getMicrotuning(i))
        {
            binding->addProvider(new DataBinding::SliderProvider<float>(*slider), &providers, true);
            binding->addProvider(new DataBinding::GenericProvider<float>("MicrotuningEditor::microtuningChanged", this,
                                                                         &MicrotuningEditor::microtuningChanged),
                                 &providers, true);
        }
    }

    mappingManager.addListener(this);
    presetBox.addListener(static_cast<EditableComboBox::Listener*>(this));

    state.microtuningPreset.addProvider(new DataBinding::ComboBoxProvider<int>(presetBox), &providers, true);
    state.microtuningPreset.addProvider(
        new DataBinding::GenericProvider<int>("MicrotuningEditor::selectedPresetChanged", this,
                                              &MicrotuningEditor::selectedPresetChanged),
        &providers, true);

    addAndMakeVisible(content);
}

MicrotuningEditor::~MicrotuningEditor()
{
    // The providers were built on sliders placed in these sections. Clearing them before
    // rootSection is reset means no binding reaches a slider after its section is gone.
    ModalPanelHolder::close(storeFailure);
    mappingManager.removeListener(this);
    presetBox.removeListener(static_cast<EditableComboBox::Listener*>(this));
    providers.clear();
    rootSection.reset();
}

juce::Slider* MicrotuningEditor::getSlider(int pitchClass) const
{
    // Gives null for a class with no slider of that name, such as 12 or -1.
    auto* section = rootSection->tryFindByPath("*/Sliders/" + sliderName(pitchClass));
    return section != nullptr ? dynamic_cast<juce::Slider*>(section->getComponent()) : nullptr;
}

void MicrotuningEditor::resized()
{
    content.setBounds(getLocalBounds());

    // The open list reaches down over the sliders, to the bottom of the last one (class 0).
    const auto sliders = rootSection->findByPath("*/Sliders")->getChildren();
    // With twelve sliders, the last child is class 0. The popup height is its bottom minus the
    // box's top: for example, 300 - 10 = 290.
    if (!sliders.isEmpty())
        presetBox.setPopupHeight(sliders.getLast()->getBounds().getBottom() - presetBox.getY());
}

void MicrotuningEditor::mappingChanged(const MappingManager::Mapping& old, const MappingManager::Mapping& now, bool)
{
    // A change stored off the message thread is heard late, maybe after a newer map was set: the
    // colour comes from the map in force.
    const auto current = mappingManager.getMapping();

    // Only classes whose use differs between old and now are recoloured, and the colour is read
    // from the current map. A late event for old to now, arriving after a newer map is set,
    // therefore still shows the newer state.
    for (int k = 0; k < 12; ++k)
        if (isInUse(old, k) != isInUse(now, k))
            if (auto* slider = getSlider(k))
                MicrotuningSliderStyle::setEnabledColour(*slider, isInUse(current, k));
}

void MicrotuningEditor::microtuningChanged(const DataBinding::ValueChangedEvent<float>& event)
{
    // Host and internal changes, such as a preset being applied, leave the selection alone. The -1
    // set here is itself a Component change, but selectedPresetChanged stops at its index check.
    if (event.sourceType == DataBinding::ValueChangeSourceType::Component)
        state.microtuningPreset.setValue(-1, DataBinding::ValueChangeSourceType::Component);
}

void MicrotuningEditor::selectedPresetChanged(const DataBinding::ValueChangedEvent<int>& event)
{
    // Only the user's pick applies a preset: the value pushed when the editor opens, or restored
    // with a state, only names the preset the values came from.
    if (event.sourceType != DataBinding::ValueChangeSourceType::Component || event.newValue == nullptr)
        return;

    const int index = *event.newValue;
    // A value of -1 (no preset) and any index past shownPresets end here.
    if (index < 0 || index >= static_cast<int>(shownPresets.size()))
        return;

    // As a host change, so that setting the values does not clear the selection again.
    const auto& preset = shownPresets[static_cast<size_t>(index)];
    for (int i = 0; i < 12; ++i)
        if (auto* binding = state.getMicrotuning(i))
            binding->setValue(preset.cents[static_cast<size_t>(i)], DataBinding::ValueChangeSourceType::HostParameter);
}

void MicrotuningEditor::refreshPresetList()
{
    // The selection is carried by its name, not its index, because positions shift when the
    // store's user list changes between reads.
    const int selected = presetBox.getSelectedItemIndex();
    const auto selectedName = selected >= 0 ? presetBox.getItemText(selected) : juce::String();

    // Without notifications: the binding keeps its preset while the entries are rebuilt.
    presetBox.clear(juce::dontSendNotification);
    shownPresets = store.getPresets();

    juce::Array<int> builtIn;
    for (int j = 0; j < static_cast<int>(shownPresets.size()); ++j)
    {
        // Item IDs run from 1, while positions and the binding's value run from 0.
        presetBox.addItem(shownPresets[static_cast<size_t>(j)].name, j + 1);
        if (!shownPresets[static_cast<size_t>(j)].isUserPreset)
            builtIn.add(j);
    }
    // Built-in positions are protected in the box, and the store refuses to remove them as well.
    presetBox.setProtectedItems(builtIn);

    if (selectedName.isEmpty())
        return;

    // The same preset again: at its old position when it is still there, else wherever it went.
    int position = -1;
    // If the old position still holds the same name, it is kept, so among several presets of that
    // name the same one stays chosen. Otherwise the first entry with that name is taken, and -1
    // means the preset is gone.
    if (selected < presetBox.getNumItems() && presetBox.getItemText(selected) == selectedName)
        position = selected;
    else
        for (int j = 0; j < presetBox.getNumItems() && position < 0; ++j)
            if (presetBox.getItemText(j) == selectedName)
                position = j;

    if (position >= 0)
        presetBox.setSelectedItemIndex(position, juce::dontSendNotification);
    // The new value is sent as an Internal change, which selectedPresetChanged ignores, so a
    // refresh never applies a preset. At -1 the box, cleared above, shows nothing selected.
    if (state.microtuningPreset.getValue() != position)
        state.microtuningPreset.setValue(position, DataBinding::ValueChangeSourceType::Internal);
}

void MicrotuningEditor::storePreset(const juce::String& name)
{
    // A class without a binding is stored as 0 cents.
    std::array<float, 12> cents{};
    for (int i = 0; i < 12; ++i)
        if (auto* binding = state.getMicrotuning(i))
            cents[static_cast<size_t>(i)] = binding->getValue();
    tellWhenNotStored("The preset was not stored", store.addPreset(name, cents));
}

void MicrotuningEditor::deletePreset(int position)
{
    tellWhenNotStored("The preset was not deleted", store.removePreset(position));
}

Dialog* MicrotuningEditor::getStoreFailureDialog() const
{
    auto* holder = storeFailure.get();
    return holder != nullptr ? dynamic_cast<Dialog*>(&holder->getPanel()) : nullptr;
}

void MicrotuningEditor::tellWhenNotStored(const juce::String& heading, const StoreResult& result)
{
    // An unchanged result, whether refused or with nothing to change, stays silent. Only a failure
    // opens the dialog.
    if (!result.hasFailed())
        return;

    // Over the editor, as its other panels; one at a time, the latest reason.
    ModalPanelHolder::close(storeFailure);
    auto dialog = std::make_unique<Dialog>(heading, result.problem(), 2, nullptr);
    DialogStyle::apply(*dialog);
    dialog->addButton("OK", 1);
    // The dialog is parented to the enclosing plug-in editor, so it covers the whole window.
    // storeFailure refers to the holder only weakly and becomes null once the holder is gone.
    storeFailure = ModalPanelHolder::open(std::move(dialog), findParentComponentOfClass<juce::AudioProcessorEditor>());
}

} // namespace tavrin::melvora
