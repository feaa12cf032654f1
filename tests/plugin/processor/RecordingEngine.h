/*
 * shiftOf and enabledOf scan the recorded calls from newest to oldest, so the latest value for a
 * note wins. When a note never received a call, they register a non-fatal gtest failure and return
 * a neutral value. The engine's own getters ignore the setters: getNoteShift and isNoteEnabled
 * always return 0 and false, so tests must ask the recorder instead.
 */
#pragma once

// An engine that records the note shifts and enables it is sent, in call order, and does nothing
// else.

#include "dsp/engine/MelvoraIf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace tavrin::test
{

class RecordingEngine final : public MelvoraIf
{
public:
    // One entry per call; the field a kind does not use is filled with false or 0.0f.
    struct Call
    {
        enum Kind
        {
            shift,
            enable
        } kind;
        int note;
        float semitones; // shift calls
        bool enabled;    // enable calls
    };

    // Reserving room for 64 calls means the first 64 records never reallocate the vector.
    RecordingEngine() { calls.reserve(64); }

    int setNoteShift(int note, float semitones) noexcept override
    {
        calls.push_back({Call::shift, note, semitones, false});
        return 0;
    }

    int setNoteEnabled(int note, bool enabled) noexcept override
    {
        calls.push_back({Call::enable, note, 0.0f, enabled});
        return 0;
    }

    // The last shift and enable each note received.
    float shiftOf(int note) const
    {
        // Walking backwards makes a later call for the same note override earlier ones.
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->kind == Call::shift && call->note == note)
                return call->semitones;
        // ADD_FAILURE lets the test go on, so the 0.0f returned here only has to be harmless.
        ADD_FAILURE() << "note " << note << " got no shift";
        return 0.0f;
    }

    bool enabledOf(int note) const
    {
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->kind == Call::enable && call->note == note)
                return call->enabled;
        ADD_FAILURE() << "note " << note << " got no enable";
        return false;
    }

    // Public so tests can check the exact call order.
    std::vector<Call> calls;

    int process(const float* const*, int, float**) noexcept override { return 0; }
    int flush(float**) noexcept override { return 0; }
    int reset() noexcept override { return 0; }
    int setBlockSize(int) noexcept override { return 0; }
    int getOutputDelay() const noexcept override { return 0; }
    int getLatency() const noexcept override { return 0; }
    // Always 0 regardless of setNoteShift; use shiftOf for what was sent.
    float getNoteShift(int) const noexcept override { return 0.0f; }
    bool isNoteEnabled(int) const noexcept override { return false; }
    int setInputReference(float) noexcept override { return 0; }
    // Both references report 440 whatever the setters were given.
    float getInputReference() const noexcept override { return 440.0f; }
    int setOutputReference(float) noexcept override { return 0; }
    float getOutputReference() const noexcept override { return 440.0f; }
    int setSensitivity(float) noexcept override { return 0; }
    float getSensitivity() const noexcept override { return 0.0f; }
    int setTransients(float) noexcept override { return 0; }
    float getTransients() const noexcept override { return 0.0f; }
    int setSmoothing(float) noexcept override { return 0; }
    float getSmoothing() const noexcept override { return 0.0f; }
    int setPitchCorrect(float) noexcept override { return 0; }
    float getPitchCorrect() const noexcept override { return 0.0f; }
    void getPitchClassDisplay(float* twelve) noexcept override { std::fill(twelve, twelve + 12, 0.0f); }
};

} // namespace tavrin::test
