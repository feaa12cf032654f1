#pragma once

// Points HOME and XDG_CONFIG_HOME at a new temporary folder for as long as it lives, so that tests
// of the per-user settings file never touch the user's own, and puts both back afterwards.
// Child processes started meanwhile inherit the temporary folders.

#include "tests/plugin/settings/FolderBytes.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin::test
{

class TemporarySettingsHome final
{
public:
    TemporarySettingsHome() : root(makeUniqueFolder())
    {
        root.getChildFile("home").createDirectory();
        root.getChildFile("config").createDirectory();
        setVariable("HOME", home().getFullPathName().toStdString());
        setVariable("XDG_CONFIG_HOME", config().getFullPathName().toStdString());
    }

    ~TemporarySettingsHome()
    {
        restore("HOME", savedHome);
        restore("XDG_CONFIG_HOME", savedConfig);
        removeAll(root);
    }

    juce::File home() const { return root.getChildFile("home"); }
    juce::File config() const { return root.getChildFile("config"); }

    juce::File currentSettingsFile() const { return config().getChildFile("Tavrin/Melvora/Melvora.settings"); }
    juce::File olderSettingsFile() const { return config().getChildFile("Tavrin/Melvora.settings"); }

    static void setVariable(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

    static void unsetVariable(const char* name) { ::unsetenv(name); }

private:
    // Made atomically: test processes run in parallel, and a name that is merely unused when
    // looked at can be taken by another process before it is created.
    static juce::File makeUniqueFolder()
    {
        const auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("melvora-settings-test-XXXXXX")
                                 .getFullPathName()
                                 .toStdString();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');

        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary settings folder");

        return juce::File(juce::String(name.data()));
    }

    static std::optional<std::string> read(const char* name)
    {
        if (const char* value = std::getenv(name))
            return std::string(value);

        return std::nullopt;
    }

    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setVariable(name, *value);
        else
            unsetVariable(name);
    }

    const std::optional<std::string> savedHome = read("HOME");
    const std::optional<std::string> savedConfig = read("XDG_CONFIG_HOME");
    const juce::File root;

    JUCE_DECLARE_NON_COPYABLE(TemporarySettingsHome)
};

} // namespace tavrin::test
