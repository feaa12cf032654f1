/*
 * Builds and shows a fresh information panel each time the command is performed. The panel gets
 * the product name and version, the invoking editor (or null without one) and a look built from
 * the product information. getCommandInfo names the command by its run-time type and leaves it
 * enabled.
 */
#include "plugin/editor/commands/ShowInfoPanelCommand.h"

#include "framework/ui/AppLogoLookAndFeel.h"
#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"
#include "framework/ui/InformationsPanel.h"
#include "plugin/editor/commands/CommandName.h"
#include "plugin/editor/commands/EditorOfInvocation.h"

namespace tavrin::melvora
{

std::unique_ptr<CommandBase> ShowInfoPanelCommand::create(const ProductInformation& productInformation)
{
    return std::make_unique<ShowInfoPanelCommand>(productInformation);
}

ShowInfoPanelCommand::ShowInfoPanelCommand(ProductInformation productInformation)
    : information(std::move(productInformation))
{
}

void ShowInfoPanelCommand::getCommandInfo(juce::ApplicationCommandInfo& result) const
{
    describeCommand(*this, result);
}

bool ShowInfoPanelCommand::perform(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    auto panel =
        std::make_unique<InformationsPanel>(information.productName, information.version, findEditorOfInvocation(info));
    setComponentOwnedLookAndFeel(*panel, std::make_unique<AppLogoLookAndFeel>(information));

    // From here on the panel owns itself.
    panel.release()->show();
    // Returns at once, before the panel is dismissed.
    return true;
}

} // namespace tavrin::melvora
