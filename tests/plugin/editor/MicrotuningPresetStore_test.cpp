#include "plugin/editor/MicrotuningPresetStore.h"

#include "plugin/settings/UserSettings.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <limits>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace cancelled_thread
{
// Where the chosen thread stops to be cancelled: a call the C library may act on a cancellation in, at
// the moment it would.
enum class Where
{
    lockAttemptOrClose, // its first settings lock attempt or descriptor close
    openedDescriptor,   // its first openat, once the descriptor is made
    newFileMade,        // the openat that makes a store's new file, once made
};

// The thread (its kernel id) that stops where `where` says, until it is cancelled; 0 for none. `waiting`
// gets a byte once it stops, and `going` one once it is cancelled.
std::atomic<pid_t> thread{0};
std::atomic<Where> where{Where::lockAttemptOrClose};
int waiting[2] = {-1, -1};
int going[2] = {-1, -1};

void waitHereIfChosen(Where here)
{
    pid_t chosen = ::gettid();

    if (thread.load() == 0 || where.load() != here || !thread.compare_exchange_strong(chosen, 0))
        return;

    try
    {
        // Both cancellation points, where the thread's cancellation is enabled.
        char byte = 0;
        if (::write(waiting[1], "w", 1) == 1)
            (void)!::read(going[0], &byte, 1);
    }
    catch (...)
    {
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer clears its marks of the frames that a C++ throw leaves behind, but not of
        // those a cancellation's unwind leaves, and would take them for a fault further up.
        __asan_handle_no_return();
#endif
        throw;
    }
}
} // namespace cancelled_thread

// Every fcntl, close and openat of this executable comes here, and goes on to the kernel, after stopping
// where cancelled_thread says.
extern "C" int fcntl(int descriptor, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);

    if (command == F_OFD_SETLK)
        cancelled_thread::waitHereIfChosen(cancelled_thread::Where::lockAttemptOrClose);

    return static_cast<int>(::syscall(SYS_fcntl, descriptor, command, argument));
}

extern "C" int close(int descriptor)
{
    cancelled_thread::waitHereIfChosen(cancelled_thread::Where::lockAttemptOrClose);
    return static_cast<int>(::syscall(SYS_close, descriptor));
}

extern "C" int openat(int folder, const char* name, int flags, ...)
{
    mode_t mode = 0;

    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }

    const auto opened = static_cast<int>(::syscall(SYS_openat, folder, name, flags, mode));

    if (opened >= 0)
    {
        const bool newFile = (flags & O_CREAT) != 0 && std::strstr(name, "_temp") != nullptr;
        cancelled_thread::waitHereIfChosen(newFile ? cancelled_thread::Where::newFileMade
                                                   : cancelled_thread::Where::openedDescriptor);
    }

    return opened;
}

