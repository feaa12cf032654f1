#pragma once

// Command 90001: shows the preference panel modally over the editor it was invoked from (over the
// display when none), with the state model's current values. perform returns at once; the panel
// stays open until it is dismissed, its editor is deleted or the command is destroyed, whichever
// comes first. Neither the state model nor the command manager is owned; both must outlive the
// command. Message thread.

#include "framework/binding/Command.h"
#include "plugin/editor/commands/ModalPanelHolder.h"
#include "plugin/processor/StateModel.h"

#include <memory>

namespace tavrin::melvora
{

class ShowPreferencePanelCommand final : public Command<90001>
{
public:
    static std::unique_ptr<CommandBase> create(StateModel& stateModel, juce::ApplicationCommandManager& commandManager);

    ShowPreferencePanelCommand(StateModel& stateModel, juce::ApplicationCommandManager& commandManager);
    ~ShowPreferencePanelCommand() override;

    void getCommandInfo(juce::ApplicationCommandInfo& result) const override;
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    // The panel while it is open, else null.
    Panel* getOpenPanel() const;

private:
    StateModel* state;
    juce::ApplicationCommandManager* commands;
    juce::WeakReference<ModalPanelHolder> openPanel;

    JUCE_DECLARE_NON_COPYABLE(ShowPreferencePanelCommand)
};

} // namespace tavrin::melvora
