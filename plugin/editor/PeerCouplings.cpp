// Every control of the Peer coupled to its binding of the state model. Registration pushes each
// binding's value at once, so the order below is also the order in which the window is first set up.

#include "plugin/editor/Peer.h"

#include "framework/binding/ButtonProvider.h"
#include "framework/binding/ComboBoxProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/IncrementDecrementButtonProvider.h"
#include "framework/binding/LabelProvider.h"
#include "framework/binding/SliderProvider.h"
#include "plugin/editor/EditorViews.h"
#include "plugin/editor/PeerControlNames.h"
#include "plugin/editor/PeerKnobs.h"
#include "plugin/editor/PitchClassNameConverter.h"
#include "plugin/editor/PitchClassNames.h"
#include "plugin/editor/PitchMatrixRootProvider.h"
#include "plugin/editor/TransposeConverter.h"
#include "plugin/processor/HostParameters.h"
#include "plugin/processor/MelvoraPlugin.h"

#include <variant>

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
namespace Names = tavrin::melvora::PeerControlNames;
using KnobBinding = tavrin::DataBinding::Binding<float> tavrin::melvora::StateModel::*;
} // namespace

// Each provider goes into providers, so the Peer owns and destroys it; the lambdas dereference the
// factory's lookup, so every name used here must have been made by createControls.
void Peer::registerProviders()
{
    auto& model = processor->getStateModel();
    const auto button = [this](const juce::String& name) -> juce::Button&
    { return *components.find<juce::Button>(name); };
    const auto slider = [this](const juce::String& name) -> juce::Slider&
    { return *components.find<juce::Slider>(name); };
    const auto label = [this](const juce::String& name) -> juce::Label& { return *components.find<juce::Label>(name); };
    const auto comboBox = [this](const juce::String& name) -> juce::ComboBox&
    { return *components.find<juce::ComboBox>(name); };

    auto& view = model.selectedView;
    // The view callback is added before the view buttons, so on the first push the layout is set
    // for the stored view before any button is lit.
    view.addProvider(new GenericProvider<int>("Peer::selectedViewChanged", this, &Peer::selectedViewChanged),
                     &providers, true);
    // The loop runs by index because the index is the view's value: row i's button stands for
    // selectedView equal to i.
    for (int i = 0; i < tavrin::melvora::SelectedViews::count; ++i)
        if (const auto& row = tavrin::melvora::editorViews[i]; row.button != nullptr)
            view.addProvider(new ButtonProvider<int>(button(tavrin::melvora::viewButtonName(row)), i, i,
                                                     tavrin::melvora::viewsLightingButtonOf(i)),
                             &providers, true);

    // Each knob's host-parameter row is dereferenced, so every knob id must have one; a row whose
    // binding is not a float one gets no slider provider and its slider stays uncoupled.
    for (const auto& knob : tavrin::melvora::peerKnobs)
    {
        // The sliders' providers take float bindings only.
        const auto& row = *tavrin::melvora::findHostParameter(knob.parameterId);
        if (const auto* binding = std::get_if<KnobBinding>(&row.binding))
            (model.**binding)
                .addProvider(new SliderProvider<float>(slider(tavrin::melvora::knobSliderName(knob))), &providers,
                             true);
    }
    model.pitchCorrect.addProvider(new SliderProvider<float>(slider(Names::pitchCorrectSlider)), &providers, true);

    // Transpose has three providers on one binding: the editor label showing text through
    // TransposeConverter, and the two arrows stepping the value up or down.
    auto* transposeText = new LabelProvider<float>(label(Names::transposeEditor));
    transposeText->setValueConverter(new tavrin::melvora::TransposeConverter());
    model.transpose.addProvider(transposeText, &providers, true);
    model.transpose.addProvider(new TransposeStep(button(Names::transposeUpButton), TransposeStep::Increment),
                                &providers, true);
    model.transpose.addProvider(new TransposeStep(button(Names::transposeDownButton), TransposeStep::Decrement),
                                &providers, true);

    // The learn-key area adds its providers to the same array, and the key-detection callback
    // comes after them, so showState first runs with those controls already coupled.
    learnKeyArea.registerProviders(providers);
    model.keyDetectionState.addProvider(
        new GenericProvider<int>("Peer::keyDetectionStateChanged", this, &Peer::keyDetectionStateChanged), &providers,
        true);

    // Items must exist before the combo-box providers below push their values, since those select
    // by position.
    addScaleItems();

    auto& inputRoot = model.inputScaleRoot;
    inputRoot.addProvider(new ComboBoxProvider<int>(comboBox(Names::inputScaleRootComboBox)), &providers, true);
    inputRoot.addProvider(new RootStep(button(Names::inputScaleRootUpButton), RootStep::Increment), &providers, true);
    inputRoot.addProvider(new RootStep(button(Names::inputScaleRootDownButton), RootStep::Decrement), &providers, true);
    // The pitch matrix follows the input root too, so it repaints whenever the root moves.
    inputRoot.addProvider(new PitchMatrixRootProvider(pitchMatrix, PitchMatrixRootProvider::inputRoot), &providers,
                          true);

    // The output root is only shown: index 1 becomes "C#" through the converter.
    auto* outputRootName = new LabelProvider<int>(label(Names::outputScaleRootLabel));
    outputRootName->setValueConverter(new tavrin::melvora::PitchClassNameConverter());
    model.outputScaleRoot.addProvider(outputRootName, &providers, true);
    model.outputScaleRoot.addProvider(new PitchMatrixRootProvider(pitchMatrix, PitchMatrixRootProvider::outputRoot),
                                      &providers, true);

    model.inputScale.addProvider(new ComboBoxProvider<int>(comboBox(Names::inputScaleComboBox)), &providers, true);
    model.outputScale.addProvider(new ComboBoxProvider<int>(comboBox(Names::outputScaleComboBox)), &providers, true);

    // The warning callback is registered last, so the page covers the window only after every
    // control has its first value.
    model.sampleRateWarningState.addProvider(
        new GenericProvider<bool>("Peer::sampleRateChanged", this, &Peer::sampleRateChanged), &providers, true);
}

// Item IDs are positions + 1: the providers select by position.
void Peer::addScaleItems()
{
    // The twelve names go in with IDs 1 to 12: "C" gets 1, "B" gets 12.
    auto* roots = components.find<juce::ComboBox>(Names::inputScaleRootComboBox);
    for (int i = 0; i < static_cast<int>(tavrin::melvora::pitchClassNames.size()); ++i)
        roots->addItem(juce::String(std::string(tavrin::melvora::pitchClassNames[static_cast<size_t>(i)])), i + 1);

    // Both scale boxes are filled from the same list, so one position names the same scale on
    // either side.
    const auto& scales = processor->getScaleList();
    for (const auto* name : {Names::inputScaleComboBox, Names::outputScaleComboBox})
    {
        auto* box = components.find<juce::ComboBox>(name);
        for (int j = 0; j < scales.size(); ++j)
            box->addItem(scales.getName(j), j + 1);
    }
}
