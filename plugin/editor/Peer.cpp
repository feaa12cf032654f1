#include "plugin/editor/Peer.h"

#include "dsp/engine/MelvoraIf.h"
#include "plugin/editor/EditorMarkups.h"
#include "plugin/editor/MelvoraProductInformation.h"
#include "plugin/editor/PeerControlNames.h"
#include "plugin/editor/commands/ShowInfoPanelCommand.h"
#include "plugin/editor/commands/ShowPreferencePanelCommand.h"
#include "plugin/processor/MelvoraPlugin.h"

namespace
{
namespace Names = tavrin::melvora::PeerControlNames;
} // namespace

Peer::Peer(MelvoraPlugin& plugin)
    : pitchMatrix(
          plugin.getMappingManager(), [&plugin] { return plugin.getChromaDisplay(); },
          plugin.getStateModel().selectedView, plugin.getStateModel()),
      microtuningEditor(plugin.getMappingManager(), plugin.getStateModel(), &plugin.getSharedSettings()),
      processor(&plugin),
      learnKeyArea(*this, plugin),
      // The warning names the engine's lowest rate, below which the processor stays silent.
      sampleRateWarningPage(MelvoraIf::lowestSampleRate),
      productInformation(tavrin::melvora::makeProductInformation())
{
    sampleRateWarningPage.setLookAndFeel(&warningPageLook);

    buildLayout();
    createControls();
    // The first value of each binding arrives here: the view gives the Peer its size.
    registerProviders();
    registerCommands();

    // Last, so that it lies over everything while shown.
    addChildComponent(sampleRateWarningPage);
}

Peer::~Peer()
{
    // Newest first: each leaves its binding, so nothing calls into the Peer from here on.
    providers.clear();

    removeChildComponent(&sampleRateWarningPage);
    sampleRateWarningPage.setLookAndFeel(nullptr);

    // A button that triggers a command listens to the command manager until the button goes, and
    // the buttons outlive the manager: they let go of it first.
    for (const auto* name : {Names::preferencesButton, Names::helpButton})
        if (auto* button = components.find<juce::Button>(name))
            button->setCommandToTrigger(nullptr, 0, false);

    // The sections refer to the controls, so they go before the factory deletes them.
    rootSection.reset();
}

void Peer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff363636));
}

void Peer::resized()
{
    if (auto* layoutRoot = components.find(Names::layoutRoot))
        layoutRoot->setBounds(0, 0, getWidth(), getHeight());
}

juce::AudioProcessor* Peer::getAudioProcessor()
{
    return processor;
}

void Peer::placeComponent(const juce::String& path, juce::Component* component)
{
    if (rootSection == nullptr)
        return;
    if (auto* found = rootSection->tryFindByPath(path))
        found->setComponentNotOwned(component);
}

void Peer::placeComponent(const juce::String& path, const juce::String& name,
                          std::unique_ptr<juce::Component> component)
{
    placeComponent(path, &components.add(name, std::move(component)));
}

void Peer::placeComponent(const juce::String& path, const juce::String& name)
{
    placeComponent(path, components.find(name));
}

tavrin::Layout::Section* Peer::section(const juce::String& path) const
{
    return rootSection != nullptr ? rootSection->findByPath(path) : nullptr;
}

void Peer::buildLayout()
{
    auto& layoutRoot = components.add(Names::layoutRoot, std::make_unique<juce::Component>());
    addAndMakeVisible(layoutRoot);
    rootSection = std::make_unique<tavrin::Layout::Section>("Root", &layoutRoot);

    auto* main = rootSection->addChildNamed("Main");
    main->setPadding(10);
    main->arrangeVertically(7);
    main->applyMarkupText(tavrin::melvora::markups::main, tavrin::melvora::markups::mainConstants);

    // The arrow buttons sit inside the root box, over its right edge: they must not widen it.
    if (auto* inputRoot = section("*/InputScale/Root"))
        inputRoot->setMergeContent(false);
}

void Peer::registerCommands()
{
    commandTarget.addCommand(
        tavrin::melvora::ShowPreferencePanelCommand::create(processor->getStateModel(), commandManager));
    commandTarget.addCommand(tavrin::melvora::ShowInfoPanelCommand::create(productInformation));
    commandManager.registerAllCommandsForTarget(&commandTarget);
    commandManager.setFirstCommandTarget(&commandTarget);

    components.find<juce::Button>(Names::preferencesButton)
        ->setCommandToTrigger(&commandManager, preferencesCommand, false);
    components.find<juce::Button>(Names::helpButton)->setCommandToTrigger(&commandManager, informationCommand, false);
}
