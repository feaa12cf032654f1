/*
 * Test double for a binding's provider that records each notification the binding sends and lets a
 * test choose how it answers isDifferent. Every valueChanged appends a Call holding the event's
 * binding, old and new values, source type, source provider and the calling thread. When an order
 * log is given, it also appends the provider's name there, so several providers sharing one log
 * show the order the binding reached them. Series starts and ends store their source, validation
 * and binding changes are counted, and destruction writes the name to an optional second log.
 */
#pragma once

// A provider that records what its binding does to it, for tests of bindings and providers.

#include "framework/binding/Binding.h"

#include <string>
#include <thread>
#include <vector>

namespace tavrin::test
{

template <typename T>
class RecordingProvider final : public DataBinding::Provider<T>
{
public:
    // One entry per valueChanged; values are copied out of the event so the record outlives it.
    struct Call
    {
        DataBinding::Binding<T>* binding;
        T oldValue;
        T newValue;
        DataBinding::ValueChangeSourceType::Enum sourceType;
        DataBinding::Provider<T>* source;
        // Taken when the notification arrives, so a test can check which thread the binding
        // delivered on.
        std::thread::id thread;
    };

    // order: shared by several providers, receives this provider's name at every valueChanged.
    // destroyed: receives the name when the provider is deleted.
    explicit RecordingProvider(std::string name, std::vector<std::string>* order = nullptr,
                               std::vector<std::string>* destroyed = nullptr)
        : DataBinding::Provider<T>(name, "Recording"),
          orderLog(order),
          destructionLog(destroyed)
    {
    }

    ~RecordingProvider() override
    {
        // Null when the provider was built without a destruction log.
        if (destructionLog != nullptr)
            destructionLog->push_back(this->getName());
    }

    // The candidate value is ignored: the answer comes only from answerDifferent, and each call is
    // counted.
    bool isDifferent(const T&) override
    {
        ++isDifferentCalls;
        return answerDifferent;
    }

    void valueChanged(const DataBinding::ValueChangedEvent<T>& event) override
    {
        calls.push_back({event.binding, event.oldValue, *event.newValue, event.sourceType, event.source,
                         std::this_thread::get_id()});

        if (orderLog != nullptr)
            orderLog->push_back(this->getName());
    }

    void onStartValueChangeSeries(DataBinding::Provider<T>* source) override { seriesStarts.push_back(source); }
    void onEndValueChangeSeries(DataBinding::Provider<T>* source) override { seriesEnds.push_back(source); }
    void validationChanged() override { ++validationChangedCalls; }
    void bindingChanged() override { ++bindingChangedCalls; }

    // True by default, so the binding treats every candidate as a change until a test flips it.
    bool answerDifferent = true;
    int isDifferentCalls = 0;
    int validationChangedCalls = 0;
    int bindingChangedCalls = 0;
    std::vector<Call> calls;
    std::vector<DataBinding::Provider<T>*> seriesStarts;
    std::vector<DataBinding::Provider<T>*> seriesEnds;

private:
    // Neither log is owned; the destruction log must outlive the provider, because the destructor
    // writes to it.
    std::vector<std::string>* orderLog;
    std::vector<std::string>* destructionLog;
};

} // namespace tavrin::test
