#pragma once

// What a store of the settings came to: the file holds the change, there was nothing to store, or it
// failed, with why in one line for a person to read (the log, a message in the editor), naming the
// path. Threads: any. Allocates only for a failure's text.

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

class StoreResult final
{
public:
    static StoreResult stored() { return StoreResult(Outcome::stored, {}); }
    static StoreResult unchanged() { return StoreResult(Outcome::unchanged, {}); }
    static StoreResult failed(juce::String why) { return StoreResult(Outcome::failed, std::move(why)); }

    bool isStored() const noexcept { return outcome == Outcome::stored; }
    bool hasFailed() const noexcept { return outcome == Outcome::failed; }
    explicit operator bool() const noexcept { return isStored(); }

    // Empty unless it failed.
    const juce::String& problem() const noexcept { return why; }

private:
    enum class Outcome
    {
        stored,
        unchanged,
        failed,
    };

    StoreResult(Outcome result, juce::String reason) : outcome(result), why(std::move(reason)) {}

    Outcome outcome;
    juce::String why;
};

} // namespace tavrin::melvora
