// Root storing and reading the settings for a user (a host started with sudo -E, the user's HOME and
// configuration folder), with an account database of 100,000 accounts in /etc/passwd, the user's last,
// side by side with root storing and reading its own settings, for which it acts for no one.
// Processor/SettingsForAUser/<step>: 0 a read of the presets, 1 a store of one preset.
// Counters: ms = milliseconds per step for the user; ownMs = per step of root's own; vsOwn = the first
// over the second.
// The large account file is mounted over /etc/passwd in a mount namespace of the benchmark thread's
// own, so nothing else on the machine sees it. Needs root; skipped without it.

#include "bench/SideBySide.h"
#include "plugin/settings/UserSettings.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace
{
using melvora::bench::sideBySide;

constexpr uid_t user = 4242;
constexpr int accounts = 100000;

// The account file in place for as long as the process runs; `problem` says why not, where it is not.
class LargeAccountFile
{
public:
    LargeAccountFile()
    {
        if (::geteuid() != 0)
        {
            problem = "acting for a user needs root";
            return;
        }

        juce::String text;
        for (int account = 0; account < accounts; ++account)
            text << "bench" << account << ":x:" << (100000 + account) << ":" << (100000 + account)
                 << "::/nonexistent:/usr/sbin/nologin\n";
        text << "melvora-bench:x:" << static_cast<int>(user) << ":" << static_cast<int>(user)
             << "::/nonexistent:/usr/sbin/nologin\n";

        // The namespace's mounts are made private before anything is mounted: nothing may reach the
        // machine's own /etc/passwd.
        if (!file.replaceWithText(text))
            problem = "the account file cannot be written";
        else if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount(file.getFullPathName().toRawUTF8(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
            problem = std::string("no mount namespace of its own: ") + std::strerror(errno);
    }

    ~LargeAccountFile() { file.deleteFile(); }

    std::string problem;

private:
    const juce::File file =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("melvora-bench-passwd", "");
};

// A HOME and configuration folder of `owner`'s, in a folder of root's, and the settings of a host
// started there.
class SettingsHome
{
public:
    explicit SettingsHome(uid_t owner)
    {
        top.createDirectory();
        for (const auto& folder : {home, configuration})
        {
            folder.createDirectory();
            (void)!::chown(folder.getFullPathName().toRawUTF8(), owner, owner);
        }
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", configuration.getFullPathName().toRawUTF8(), 1);
        settings = std::make_unique<tavrin::melvora::UserSettings>();
        store();
    }

    ~SettingsHome()
    {
        settings.reset();
        top.deleteRecursively();
    }

    void read() const { benchmark::DoNotOptimize(settings->readMicrotuningPresets()); }

    // Written whole each time, at the same size.
    void store() const
    {
        const auto stored = settings->updateMicrotuningPresets(
            [](juce::XmlElement& presets)
            {
                presets.deleteAllChildElements();
                presets.createNewChildElement("Preset")->setAttribute("Name", "bench");
                return true;
            });
        benchmark::DoNotOptimize(stored);
    }

    bool holdsAStore() const { return settings->readMicrotuningPresets() != nullptr; }

private:
    const juce::File top =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("melvora-bench-home", "");
    const juce::File home = top.getChildFile("home");
    const juce::File configuration = home.getChildFile(".config");
    std::unique_ptr<tavrin::melvora::UserSettings> settings;
};

void settingsForAUser(benchmark::State& state)
{
    static const LargeAccountFile accountFile;

    if (!accountFile.problem.empty())
    {
        state.SkipWithError(accountFile.problem.c_str());
        return;
    }

    const SettingsHome users(user), roots(0);

    if (!users.holdsAStore() || !roots.holdsAStore())
    {
        state.SkipWithError("the settings cannot be stored");
        return;
    }

    const bool stores = state.range(0) != 0;
    std::function<void()> forTheUser = [&] { stores ? users.store() : users.read(); };
    std::function<void()> own = [&] { stores ? roots.store() : roots.read(); };
    sideBySide(state, forTheUser, own, "Own");
}
} // namespace

BENCHMARK(settingsForAUser)
    ->Name("Processor/SettingsForAUser")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
