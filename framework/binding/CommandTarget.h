#pragma once

// Keeps the command objects and serves JUCE's command-target queries from them, found by ID.
// The first command registered under an ID stays; a later one with the same ID, or a null one, is
// dropped. Passes nothing on to another target. Message thread.

#include "framework/binding/Command.h"

#include <map>
#include <memory>

namespace tavrin
{

class CommandTarget final : public juce::ApplicationCommandTarget
{
public:
    CommandTarget() = default;
    ~CommandTarget() override;

    void addCommand(std::unique_ptr<CommandBase> command);

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    // Appends the IDs in ascending order.
    void getAllCommands(juce::Array<juce::CommandID>& commandIDs) override;

    // Leaves result untouched for an ID without a command.
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;

    // False for an ID without a command.
    bool perform(const InvocationInfo& info) override;

private:
    std::map<juce::CommandID, std::unique_ptr<CommandBase>> commands;

    JUCE_DECLARE_NON_COPYABLE(CommandTarget)
};

} // namespace tavrin
