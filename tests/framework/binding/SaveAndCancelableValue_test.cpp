/*
 * Tests a value that holds a pending edit over a stored AbstractValue: set changes only the edit,
 * save writes it to the store, undoSave steps the store back through earlier saves, and cancel
 * returns the edit to the stored value and drops the save history. CountingValue stands in for the
 * store and counts writes, so a test can tell whether save touched it. LoggingListener writes one
 * line per notification into a shared log, and the order of those lines is what the deletion test
 * checks. The fixture attaches one listener to a string value whose store starts at "orig".
 */
#include "framework/binding/SaveAndCancelableValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tavrin::AbstractValue;
using tavrin::SaveAndCancelableValue;
using tavrin::SimpleValue;

// A stored value that counts the writes it receives.
template <typename T>
struct CountingValue final : AbstractValue<T>
{
    // Writes start at zero, so a store that was only read shows zero writes.
    explicit CountingValue(T initial) : value(std::move(initial)) {}
    T get() const override { return value; }
    void set(T newValue) override
    {
        value = std::move(newValue);
        ++writes;
    }
    T value;
    int writes = 0;
};

// Both overloads turn the held value into log text; a file is logged by its full path.
std::string textOf(const juce::String& text)
{
    return text.toStdString();
}

std::string textOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

template <typename T>
struct LoggingListener final : SaveAndCancelableValue<T>::Listener
{
    // With leaveWhenDeleted set, the listener removes itself from inside valueBeingDeleted, so
    // removal during the deletion announcement is exercised.
    LoggingListener(std::string listenerName, std::vector<std::string>& sharedLog, bool leaveWhenDeleted = false)
        : name(std::move(listenerName)),
          log(sharedLog),
          removeItself(leaveWhenDeleted)
    {
    }
    void valueChanged(SaveAndCancelableValue<T>& value) override
    {
        log.push_back(name + " changed to " + textOf(value.getCurrent()));
    }
    void valueBeingDeleted(SaveAndCancelableValue<T>& value) override
    {
        log.push_back(name + " deleted");
        if (removeItself)
            value.removeListener(this);
    }
    std::string name;
    std::vector<std::string>& log;
    bool removeItself;
};

class SaveAndCancelableStringTest : public ::testing::Test
{
protected:
    // The listener is removed in the destructor body, before the value member is destroyed, so the
    // value's deletion never reaches the log.
    SaveAndCancelableStringTest() { value.addListener(&listener); }
    ~SaveAndCancelableStringTest() override { value.removeListener(&listener); }

    std::vector<std::string> log;
    LoggingListener<juce::String> listener{"listener", log};
    // The raw pointer is kept so tests can read the store's contents and write count directly.
    CountingValue<juce::String>* source = new CountingValue<juce::String>("orig");
    SaveAndCancelableValue<juce::String> value{"Preset", source};
};

TEST_F(SaveAndCancelableStringTest, SetTellsTheListenersOnlyOfAChange)
{
    EXPECT_EQ(value.getCurrent(), "orig");
    EXPECT_FALSE(value.isModified());

    // Equal to the stored "orig": no notification and no pending edit. "Orig" differs by case and
    // is reported once; repeating it changes nothing.
    value.set("orig");
    value.set("Orig"); // strings compare exactly
    value.set("Orig");

    EXPECT_EQ(log, std::vector<std::string>{"listener changed to Orig"});
    EXPECT_TRUE(value.isModified());
}

TEST_F(SaveAndCancelableStringTest, SaveWithoutAnEditWritesNothing)
{
    // Nothing is pending, so save writes nothing and undoSave has no history to revert.
    value.save();
    value.undoSave();

    EXPECT_EQ(source->writes, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(SaveAndCancelableStringTest, UndoingTwoSavesLeavesTheFirstEditPending)
{
    value.set("A");
    value.save();
    value.set("B");
    value.save();
    EXPECT_EQ(source->value, "B");
    EXPECT_FALSE(value.isModified());

    // The store goes back to "A", and the undone "B" stays as the pending edit.
    value.undoSave();
    EXPECT_EQ(source->value, "A");
    EXPECT_EQ(value.getCurrent(), "B");

    // The store returns to "orig" and "A" becomes the pending edit; the history is now empty.
    value.undoSave();
    EXPECT_EQ(source->value, "orig");
    EXPECT_EQ(value.getCurrent(), "A");

    // A third undo finds no history: the write count stays the same and the pending "A" is kept.
    const auto writes = source->writes;
    value.undoSave();
    EXPECT_EQ(source->writes, writes);
    EXPECT_EQ(value.getCurrent(), "A");
}

TEST_F(SaveAndCancelableStringTest, CancelDropsThePendingEditAndTheHistory)
{
    value.set("A");
    value.save();
    value.set("B");
    value.set("C");
    log.clear();

    // The edit returns to the saved "A" with a single notification, and the history of the save is
    // dropped, so the later undoSave leaves the store at "A".
    value.cancel();

    EXPECT_EQ(value.getCurrent(), "A");
    EXPECT_EQ(log, std::vector<std::string>{"listener changed to A"});
    value.undoSave(); // nothing left to undo
    EXPECT_EQ(source->value, "A");
}

TEST(SaveAndCancelableValueTest, FilesCompareByPathIgnoringCase)
{
    std::vector<std::string> log;
    LoggingListener<juce::File> listener{"listener", log};
    SaveAndCancelableValue<juce::File> value("Folder", new SimpleValue<juce::File>(juce::File("/tmp/Presets")));
    value.addListener(&listener);

    // The value treats this path as equal to "/tmp/Presets", so nothing is logged and nothing is
    // pending.
    value.set(juce::File("/TMP/presets"));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(value.isModified());

    value.set(juce::File("/tmp/Other"));
    EXPECT_EQ(log, std::vector<std::string>{"listener changed to /tmp/Other"});
    value.save();
    // Undo restores the store but keeps "/tmp/Other" as the pending edit, as with strings.
    value.undoSave();
    EXPECT_EQ(value.getCurrent(), juce::File("/tmp/Other"));
    value.removeListener(&listener);
}

TEST(SaveAndCancelableValueTest, DeletionIsAnnouncedLastAddedFirst)
{
    std::vector<std::string> log;
    LoggingListener<juce::String> first{"first", log};
    LoggingListener<juce::String> second{"second", log, true};
    {
        // "second" is added twice yet announced once, and last-added is told first; it removes
        // itself during the announcement.
        SaveAndCancelableValue<juce::String> value("Name", nullptr); // no stored value: an empty one
        EXPECT_EQ(value.getCurrent(), "");
        value.addListener(&first);
        value.addListener(&second);
        value.addListener(&second);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"second deleted", "first deleted"}));
}
} // namespace
