#pragma once

// The microtuning view: a preset box over twelve sliders (class 11 at the top), each setting one
// output class's cents (-50 .. 50). A slider's track is lit while its class is in use, that is while
// some active input class is mapped to it. Moving a slider clears the selected preset; picking a
// preset in the box sets the twelve values. A preset is applied only when the user picks it: not
// when the editor opens with a preset selected, nor when the list is refreshed, so values that were
// set otherwise (by the host, or by a loaded state) are never overwritten behind the user's back.
// The box's entries are read from the preset store each time its list opens. A preset that cannot be
// stored or deleted is said in a dialog over the editor, with the reason; it closes with the editor.
// Message thread only.

#include "framework/binding/Provider.h"
#include "framework/layout/Section.h"
#include "framework/ui/Dialog.h"
#include "framework/ui/EditableComboBox.h"
#include "plugin/editor/MicrotuningPresetStore.h"
#include "plugin/editor/commands/ModalPanelHolder.h"
#include "plugin/processor/MappingManager.h"
#include "plugin/processor/StateModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::melvora
{

class MicrotuningEditor : public juce::Component, public MappingManager::Listener, public EditableComboBox::Listener
{
public:
    // Without settings only the built-in presets are offered and nothing can be stored.
    MicrotuningEditor(MappingManager& mappings, StateModel& stateModel, UserSettings* userSettings);
    ~MicrotuningEditor() override;

    void resized() override;

    void mappingChanged(const MappingManager::Mapping& old, const MappingManager::Mapping& now,
                        bool fromAudioThread) override;
    void microtuningChanged(const DataBinding::ValueChangedEvent<float>& event);
    void selectedPresetChanged(const DataBinding::ValueChangedEvent<int>& event);

    void popupAboutToShow(EditableComboBox&) override { refreshPresetList(); }
    void itemAdded(EditableComboBox&, const juce::String& name) override { storePreset(name); }
    void itemDeleted(EditableComboBox&, int position) override { deletePreset(position); }

    // Rebuilds the entries from the store and keeps the selected preset selected, by its name.
    void refreshPresetList();
    void storePreset(const juce::String& name);
    void deletePreset(int position);

    EditableComboBox& getPresetBox() { return presetBox; }
    juce::Slider* getSlider(int pitchClass) const;
    // The dialog saying why the last change was not stored, while it is open; null otherwise.
    Dialog* getStoreFailureDialog() const;

private:
    void tellWhenNotStored(const juce::String& heading, const StoreResult& result);

    std::unique_ptr<Layout::Section> rootSection;
    juce::Component content;
    EditableComboBox presetBox;
    juce::OwnedArray<DataBinding::ProviderBase> providers;
    MappingManager& mappingManager;
    StateModel& state;
    MicrotuningPresetStore store;
    std::vector<MicrotuningPreset> shownPresets; // the entries of the box, in order
    juce::WeakReference<ModalPanelHolder> storeFailure;

    JUCE_DECLARE_NON_COPYABLE(MicrotuningEditor)
};

} // namespace tavrin::melvora
