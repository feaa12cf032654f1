#pragma once

// Command 90002: shows the information panel over the editor it was invoked from (without an owner
// when there is none), drawn with an application-logo look that carries the command's product
// information (manual path, manual and web addresses). perform returns at once; the panel deletes
// itself, and its look with it, when it is dismissed or its editor goes away. Message thread.

#include "framework/binding/Command.h"
#include "framework/ui/ProductInformation.h"

#include <memory>

namespace tavrin::melvora
{

class ShowInfoPanelCommand final : public Command<90002>
{
public:
    static std::unique_ptr<CommandBase> create(const ProductInformation& productInformation);

    explicit ShowInfoPanelCommand(ProductInformation productInformation);

    void getCommandInfo(juce::ApplicationCommandInfo& result) const override;
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info) override;

private:
    const ProductInformation information;
};

} // namespace tavrin::melvora
