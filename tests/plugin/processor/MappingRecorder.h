/*
 * Each notification appends one Call to a vector that the test owns, so recorders sharing that
 * vector show the order across listeners. If onCall is set, it runs after the entry is logged,
 * letting a test act from inside a notification.
 */
#pragma once

// A mapping-manager listener that records every call, in order, with the thread it came on.

#include "plugin/processor/MappingManager.h"

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin::test
{

struct MappingRecorder final : melvora::MappingManager::Listener
{
    struct Call
    {
        std::string listener;
        melvora::MappingManager::Mapping old, now;
        bool fromAudioThread;
        std::thread::id thread;
    };

    MappingRecorder(std::string listenerName, std::vector<Call>& sharedLog)
        : name(std::move(listenerName)),
          log(sharedLog)
    {
    }

    void mappingChanged(const melvora::MappingManager::Mapping& old, const melvora::MappingManager::Mapping& now,
                        bool fromAudioThread) override
    {
        log.push_back({name, old, now, fromAudioThread, std::this_thread::get_id()});

        if (onCall)
            onCall();
    }

    std::string name;
    // The vector is only referenced, so it must outlive the recorder.
    std::vector<Call>& log;
    std::function<void()> onCall;
};

} // namespace tavrin::test
