#include "plugin/editor/commands/ShowPreferencePanelCommand.h"

#include "plugin/editor/PreferencePanel.h"
#include "plugin/editor/commands/CommandName.h"
#include "plugin/editor/commands/EditorOfInvocation.h"

namespace tavrin::melvora
{

std::unique_ptr<CommandBase> ShowPreferencePanelCommand::create(StateModel& stateModel,
                                                                juce::ApplicationCommandManager& commandManager)
{
    return std::make_unique<ShowPreferencePanelCommand>(stateModel, commandManager);
}

ShowPreferencePanelCommand::ShowPreferencePanelCommand(StateModel& stateModel,
                                                       juce::ApplicationCommandManager& commandManager)
    : state(&stateModel),
      commands(&commandManager)
{
}

ShowPreferencePanelCommand::~ShowPreferencePanelCommand()
{
    // The panel writes into the state model, which may go soon after the editor that owns this.
    ModalPanelHolder::close(openPanel);
}

void ShowPreferencePanelCommand::getCommandInfo(juce::ApplicationCommandInfo& result) const
{
    describeCommand(*this, result);
}

bool ShowPreferencePanelCommand::perform(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // A panel still open is modal, so a second invocation can only come from code: it gets a fresh panel.
    ModalPanelHolder::close(openPanel);
    openPanel =
        ModalPanelHolder::open(std::make_unique<PreferencePanel>(*state, *commands), findEditorOfInvocation(info));
    return true;
}

Panel* ShowPreferencePanelCommand::getOpenPanel() const
{
    auto* holder = openPanel.get();
    return holder != nullptr ? &holder->getPanel() : nullptr;
}

} // namespace tavrin::melvora
