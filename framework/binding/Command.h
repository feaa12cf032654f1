#pragma once

// A command of the framework's application-command mechanism as an object of its own: it knows its
// ID, describes itself and carries itself out. A concrete command derives from Command<ID>.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

struct CommandBase
{
    virtual ~CommandBase() = default;

    // Constant for the command's life.
    virtual juce::CommandID getCommandID() const = 0;
    virtual void getCommandInfo(juce::ApplicationCommandInfo& result) const = 0;

    // True when the command was carried out.
    virtual bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info) = 0;
};

template <juce::CommandID ID>
struct Command : CommandBase
{
    juce::CommandID getCommandID() const override { return ID; }
};

} // namespace tavrin