namespace
{
using tavrin::melvora::MicrotuningPreset;
using tavrin::melvora::MicrotuningPresetStore;
using tavrin::melvora::UserSettings;

juce::StringArray namesOf(const std::vector<MicrotuningPreset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add(p.name);
    return names;
}

const juce::StringArray builtInNames{"equal", "pure", "mean tone", "pythagorean", "werckmeister", "kirnberger"};

juce::StringArray builtInsAnd(const juce::StringArray& userNames)
{
    auto names = builtInNames;
    names.addArray(userNames);
    return names;
}

TEST(MicrotuningPresetTest, BuiltInTuningsAreFixedAndNotUserPresets)
{
    const auto& presets = MicrotuningPresetStore::getBuiltInPresets();
    EXPECT_EQ(namesOf(presets), builtInNames);
    for (const auto& p : presets)
    {
        EXPECT_FALSE(p.isUserPreset) << p.name;
        EXPECT_EQ(p.cents[0], 0.0f) << p.name;
    }
    EXPECT_EQ(presets[1].cents[1], 11.7f);
    EXPECT_EQ(presets[1].cents[4], -14.0f);
    EXPECT_EQ(presets[2].cents[6], -21.0f);
    EXPECT_EQ(presets[3].cents[11], 10.0f);
    EXPECT_EQ(presets[5].cents[11], -12.0f);
}

TEST(MicrotuningPresetTest, StoredFormRoundTripsEveryFloatAndReadsLeniently)
{
    MicrotuningPreset preset{"mine", true, {0, 11.7f, 17.5f, -14, 0.1f, -0.001f, 1e-6f, 2e6f, 49.99f, -50, 3, 7.25f}};
    const auto element = MicrotuningPreset::toXml(preset);
    EXPECT_EQ(element->getTagName(), "Preset");
    EXPECT_EQ(element->getAttributeName(0), "Name");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(element->getAttributeName(i + 1), "Tuning" + juce::String(i));
    EXPECT_EQ(element->getStringAttribute("Tuning1"), "11.69999980926514");
    EXPECT_EQ(element->getStringAttribute("Tuning2"), "17.5");
    EXPECT_EQ(element->getStringAttribute("Tuning3"), "-14.0");

    const auto back = MicrotuningPreset::fromXml(*juce::parseXML(element->toString()));
    EXPECT_EQ(back.name, "mine");
    EXPECT_TRUE(back.isUserPreset);
    EXPECT_EQ(back.cents, preset.cents);

    // Another tag, no name, a missing and a non-numeric value: read all the same, as 0 and empty.
    const auto odd = MicrotuningPreset::fromXml(*juce::parseXML(R"(<Other Tuning1="4" Tuning5="abc" tuning2="9"/>)"));
    EXPECT_TRUE(odd.name.isEmpty());
    EXPECT_EQ(odd.cents[1], 4.0f);
    EXPECT_EQ(odd.cents[2], 0.0f); // attribute names are case-sensitive
    EXPECT_EQ(odd.cents[3], 0.0f);
    EXPECT_EQ(odd.cents[5], 0.0f);
}

TEST(MicrotuningPresetStoreTest, WithoutSettingsOnlyTheBuiltInTuningsExist)
{
    MicrotuningPresetStore store(nullptr);
    EXPECT_EQ(namesOf(store.getPresets()), builtInNames);
    EXPECT_FALSE(store.addPreset("mine", {}));
    EXPECT_FALSE(store.removePreset(6));
    EXPECT_FALSE(store.removePreset(0));
}

// Two instances, as two processes would be: each with a settings object of its own on one file.
class MicrotuningPresetStoreFileTest : public tavrin::test::MessageThreadFixture
{
protected:
    tavrin::test::TemporarySettingsHome home;
    UserSettings firstSettings, secondSettings;
    MicrotuningPresetStore first{&firstSettings}, second{&secondSettings};
    const std::array<float, 12> cents{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

TEST_F(MicrotuningPresetStoreFileTest, InstancesKeepEachOthersPresets)
{
    EXPECT_FALSE(first.addPreset("", cents));
    ASSERT_TRUE(first.addPreset("mine", cents));
    ASSERT_TRUE(second.addPreset("theirs", {}));
    ASSERT_TRUE(second.addPreset("theirs", cents)); // the same name again: a second preset

    const auto presets = first.getPresets();
    EXPECT_EQ(namesOf(presets), builtInsAnd({"mine", "theirs", "theirs"}));
    EXPECT_TRUE(presets[6].isUserPreset);
    EXPECT_EQ(presets[6].cents, cents);
    EXPECT_EQ(presets[7].cents, (std::array<float, 12>{}));
    EXPECT_EQ(namesOf(second.getPresets()), namesOf(presets));
}

TEST_F(MicrotuningPresetStoreFileTest, RemovingNeverTakesAPresetThatAnotherInstanceStoredMeanwhile)
{
    ASSERT_TRUE(first.addPreset("a", cents));
    ASSERT_TRUE(first.addPreset("b", cents));
    ASSERT_TRUE(first.addPreset("b", {}));
    (void)first.getPresets(); // the list as the first instance's preset box shows it: a, b, b

    // Meanwhile the other instance removes "a" and stores "c".
    (void)second.getPresets();
    ASSERT_TRUE(second.removePreset(6));
    ASSERT_TRUE(second.addPreset("c", cents));

    // The first instance removes its second "b" (position 8): by position alone it would now hit "c".
    EXPECT_TRUE(first.removePreset(8));
    const auto after = second.getPresets();
    EXPECT_EQ(namesOf(after), builtInsAnd({"b", "c"}));
    EXPECT_EQ(after[6].cents, cents); // the first "b" stayed

    // A preset that is gone already is not replaced by another one.
    EXPECT_FALSE(first.removePreset(6)); // "a", removed by the other instance
    EXPECT_EQ(namesOf(second.getPresets()), builtInsAnd({"b", "c"}));

    // Built-in and out-of-range positions are refused.
    (void)first.getPresets();
    for (const int index : {-1, 0, 5, 8, 100})
        EXPECT_FALSE(first.removePreset(index)) << index;
    EXPECT_EQ(namesOf(first.getPresets()), builtInsAnd({"b", "c"}));
}

TEST_F(MicrotuningPresetStoreFileTest, OddStoredValues)
{
    // Nameless presets are left out; other tags count as presets.
    ASSERT_TRUE(firstSettings.updateMicrotuningPresets(
        [](juce::XmlElement& presets)
        {
            presets.addChildElement(juce::parseXML(R"(<Preset Tuning0="5"/>)").release());
            presets.addChildElement(juce::parseXML(R"(<Other Name="other" Tuning3="abc"/>)").release());
            return true;
        }));
    auto presets = first.getPresets();
    EXPECT_EQ(namesOf(presets), builtInsAnd({"other"}));
    EXPECT_TRUE(first.removePreset(6));
    EXPECT_EQ(namesOf(first.getPresets()), builtInNames);

    // A value that is not XML gives the built-in tunings only; the next add replaces it.
    firstSettings.getPropertiesFile()->setValue("MicrotuningPresets", "<not xml");
    EXPECT_EQ(namesOf(second.getPresets()), builtInNames);
    ASSERT_TRUE(second.addPreset("fresh", cents));
    EXPECT_EQ(namesOf(first.getPresets()), builtInsAnd({"fresh"}));
}

TEST_F(MicrotuningPresetStoreFileTest, APresetTheSlidersCannotShowIsNotStored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const float beyond : {50.001f, -50.5f, 400.0f, nan, inf, -inf})
    {
        auto tuning = cents;
        tuning[7] = beyond;
        EXPECT_FALSE(first.addPreset("wide", tuning)) << beyond;
    }

    EXPECT_EQ(namesOf(first.getPresets()), builtInNames);
    EXPECT_EQ(firstSettings.readMicrotuningPresets(), nullptr) << "nothing was written";

    const std::array<float, 12> edges{50, -50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(first.addPreset("edges", edges));
    EXPECT_EQ(namesOf(first.getPresets()), builtInsAnd({"edges"}));
}

TEST_F(MicrotuningPresetStoreFileTest, RemovalCountsOnlyThePresetsTheListOffers)
{
    // Hidden between and before the offered ones: a nameless preset and one beyond 50 cents.
    ASSERT_TRUE(firstSettings.updateMicrotuningPresets(
        [](juce::XmlElement& presets)
        {
            for (const auto* text :
                 {R"(<Preset Tuning0="5"/>)", R"(<Preset Name="a"/>)", R"(<Preset Name="wide" Tuning2="51"/>)",
                  R"(<Preset Name="b"/>)", R"(<Preset Name="c"/>)"})
                presets.addChildElement(juce::parseXML(text).release());
            return true;
        }));
    ASSERT_EQ(namesOf(first.getPresets()), builtInsAnd({"a", "b", "c"}));

    // Position 7 is "b", the fourth stored element.
    EXPECT_TRUE(first.removePreset(7));
    EXPECT_EQ(namesOf(second.getPresets()), builtInsAnd({"a", "c"}));
    EXPECT_FALSE(first.removePreset(8)) << "past the offered presets";

    const auto stored = firstSettings.readMicrotuningPresets();
    ASSERT_NE(stored, nullptr);
    juce::StringArray kept;
    for (const auto* child : stored->getChildIterator())
        kept.add(child->getStringAttribute("Name"));
    EXPECT_EQ(kept, juce::StringArray({"", "a", "wide", "c"})) << "the hidden presets stay stored";
}

using StoreOperation = void (*)(MicrotuningPresetStore&);

std::size_t openDescriptors()
{
    const std::filesystem::directory_iterator listing("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(listing), end(listing)));
}

// A store's new files left in the folder.
int newFilesIn(const juce::File& folder)
{
    return folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                        "Melvora_temp*");
}

// Run in a child process: `operation` on a thread of its own, cancelled where cancelled_thread::where
// says; then `after` is stored from the calling thread. 0 when the thread ended cancelled, leaving no
// descriptor open and no new file in `folder`, and the store worked; otherwise the step that failed.
int cancelDuring(MicrotuningPresetStore& store, StoreOperation operation, const juce::File& folder,
                 const juce::String& after)
{
    // A child that hangs ends, and the test says how.
    ::alarm(120);
    (void)store.getPresets();
    const auto descriptorsBefore = openDescriptors();

    struct Work
    {
        MicrotuningPresetStore& store;
        StoreOperation operation;
    } work{store, operation};

    pthread_t thread{};
    if (::pthread_create(
            &thread, nullptr,
            [](void* argument) -> void*
            {
                const auto& w = *static_cast<Work*>(argument);
                cancelled_thread::thread = ::gettid();
                w.operation(w.store);
                return nullptr;
            },
            &work) != 0)
        return 10;

    pollfd waiting{cancelled_thread::waiting[0], POLLIN, 0};
    if (::poll(&waiting, 1, 60000) != 1)
        return 11;

    ::pthread_cancel(thread);
    if (::write(cancelled_thread::going[1], "g", 1) != 1)
        return 16;
    void* ended = nullptr;
    ::pthread_join(thread, &ended);
    cancelled_thread::thread = 0;

    if (ended != PTHREAD_CANCELED)
        return 12;

    if (openDescriptors() != descriptorsBefore)
        return 13;

    if (newFilesIn(folder) != 0)
        return 15;

    return store.addPreset(after, {}).isStored() ? 0 : 14;
}

// A host may cancel a thread that opens the settings, lists, stores or removes a preset, at any call where
// the C library may act on it: after an open has made its descriptor, or while a store makes its new
// file. The cancellation takes effect once the step has ended, whole: the process lives, the presets hold
// the step's change, no descriptor is left open and no new file beside the settings, and the settings lock
// and the settings object are free for the next store.
TEST_F(MicrotuningPresetStoreFileTest, AThreadCancelledDuringAStoreEndsAndTheProcessGoesOn)
{
    ASSERT_TRUE(first.addPreset("kept", cents));
    using cancelled_thread::Where;
    using Change = void (*)(juce::StringArray&);
    const auto listing = [](MicrotuningPresetStore& store) { (void)store.getPresets(); };
    const auto adding = [](MicrotuningPresetStore& store) { (void)store.addPreset("cancelled", {}); };
    const auto removing = [](MicrotuningPresetStore& store) { (void)store.removePreset(6); };
    // The first holder's start (the older file's move, the sweep) leaves the cancellation to the thread's
    // next cancellation point.
    const auto opening = [](MicrotuningPresetStore&)
    {
        const UserSettings opened;
        ::pthread_testcancel();
    };
    const Change none = [](juce::StringArray&) {};
    const Change added = [](juce::StringArray& names) { names.add("cancelled"); };
    const Change removed = [](juce::StringArray& names) { names.remove(0); };

    const struct
    {
        const char* name;
        StoreOperation operation;
        Where where;
        Change change;
    } cases[] = {
        {"listing, at a lock attempt or close", listing, Where::lockAttemptOrClose, none},
        {"adding, at a lock attempt or close", adding, Where::lockAttemptOrClose, added},
        {"removing, at a lock attempt or close", removing, Where::lockAttemptOrClose, removed},
        {"listing, once an open has made its descriptor", listing, Where::openedDescriptor, none},
        {"removing, once an open has made its descriptor", removing, Where::openedDescriptor, removed},
        {"adding, once its new file is made", adding, Where::newFileMade, added},
        {"removing, once its new file is made", removing, Where::newFileMade, removed},
        {"opening the settings, once an open has made its descriptor", opening, Where::openedDescriptor, none},
    };
    juce::StringArray expected{"kept"};
    const auto folder = home.currentSettingsFile().getParentDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto after = "after " + juce::String(static_cast<int>(&c - cases));
        ASSERT_EQ(::pipe(cancelled_thread::waiting), 0);
        ASSERT_EQ(::pipe(cancelled_thread::going), 0);
        cancelled_thread::where = c.where;
        const pid_t child = ::fork();

        if (child == 0)
            ::_exit(cancelDuring(first, c.operation, folder, after));

        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        for (const int end : {cancelled_thread::waiting[0], cancelled_thread::waiting[1], cancelled_thread::going[0],
                              cancelled_thread::going[1]})
            ::close(end);

        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        c.change(expected);
        expected.add(after);
        EXPECT_EQ(namesOf(second.getPresets()).joinIntoString(", "), builtInsAnd(expected).joinIntoString(", "));
        EXPECT_EQ(newFilesIn(folder), 0);
    }
}

} // namespace
