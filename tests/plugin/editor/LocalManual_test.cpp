/*
 * Checks where findLocalManual looks for the manual under the XDG data variables and HOME. Each
 * lookup sets or unsets the three variables only for that one call, an empty optional standing for
 * an unset one. The fixture gives two temporary folders as a user and a system data root, the
 * tests create the manual beneath them, and TearDown deletes both trees.
 */
#include "plugin/editor/LocalManual.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using scopedVariable::ScopedVariable;
using tavrin::melvora::findLocalManual;

const juce::String manualInFolder = "Tavrin/Melvora/Melvora Manual.pdf";

struct Environment
{
    std::optional<std::string> dataHome, dataDirs, home;
};

juce::File lookUpWith(const Environment& environment)
{
    // The scoped variables put the environment back when lookUpWith returns, so cases cannot leak
    // into each other.
    const ScopedVariable dataHome("XDG_DATA_HOME", environment.dataHome);
    const ScopedVariable dataDirs("XDG_DATA_DIRS", environment.dataDirs);
    const ScopedVariable home("HOME", environment.home);
    return findLocalManual();
}

class LocalManual : public testing::Test
{
protected:
    const juce::TemporaryFile user, system;

    void TearDown() override
    {
        user.getFile().deleteRecursively();
        system.getFile().deleteRecursively();
    }

    std::string path(const juce::TemporaryFile& folder) const
    {
        return folder.getFile().getFullPathName().toStdString();
    }
    juce::File manual(const juce::TemporaryFile& folder) const { return folder.getFile().getChildFile(manualInFolder); }
};

TEST_F(LocalManual, IsFoundInTheUsersDataFolderFirstThenInTheSystemsInTheirOrder)
{
    ASSERT_TRUE(manual(system).create());
    // The missing first entry of XDG_DATA_DIRS must be skipped; with no manual in the user folder
    // yet, the system one is found.
    const Environment both{path(user), "/nonexistent:" + path(system), {}};
    EXPECT_EQ(lookUpWith(both), manual(system));

    ASSERT_TRUE(manual(user).create());
    EXPECT_EQ(lookUpWith(both), manual(user));

    // Unset: ~/.local/share first.
    EXPECT_EQ(lookUpWith({{}, {}, path(user)}),
              user.getFile().getChildFile(".local/share").getChildFile(manualInFolder));
}

// Folders named in bytes that are not UTF-8 are passed over, and the others still searched: the
// framework's reading of them overflowed the heap when the editor opened.
TEST_F(LocalManual, AFolderWhoseNameIsNotUtf8IsPassedOver)
{
    ASSERT_TRUE(manual(system).create());
    // A lone 0xE0 byte followed by ASCII is not valid UTF-8; the 120 letters make the name long.
    const std::string latin1 = "/opt/\xE0" + std::string(120, 'a');
    const std::string overlong = "/opt/\xC1\xA1\xC1\xA1";
    const struct
    {
        const char* what;
        Environment environment;
    } cases[] = {
        {"XDG_DATA_HOME", {latin1, "/nonexistent:" + path(system), path(user)}},
        {"HOME, XDG_DATA_HOME unset", {{}, path(system), latin1}},
        {"XDG_DATA_DIRS, before", {path(user), latin1 + ":" + path(system), {}}},
        {"XDG_DATA_DIRS, after", {path(user), path(system) + ":" + overlong, {}}},
        {"every variable", {latin1, overlong + ":" + path(system) + ":" + latin1, latin1}},
    };
    // In each case the system folder is the only valid one left with a manual, so it must be
    // found.
    for (const auto& c : cases)
        EXPECT_EQ(lookUpWith(c.environment), manual(system)) << c.what;

    // With nothing left to search there is no candidate.
    EXPECT_EQ(lookUpWith({latin1, latin1 + ":" + overlong, {}}), juce::File());
}
} // namespace
