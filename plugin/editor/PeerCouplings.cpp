// Every control of the Peer coupled to its binding of the state model. Registration pushes each
// binding's value at once, so the order below is also the order in which the window is first set up.

#include "plugin/editor/Peer.h"

#include "framework/binding/ButtonProvider.h"
#include "framework/binding/ComboBoxProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/IncrementDecrementButtonProvider.h"
#include "framework/binding/LabelProvider.h"
#include "framework/binding/SliderProvider.h"
#include "plugin/editor/PitchClassNameConverter.h"
#include "plugin/editor/PitchClassNames.h"
#include "plugin/editor/PitchMatrixRootProvider.h"
#include "plugin/editor/TransposeConverter.h"
#include "plugin/processor/MelvoraPlugin.h"
#include "plugin/processor/SelectedViews.h"

namespace
{
using tavrin::DataBinding::ButtonProvider;
using tavrin::DataBinding::ComboBoxProvider;
using tavrin::DataBinding::GenericProvider;
using tavrin::DataBinding::LabelProvider;
using tavrin::DataBinding::SliderProvider;
using tavrin::melvora::PitchMatrixRootProvider;
using TransposeStep = tavrin::DataBinding::IncrementDecrementButtonProvider<float>;
using RootStep = tavrin::DataBinding::IncrementDecrementButtonProvider<int>;
namespace SelectedViews = tavrin::melvora::SelectedViews;
} // namespace

void Peer::registerProviders()
{
    auto& model = processor->getStateModel();
    const auto button = [this](const char* name) -> juce::Button& { return *components.find<juce::Button>(name); };
    const auto slider = [this](const char* name) -> juce::Slider& { return *components.find<juce::Slider>(name); };
    const auto label = [this](const char* name) -> juce::Label& { return *components.find<juce::Label>(name); };
    const auto comboBox = [this](const char* name) -> juce::ComboBox&
    { return *components.find<juce::ComboBox>(name); };

    auto& view = model.selectedView;
    view.addProvider(new GenericProvider<int>("Peer::selectedViewChanged", this, &Peer::selectedViewChanged),
                     &providers, true);
    view.addProvider(new ButtonProvider<int>(button("SimpleViewButton"), SelectedViews::simple), &providers, true);
    view.addProvider(new ButtonProvider<int>(button("NormalViewButton"), SelectedViews::normal), &providers, true);
    // The microtuning view keeps the advanced button lit.
    view.addProvider(new ButtonProvider<int>(button("AdvancedViewButton"), SelectedViews::advanced,
                                             {SelectedViews::advanced, SelectedViews::microtuning}),
                     &providers, true);

    model.sensitivity.addProvider(new SliderProvider<float>(slider("SensitivitySlider")), &providers, true);
    model.transients.addProvider(new SliderProvider<float>(slider("TransientsSlider")), &providers, true);
    model.smoothing.addProvider(new SliderProvider<float>(slider("SmoothingSlider")), &providers, true);
    model.dryWet.addProvider(new SliderProvider<float>(slider("DryWetSlider")), &providers, true);
    model.pitchCorrect.addProvider(new SliderProvider<float>(slider("PitchCorrectSlider")), &providers, true);

    auto* transposeText = new LabelProvider<float>(label("TransposeEditor"));
    transposeText->setValueConverter(new tavrin::melvora::TransposeConverter());
    model.transpose.addProvider(transposeText, &providers, true);
    model.transpose.addProvider(new TransposeStep(button("TransposeUpButton"), TransposeStep::Increment), &providers,
                                true);
    model.transpose.addProvider(new TransposeStep(button("TransposeDownButton"), TransposeStep::Decrement), &providers,
                                true);

    learnKeyArea.registerProviders(providers);
    model.keyDetectionState.addProvider(
        new GenericProvider<int>("Peer::keyDetectionStateChanged", this, &Peer::keyDetectionStateChanged), &providers,
        true);

    addScaleItems();

    auto& inputRoot = model.inputScaleRoot;
    inputRoot.addProvider(new ComboBoxProvider<int>(comboBox("InputScaleRootComboBox")), &providers, true);
    inputRoot.addProvider(new RootStep(button("InputScaleRootUpButton"), RootStep::Increment), &providers, true);
    inputRoot.addProvider(new RootStep(button("InputScaleRootDownButton"), RootStep::Decrement), &providers, true);
    inputRoot.addProvider(new PitchMatrixRootProvider(pitchMatrix, PitchMatrixRootProvider::inputRoot), &providers,
                          true);

    auto* outputRootName = new LabelProvider<int>(label("OutputScaleRootLabel"));
    outputRootName->setValueConverter(new tavrin::melvora::PitchClassNameConverter());
    model.outputScaleRoot.addProvider(outputRootName, &providers, true);
    model.outputScaleRoot.addProvider(new PitchMatrixRootProvider(pitchMatrix, PitchMatrixRootProvider::outputRoot),
                                      &providers, true);

    model.inputScale.addProvider(new ComboBoxProvider<int>(comboBox("InputScaleComboBox")), &providers, true);
    model.outputScale.addProvider(new ComboBoxProvider<int>(comboBox("OutputScaleComboBox")), &providers, true);

    model.sampleRateWarningState.addProvider(
        new GenericProvider<bool>("Peer::sampleRateChanged", this, &Peer::sampleRateChanged), &providers, true);
}

// Item IDs are positions + 1: the providers select by position.
void Peer::addScaleItems()
{
    auto* roots = components.find<juce::ComboBox>("InputScaleRootComboBox");
    for (int i = 0; i < static_cast<int>(tavrin::melvora::pitchClassNames.size()); ++i)
        roots->addItem(juce::String(std::string(tavrin::melvora::pitchClassNames[static_cast<size_t>(i)])), i + 1);

    const auto& scales = processor->getScaleList();
    for (const auto* name : {"InputScaleComboBox", "OutputScaleComboBox"})
    {
        auto* box = components.find<juce::ComboBox>(name);
        for (int j = 0; j < scales.size(); ++j)
            box->addItem(scales.getName(j), j + 1);
    }
}
