#include "plugin/settings/SettingsFile.h"

#include "tests/plugin/settings/TemporarySettingsHome.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using tavrin::melvora::makeSettingsFileOptions;
using tavrin::melvora::settingsFilePath;
using tavrin::test::TemporarySettingsHome;

TEST(SettingsFileOptions, CurrentAndOlderOptionsDifferOnlyInTheirFolder)
{
    const TemporarySettingsHome settingsHome;

    for (const bool current : {true, false})
    {
        SCOPED_TRACE(current ? "current" : "older");
        const auto options = makeSettingsFileOptions(current);

        EXPECT_EQ(options.applicationName, "Melvora");
        EXPECT_EQ(options.filenameSuffix, "settings");
        EXPECT_EQ(options.osxLibrarySubFolder, "Application Support");
        EXPECT_FALSE(options.commonToAllUsers);
        EXPECT_TRUE(options.ignoreCaseOfKeyNames);
        EXPECT_FALSE(options.doNotSave);
        EXPECT_EQ(options.millisecondsBeforeSaving, 0);
        EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsCompressedBinary);
        EXPECT_EQ(options.processLock, nullptr);
    }

    EXPECT_EQ(makeSettingsFileOptions(true).getDefaultFile(), settingsHome.currentSettingsFile());
    EXPECT_EQ(makeSettingsFileOptions(false).getDefaultFile(), settingsHome.olderSettingsFile());
    EXPECT_EQ(settingsFilePath(true), settingsHome.currentSettingsFile());
    EXPECT_EQ(settingsFilePath(false), settingsHome.olderSettingsFile());
}

TEST(SettingsFileOptions, WithoutAnAbsoluteConfigurationFolderTheFileLivesUnderHomeDotConfig)
{
    const TemporarySettingsHome settingsHome;
    const auto expected = settingsHome.home().getChildFile(".config/Tavrin/Melvora/Melvora.settings");

    // Also an absolute folder whose name is not UTF-8 text: a cut sequence before a long tail.
    const auto notText = settingsHome.home().getFullPathName().toStdString() + "/\xE0\x80" + std::string(120, 'x');

    for (const char* configured :
         {static_cast<const char*>(nullptr), "", "relative/folder", "~/config", notText.c_str()})
    {
        SCOPED_TRACE(configured == nullptr ? "unset" : configured);

        if (configured == nullptr)
            TemporarySettingsHome::unsetVariable("XDG_CONFIG_HOME");
        else
            TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", configured);

        EXPECT_EQ(makeSettingsFileOptions(true).getDefaultFile(), expected);
        EXPECT_EQ(settingsFilePath(true), expected);
    }
}

// HOME as bytes that are not text names a folder no juce::File can: there is then no settings file,
// rather than one in a folder the user did not name. A configuration folder that is text still holds it.
TEST(SettingsFileOptions, AHomeThatIsNotTextLeavesNoSettingsFileUnlessTheConfigurationFolderIsText)
{
    const TemporarySettingsHome settingsHome;
    TemporarySettingsHome::setVariable("HOME", settingsHome.home().getFullPathName().toStdString() + "/\xE0" +
                                                   std::string(120, 'x'));

    TemporarySettingsHome::unsetVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsFilePath(true), std::nullopt);
    EXPECT_EQ(settingsFilePath(false), std::nullopt);

    TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", settingsHome.config().getFullPathName().toStdString());
    EXPECT_EQ(settingsFilePath(true), settingsHome.currentSettingsFile());
}

TEST(SettingsFileMigration, MovesOnlyWhenTheOlderFileExistsAndTheCurrentOneDoesNot)
{
    const struct
    {
        const char* name;
        bool olderPresent;
        bool currentPresent;
        const char* expectedCurrent; // content afterwards, null when absent
        bool olderRemains;
    } cases[] = {
        {"older only", true, false, "older", false},
        {"both", true, true, "current", true},
        {"current only", false, true, "current", false},
        {"neither", false, false, nullptr, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TemporarySettingsHome settingsHome;
        const auto older = settingsHome.olderSettingsFile();
        const auto current = settingsHome.currentSettingsFile();

        if (c.olderPresent)
        {
            ASSERT_TRUE(older.getParentDirectory().createDirectory() && older.replaceWithText("older"));
        }

        if (c.currentPresent)
        {
            ASSERT_TRUE(current.getParentDirectory().createDirectory() && current.replaceWithText("current"));
        }

        tavrin::melvora::migrateSettingsFile();

        EXPECT_EQ(current.existsAsFile(), c.expectedCurrent != nullptr);

        if (c.expectedCurrent != nullptr)
        {
            EXPECT_EQ(current.loadFileAsString(), c.expectedCurrent);
        }

        EXPECT_EQ(older.existsAsFile(), c.olderRemains);

        if (c.olderRemains)
        {
            EXPECT_EQ(older.loadFileAsString(), "older");
        }
    }
}

TEST(SettingsFileMigration, AFailedMoveLeavesTheOlderFileInPlace)
{
    const TemporarySettingsHome settingsHome;
    const auto older = settingsHome.olderSettingsFile();
    ASSERT_TRUE(older.getParentDirectory().createDirectory() && older.replaceWithText("older"));

    // A plain file where the current folder belongs: the folder cannot be made.
    ASSERT_TRUE(settingsHome.currentSettingsFile().getParentDirectory().replaceWithText("in the way"));

    tavrin::melvora::migrateSettingsFile();

    EXPECT_EQ(older.loadFileAsString(), "older");
}

TEST(SettingsFile, MicrotuningPresetsElementIsNewAndEmpty)
{
    const auto first = tavrin::melvora::createMicrotuningPresetsElement();
    const auto second = tavrin::melvora::createMicrotuningPresetsElement();

    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getTagName(), "MicrotuningPresets");
    EXPECT_EQ(first->getNumChildElements(), 0);
    EXPECT_EQ(first->getNumAttributes(), 0);
}

} // namespace
