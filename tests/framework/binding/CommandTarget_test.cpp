/*
 * Checks that CommandTarget keeps one Command per ID and that it lists, describes, performs and
 * deletes them by ID. Each LoggingCommand writes its performs and its destruction into a log
 * shared by the test, so a test can compare the order of events with a single vector. The tests
 * cover duplicate IDs, a null command, unknown IDs and the order of destruction. The last test
 * drives the target through a juce::ApplicationCommandManager.
 */
#include "framework/binding/CommandTarget.h"

#include "tests/framework/binding/MessageThreadFixture.h"

#include <string>
#include <vector>

namespace
{
using tavrin::Command;
using tavrin::CommandTarget;

// Writes what happens to it into a log shared by all commands of a test.
template <juce::CommandID ID>
struct LoggingCommand final : Command<ID>
{
    // Only a reference to the log is held, so the log must outlive the command; each test declares
    // the log before the target for this reason.
    LoggingCommand(std::string commandName, std::vector<std::string>& sharedLog)
        : name(std::move(commandName)),
          log(sharedLog)
    {
    }
    // Logging the deletion lets the tests see when a duplicate is discarded and in what order the
    // target destroys its commands.
    ~LoggingCommand() override { log.push_back("deleted " + name); }

    // The command's name becomes its short name, which getCommandInfo and getNameOfCommand report
    // later.
    void getCommandInfo(juce::ApplicationCommandInfo& result) const override { result.setInfo(name, "", "Panels", 0); }

    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        // The ID from the invocation is logged as well, so a test can see which ID reached which
        // command.
        log.push_back("performed " + name + " " + std::to_string(info.commandID));
        return true;
    }

    std::string name;
    std::vector<std::string>& log;
};

using ShowPreferences = LoggingCommand<90001>;
using ShowInformation = LoggingCommand<90002>;

// The array is taken by value and the target appends to it, so the result shows whether the
// earlier entries are kept.
juce::Array<juce::CommandID> allCommandsOf(CommandTarget& target, juce::Array<juce::CommandID> before = {})
{
    target.getAllCommands(before);
    return before;
}

TEST(CommandTargetTest, ListsTheCommandsInAscendingOrderAfterWhatTheArrayHeld)
{
    std::vector<std::string> log;
    CommandTarget target;
    // An empty target leaves the array as it was.
    EXPECT_EQ(allCommandsOf(target, {7}), juce::Array<juce::CommandID>({7}));

    target.addCommand(std::make_unique<ShowInformation>("information", log));
    target.addCommand(std::make_unique<ShowPreferences>("preferences", log));
    // The next expectation shows that the null command adds no ID.
    target.addCommand(nullptr);

    // The IDs were added as 90002 and then 90001, yet they are listed in ascending order.
    EXPECT_EQ(allCommandsOf(target), juce::Array<juce::CommandID>({90001, 90002}));
    EXPECT_EQ(allCommandsOf(target, {7}), juce::Array<juce::CommandID>({7, 90001, 90002}));
    // The target names no further target, so the command chain ends here.
    EXPECT_EQ(target.getNextCommandTarget(), nullptr);
}

TEST(CommandTargetTest, FirstCommandOfAnIdStaysAndTheSecondIsDeleted)
{
    std::vector<std::string> log;
    CommandTarget target;
    target.addCommand(std::make_unique<ShowPreferences>("first", log));
    // The second command has the same ID, 90001; it is deleted during the add, and the first one
    // stays registered.
    target.addCommand(std::make_unique<ShowPreferences>("second", log));
    EXPECT_EQ(log, std::vector<std::string>{"deleted second"});

    juce::ApplicationCommandTarget::InvocationInfo info(90001);
    EXPECT_TRUE(target.perform(info));
    EXPECT_EQ(log.back(), "performed first 90001");
}

TEST(CommandTargetTest, UnknownIdPerformsAndDescribesNothing)
{
    std::vector<std::string> log;
    CommandTarget target;
    target.addCommand(std::make_unique<ShowPreferences>("preferences", log));

    // An ID with no command performs nothing and returns false.
    EXPECT_FALSE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(90003)));

    juce::ApplicationCommandInfo info(90003);
    info.shortName = "untouched";
    // For an unknown ID the info is left as it was, and the test checks this by presetting the
    // short name.
    target.getCommandInfo(90003, info);
    EXPECT_EQ(info.shortName, "untouched");

    target.getCommandInfo(90001, info);
    EXPECT_EQ(info.shortName, "preferences");
    // The log is still empty: neither a perform nor a deletion happened.
    EXPECT_TRUE(log.empty());
}

TEST(CommandTargetTest, DestructionDeletesEachCommandOnceInAscendingOrder)
{
    std::vector<std::string> log;
    {
        CommandTarget target;
        target.addCommand(std::make_unique<ShowInformation>("information", log));
        target.addCommand(std::make_unique<ShowPreferences>("preferences", log));
    }
    // The target is destroyed at the end of the scope; 90001 is deleted before 90002 even though
    // it was added second.
    EXPECT_EQ(log, (std::vector<std::string>{"deleted preferences", "deleted information"}));
}

class CommandDispatchTest : public tavrin::test::MessageThreadFixture
{
};

TEST_F(CommandDispatchTest, CommandManagerReachesTheCommandThroughTheTarget)
{
    std::vector<std::string> log;
    CommandTarget target;
    target.addCommand(std::make_unique<ShowPreferences>("preferences", log));
    target.addCommand(std::make_unique<ShowInformation>("information", log));

    juce::ApplicationCommandManager manager;
    // Registration reads the target's IDs and the info for each one, so the manager can then
    // report "information" as the name of 90002.
    manager.registerAllCommandsForTarget(&target);
    manager.setFirstCommandTarget(&target);

    ASSERT_NE(manager.getCommandForID(90002), nullptr);
    EXPECT_EQ(manager.getNameOfCommand(90002), "information");
    // The second argument asks for a synchronous invocation, so the command has logged before the
    // next check.
    EXPECT_TRUE(manager.invokeDirectly(90002, false));
    // 90005 was never registered, so the call returns false and adds nothing to the log.
    EXPECT_FALSE(manager.invokeDirectly(90005, false));
    EXPECT_EQ(log, std::vector<std::string>{"performed information 90002"});

    // This clears the manager's pointer to the target before the two objects are destroyed.
    manager.setFirstCommandTarget(nullptr);
}
} // namespace
