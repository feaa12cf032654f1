#pragma once

// The editor's single child, which holds the whole user interface of the effect. It builds its
// controls from the main markup, couples each to a binding of the processor's state model, switches
// between the four views and the learn-key states (the learn-key area places its own controls),
// covers itself with the sample-rate warning page while the rate is unsupported, and dispatches the
// two panel commands of the footer buttons.
//
// Size: set by the view (393 x 127, 393 x 453, or 474 x 453 for views 2 and 3); the editor follows.
// Ownership: the component factory owns every named control; sections, the pitch matrix and the
// microtuning editor only refer to them. Providers are the Peer's, so destroying it leaves none on
// any binding. The processor outlives the Peer (the host closes the editor first).
// Message thread only.

#include "framework/binding/CommandTarget.h"
#include "framework/binding/Provider.h"
#include "framework/layout/Section.h"
#include "framework/ui/BasePeer.h"
#include "framework/ui/ProductInformation.h"
#include "framework/ui/SampleRateWarningPage.h"
#include "framework/ui/TvrLookAndFeel.h"
#include "plugin/editor/ComponentFactory.h"
#include "plugin/editor/LearnKeyArea.h"
#include "plugin/editor/MicrotuningEditor.h"
#include "plugin/editor/PitchMatrix.h"

#include <memory>

class MelvoraPlugin;

class Peer : public tavrin::BasePeer
{
public:
    static constexpr int preferencesCommand = 90001;
    static constexpr int informationCommand = 90002;

    explicit Peer(MelvoraPlugin& processor);
    ~Peer() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    juce::AudioProcessor* getAudioProcessor() override;

    // Binds the component to the section at the path below the root, without ownership; a path
    // that finds nothing leaves the component where it is, unplaced.
    void placeComponent(const juce::String& path, juce::Component* component);
    // Stores the component under the name first.
    void placeComponent(const juce::String& path, const juce::String& name, std::unique_ptr<juce::Component> component);
    // The component stored under the name.
    void placeComponent(const juce::String& path, const juce::String& name);

    void selectedViewChanged(const tavrin::DataBinding::ValueChangedEvent<int>& event);
    void keyDetectionStateChanged(const tavrin::DataBinding::ValueChangedEvent<int>& event);
    void sampleRateChanged(const tavrin::DataBinding::ValueChangedEvent<bool>& event);

    tavrin::melvora::ComponentFactory& getComponents() { return components; }
    tavrin::melvora::PitchMatrix& getPitchMatrix() { return pitchMatrix; }
    tavrin::melvora::MicrotuningEditor& getMicrotuningEditor() { return microtuningEditor; }
    tavrin::Layout::Section* getRootSection() const { return rootSection.get(); }
    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }
    tavrin::CommandTarget& getCommandTarget() { return commandTarget; }
    tavrin::SampleRateWarningPage& getSampleRateWarningPage() { return sampleRateWarningPage; }
    const tavrin::ProductInformation& getProductInformation() const { return productInformation; }

private:
    void buildLayout();
    void createControls();
    void createHeaderControls();
    void createFooterValueControls();
    void createContentControls();
    void createProductInformationButtons();
    void registerProviders();
    void addScaleItems();
    void registerCommands();

    tavrin::Layout::Section* section(const juce::String& path) const; // the search that reports misses

    juce::OwnedArray<tavrin::DataBinding::ProviderBase> providers;
    tavrin::melvora::ComponentFactory components;
    tavrin::melvora::PitchMatrix pitchMatrix;
    tavrin::melvora::MicrotuningEditor microtuningEditor;
    std::unique_ptr<tavrin::Layout::Section> rootSection;
    juce::ApplicationCommandManager commandManager;
    tavrin::CommandTarget commandTarget;
    MelvoraPlugin* processor;
    tavrin::melvora::LearnKeyArea learnKeyArea;
    tavrin::tvrLookAndFeel warningPageLook; // the maker's look, which the page draws itself with
    tavrin::SampleRateWarningPage sampleRateWarningPage;
    tavrin::ProductInformation productInformation;

    JUCE_DECLARE_NON_COPYABLE(Peer)
};
