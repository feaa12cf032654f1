/*
 * Checks that the key-mapping saver writes the command manager's mappings as XML under
 * "KeyMapping" in the user settings once a key press is added, and that it stops writing once it
 * has been destroyed. The settings file is kept in a throwaway folder, so no real user settings
 * are touched.
 */
#include "framework/ui/KeyMappingAutoSaver.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using KeyMappingAutoSaverTest = tavrin::test::MessageThreadFixture;

TEST_F(KeyMappingAutoSaverTest, WritesTheMappingsIntoTheUserSettingsWhenTheyChange)
{
    // The temporary file is used only for its path, as the settings folder; the folder is removed
    // with deleteRecursively at the end.
    const juce::TemporaryFile folder;
    juce::ApplicationProperties properties;
    juce::PropertiesFile::Options options;
    options.applicationName = "KeyMappingAutoSaverTest";
    options.filenameSuffix = ".settings";
    options.folderName = folder.getFile().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    properties.setStorageParameters(options);

    juce::ApplicationCommandManager commands;
    juce::ApplicationCommandInfo info(1);
    info.setInfo("Play", "Starts", "Transport", 0);
    commands.registerCommand(info);

    {
        // The saver only lives inside this block, so the checks after it run with the saver
        // already destroyed.
        tavrin::KeyMappingAutoSaver saver(*commands.getKeyMappings(), properties);
        commands.getKeyMappings()->addKeyPress(1, juce::KeyPress('p'));
        // The write is awaited by pumping the message thread, so a saver that writes later rather
        // than inside addKeyPress still passes.
        ASSERT_TRUE(runUntil([&] { return properties.getUserSettings()->containsKey("KeyMapping"); }));
    }

    const auto xml = properties.getUserSettings()->getXmlValue("KeyMapping");
    ASSERT_NE(xml, nullptr);
    // The saved XML must hold a MAPPING child whose description is the one registered for command
    // 1, "Starts".
    const auto* mapping = xml->getChildByName("MAPPING");
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->getStringAttribute("description"), "Starts");

    // Gone: later changes are not written.
    properties.getUserSettings()->removeValue("KeyMapping");
    commands.getKeyMappings()->addKeyPress(1, juce::KeyPress('q'));
    // The message thread is drained so that any delayed write would already have happened before
    // the key is checked.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(properties.getUserSettings()->containsKey("KeyMapping"));
    properties.closeFiles();
    folder.getFile().deleteRecursively();
}

} // namespace
