/*
 * Checks that the editor's two footer buttons send their commands through the Peer's command
 * manager, which hands them to the Peer's own command target, and that each button opens its
 * panel. A recorder listens on that manager and logs each command ID with the component that sent
 * it. The test puts the editor on the desktop, clicks preferences and then help, and pumps the
 * message loop until each panel appears. It then checks the log's order and that closing the
 * editor takes the help panel with it.
 */
#include "tests/plugin/editor/EditorFixture.h"

#include "framework/ui/InformationsPanel.h"
#include "plugin/editor/PreferencePanel.h"

#include <gtest/gtest.h>

namespace
{
using PeerTest = tavrin::test::EditorFixture;

// Hears every command the Peer's manager hands to a target, with the component that asked for it.
struct InvocationRecorder : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        // Kept in arrival order, so the test can require preferences first and help second.
        invocations.push_back({info.commandID, info.originatingComponent});
    }
    void applicationCommandListChanged() override {}

    std::vector<std::pair<juce::CommandID, juce::Component*>> invocations;
};

TEST_F(PeerTest, TheFooterButtonsOpenTheirPanelsThroughThePeersManager)
{
    editor->addToDesktop(0);
    editor->setVisible(true);

    auto& manager = peer().getCommandManager();
    // The preferences command resolves to the Peer's own target, so the commands land there.
    EXPECT_EQ(manager.getFirstCommandTarget(Peer::preferencesCommand), &peer().getCommandTarget());

    InvocationRecorder recorder;
    manager.addListener(&recorder);

    auto& preferences = controlAs<juce::Button>("PreferencesButton");
    auto& help = controlAs<juce::Button>("HelpButton");
    for (auto* button : {&preferences, &help})
    {
        // The fixed IDs are 90001 for preferences and 90002 for help.
        EXPECT_EQ(button->getCommandID(), button == &preferences ? 90001 : 90002);
        EXPECT_TRUE(button->getTooltip().isEmpty());
    }

    preferences.triggerClick();
    // JUCE's triggerClick posts its click, so the panel only appears once messages run; ASSERT
    // stops here because the next line dereferences the panel.
    ASSERT_TRUE(runUntil([] { return findOnDesktop<tavrin::melvora::PreferencePanel>() != nullptr; }));
    findOnDesktop<tavrin::melvora::PreferencePanel>()
        ->getComponents()
        .find<juce::Button>("CancelButton")
        ->triggerClick();
    EXPECT_TRUE(runUntil([] { return findOnDesktop<tavrin::melvora::PreferencePanel>() == nullptr; }));

    help.triggerClick();
    ASSERT_TRUE(runUntil([] { return findOnDesktop<tavrin::InformationsPanel>() != nullptr; }));
    // The panel is a child of the editor, which is why resetting the editor below removes it.
    EXPECT_TRUE(editor->isParentOf(findOnDesktop<tavrin::InformationsPanel>()));

    ASSERT_EQ(recorder.invocations.size(), 2u);
    EXPECT_EQ(recorder.invocations[0],
              std::make_pair(juce::CommandID{90001}, static_cast<juce::Component*>(&preferences)));
    EXPECT_EQ(recorder.invocations[1], std::make_pair(juce::CommandID{90002}, static_cast<juce::Component*>(&help)));
    // Detached here because the recorder is a local that dies before the manager.
    manager.removeListener(&recorder);

    // The editor closes with the information panel open; it takes the panel with it.
    editor.reset();
    EXPECT_EQ(findOnDesktop<tavrin::InformationsPanel>(), nullptr);
}

} // namespace
