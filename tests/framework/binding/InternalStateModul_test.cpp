/*
 * Checks InternalStateModul, a tree of modules in which each holds a ValueTree, a persistent flag
 * and a parent. writeStateInto composes persistent properties, child trees and one child per
 * module. stateChanged travels up to the root, tagged with the name of the module where it began.
 * A persistent module leaves its tree in its parent when destroyed, and a module whose parent is
 * destroyed is detached. InternalStateMasterModul stores the written tree in ApplicationProperties
 * as base64 under its own type name, either when notified from below or from its timer.
 */
#include "framework/binding/InternalStateMasterModul.h"

#include "tests/framework/binding/MessageThreadFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using tavrin::InternalStateMasterModul;
using tavrin::InternalStateModul;

// Builds a ValueTree with int properties and appended children, without an undo manager.
juce::ValueTree tree(const char* type, std::initializer_list<std::pair<const char*, int>> properties = {},
                     std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree result{juce::Identifier(type)};
    for (const auto& [name, value] : properties)
        result.setProperty(juce::Identifier(name), value, nullptr);
    for (const auto& child : children)
        result.appendChild(child, nullptr);
    return result;
}

// A root that records the names that reach it.
struct RecordingRoot final : InternalStateModul
{
    // The root is not persistent and has no parent.
    explicit RecordingRoot(const juce::ValueTree& state) : InternalStateModul(state, false, nullptr) {}
    // The root records the names that reach it instead of passing them on.
    void stateChanged(const juce::String& name) override { names.push_back(name.toStdString()); }
    std::vector<std::string> names;
};

// Root (not persistent) > Editor (persistent) > Panel (not persistent), each with a child tree.
class InternalStateModulTest : public ::testing::Test
{
protected:
    // The members are destroyed in reverse order, panel first, so each child goes before its
    // parent.
    RecordingRoot root{tree("Root", {{"a", 1}}, {tree("Extra", {{"e", 5}})})};
    std::unique_ptr<InternalStateModul> editor =
        std::make_unique<InternalStateModul>(tree("Editor", {{"x", 2}}, {tree("Column", {{"c", 4}})}), true, &root);
    std::unique_ptr<InternalStateModul> panel =
        std::make_unique<InternalStateModul>(tree("Panel", {{"y", 3}}, {tree("Item")}), false, editor.get());
};

TEST_F(InternalStateModulTest, WritesPersistentPropertiesChildTreesAndOneChildPerModule)
{
    auto target = tree("Root");
    root.writeStateInto(target);

    // Root is not persistent: no "a". Panel is not persistent: no "y".
    const auto editorPart = tree("Editor", {{"x", 2}}, {tree("Column", {{"c", 4}}), tree("Panel", {}, {tree("Item")})});
    // Root keeps its child tree Extra. Editor keeps x and Column and gains a Panel child holding
    // only Item.
    const auto expected = tree("Root", {}, {tree("Extra", {{"e", 5}}), editorPart});
    EXPECT_TRUE(target.isEquivalentTo(expected)) << target.toXmlString();
}

TEST_F(InternalStateModulTest, ChangeTravelsUpWithTheNameWhereItBegan)
{
    // An empty name from the panel reaches the root as "Panel", the panel tree's type; Editor
    // passes "Column" on unchanged, and the root's own call records "".
    panel->stateChanged("");
    editor->stateChanged("Column");
    root.stateChanged("");

    EXPECT_EQ(root.names, (std::vector<std::string>{"Panel", "Column", ""}));
}

TEST_F(InternalStateModulTest, PersistentModuleLeavesItsStateWithItsParent)
{
    panel.reset(); // not persistent: leaves nothing
    // The editor's state has no Panel child.
    EXPECT_FALSE(editor->getState().getChildWithName("Panel").isValid());

    editor.reset();
    const auto left = root.getState().getChildWithName("Editor");
    // The persistent editor leaves its tree, with x and Column, as a child of the root's state.
    EXPECT_TRUE(left.isEquivalentTo(tree("Editor", {{"x", 2}}, {tree("Column", {{"c", 4}})})));
}

TEST_F(InternalStateModulTest, ModulesBelowADestroyedOneAreCutLoose)
{
    editor.reset();

    // The panel loses its parent when the editor is destroyed.
    EXPECT_EQ(panel->getParent(), nullptr);
    panel->stateChanged(""); // reaches nobody
    EXPECT_TRUE(root.names.empty());
    // Destroying the panel now must not touch the destroyed editor.
    panel.reset();
}

class InternalStateMasterModulTest : public tavrin::test::MessageThreadFixture
{
protected:
    InternalStateMasterModulTest()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "MelvoraStateModulTest";
        options.filenameSuffix = ".settings";
        options.folderName = folder.getFullPathName();
        // A negative delay stops the properties file from saving itself on each change, so the
        // test reads the in-memory settings.
        options.millisecondsBeforeSaving = -1;
        properties.setStorageParameters(options);
    }

    ~InternalStateMasterModulTest() override
    {
        // The settings file is closed before its folder is deleted.
        properties.closeFiles();
        folder.deleteRecursively();
    }

    // The bytes stored under the master's name.
    juce::MemoryBlock stored()
    {
        juce::MemoryBlock block;
        // The master stores its tree under the key "Settings", its own type name, as a base64
        // string.
        block.fromBase64Encoding(properties.getUserSettings()->getValue("Settings"));
        return block;
    }

    // A folder name that does not exist yet, so each run starts with no stored settings.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("state", "");
    juce::ApplicationProperties properties;
};

TEST_F(InternalStateMasterModulTest, ChangeFromBelowStoresExactlyTheWrittenTree)
{
    InternalStateMasterModul master(tree("Settings", {{"s", 1}}), true, &properties);
    InternalStateModul view(tree("View", {{"zoom", 2}}), true, &master);

    // The view's change travels up to the master, which writes the whole tree into the properties.
    view.stateChanged("");

    const auto expected = tree("Settings", {{"s", 1}}, {tree("View", {{"zoom", 2}})});
    juce::MemoryOutputStream independentlyWritten;
    // The expected tree is serialised separately, so the comparison is byte for byte and not only
    // equivalence.
    expected.writeToStream(independentlyWritten);

    const auto block = stored();
    EXPECT_EQ(block, independentlyWritten.getMemoryBlock());
    EXPECT_TRUE(juce::ValueTree::readFromData(block.getData(), block.getSize()).isEquivalentTo(expected));
}

TEST_F(InternalStateMasterModulTest, TimerSavesWithoutAnApplicationObject)
{
    // No JUCEApplication instance exists, and the master's timer must save without one.
    ASSERT_EQ(juce::JUCEApplicationBase::getInstance(), nullptr);
    InternalStateMasterModul master(tree("Settings", {{"s", 7}}), true, &properties);

    master.startTimer(1);

    // runUntil keeps processing messages until the key appears; ASSERT stops the test if it never
    // does.
    ASSERT_TRUE(runUntil([&] { return properties.getUserSettings()->containsKey("Settings"); }));
    const auto block = stored();
    const auto read = juce::ValueTree::readFromData(block.getData(), block.getSize());
    EXPECT_TRUE(read.isEquivalentTo(tree("Settings", {{"s", 7}})));
}
} // namespace
