/*
 * Keeps the commands in a map keyed by ID. Each query looks the ID up and hands the work to that
 * command object.
 */
#include "framework/binding/CommandTarget.h"

namespace tavrin
{

CommandTarget::~CommandTarget()
{
    // In ascending ID order.
    while (!commands.empty())
        commands.erase(commands.begin());
}

void CommandTarget::addCommand(std::unique_ptr<CommandBase> command)
{
    if (command == nullptr)
        return;

    const auto id = command->getCommandID();
    // try_emplace leaves an existing entry alone and does not move from the argument, so a
    // duplicate is destroyed when the parameter goes out of scope.
    commands.try_emplace(id, std::move(command));
}

void CommandTarget::getAllCommands(juce::Array<juce::CommandID>& commandIDs)
{
    for (const auto& [id, command] : commands)
        commandIDs.add(id);
}

void CommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (const auto found = commands.find(commandID); found != commands.end())
        found->second->getCommandInfo(result);
}

bool CommandTarget::perform(const InvocationInfo& info)
{
    const auto found = commands.find(info.commandID);
    // A command is performed only when one is found, and its own result is returned.
    return found != commands.end() && found->second->perform(info);
}

} // namespace tavrin
