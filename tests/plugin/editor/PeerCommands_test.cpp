#include "tests/plugin/editor/EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using PeerTest = tavrin::test::EditorFixture;

// Hears every command the Peer's manager hands to a target, with the component that asked for it.
struct InvocationRecorder : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        invocations.push_back({info.commandID, info.originatingComponent});
    }
    void applicationCommandListChanged() override {}

    std::vector<std::pair<juce::CommandID, juce::Component*>> invocations;
};

// Stands in for a panel command where the Peer has none under the ID (the first one added wins).
template <juce::CommandID ID>
struct QuietCommand : tavrin::Command<ID>
{
    void getCommandInfo(juce::ApplicationCommandInfo& info) const override { info.shortName = "quiet"; }
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo&) override { return true; }
};

TEST_F(PeerTest, TheFooterButtonsTriggerThePanelCommandsThroughThePeersManager)
{
    auto& manager = peer().getCommandManager();
    auto& target = peer().getCommandTarget();
    EXPECT_EQ(manager.getFirstCommandTarget(Peer::preferencesCommand), &target);

    target.addCommand(std::make_unique<QuietCommand<Peer::preferencesCommand>>());
    target.addCommand(std::make_unique<QuietCommand<Peer::informationCommand>>());
    manager.registerAllCommandsForTarget(&target);

    InvocationRecorder recorder;
    manager.addListener(&recorder);

    struct Case
    {
        const char* button;
        juce::CommandID command;
    };
    for (const auto& c : {Case{"PreferencesButton", 90001}, Case{"HelpButton", 90002}})
    {
        auto& button = controlAs<juce::Button>(c.button);
        EXPECT_EQ(button.getCommandID(), c.command) << c.button;
        EXPECT_TRUE(button.getTooltip().isEmpty()) << c.button;

        recorder.invocations.clear();
        button.triggerClick();
        EXPECT_TRUE(runUntil([&recorder] { return !recorder.invocations.empty(); })) << c.button;
        ASSERT_EQ(recorder.invocations.size(), 1u) << c.button;
        EXPECT_EQ(recorder.invocations[0].first, c.command);
        EXPECT_EQ(recorder.invocations[0].second, &button);
    }

    manager.removeListener(&recorder);
}

} // namespace
