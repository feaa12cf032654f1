/*
 * Holds a plain value that several threads share, a gesture flag and the link to the host
 * parameter. setValue stores the value through applyValue and forwards it to the host only while
 * an automatable parameter runs a gesture. applyValue either triggers the parameter's own
 * asynchronous update or leaves notification to the polling thread, which triggers the same
 * update. handleAsyncUpdate calls the listeners on the message thread, and several triggers before
 * it runs produce one call.
 */
#include "framework/binding/PlugParameter.h"

#include <cmath>

namespace tavrin
{

namespace
{
// Whole thousandths, in double: a float times 1000 can exceed every integer type.
bool sameToTheThirdDecimal(float a, float b) noexcept
{
    // The comparison truncates to thousandths. 1.2341 and 1.2349 both give 1234 and count as the
    // same; 1.2349 and 1.2351 differ. Truncation goes toward zero, so -0.0004 and 0.0004 both give
    // 0.
    return std::trunc(1000.0 * a) == std::trunc(1000.0 * b);
}
} // namespace

PlugParameter::ScopedGesture::ScopedGesture(PlugParameter& gestureParameter) : parameter(&gestureParameter)
{
    // The flag is set before the host hears of the gesture, so host values that arrive meanwhile
    // are already ignored.
    parameter->gestureActive.store(true);

    if (auto* host = parameter->hostParameter.load(); host != nullptr && parameter->automatable)
        host->beginChangeGesture();
}

PlugParameter::ScopedGesture::~ScopedGesture()
{
    if (auto* host = parameter->hostParameter.load(); host != nullptr && parameter->automatable)
        host->endChangeGesture();

    // The flag is cleared only after the host has been told that the gesture ended.
    parameter->gestureActive.store(false);
}

PlugParameter::PlugParameter(const juce::String& parameterName, float defaultPlainValue,
                             const ScaleDescription& valueScale, bool isAutomatable,
                             std::unique_ptr<AbstractValue<float>> source)
    : name(parameterName),
      valueSource(std::move(source)),
      defaultValue(defaultPlainValue),
      value(defaultPlainValue),
      scale(valueScale),
      automatable(isAutomatable)
{
}

PlugParameter::~PlugParameter()
{
    // A notification that is still pending is dropped, so handleAsyncUpdate does not run for a
    // parameter being destroyed.
    cancelPendingUpdate();
}

float PlugParameter::getValue() const
{
    // Once a value has been set on the parameter itself, it wins over the source for good.
    if (valueSetLocally.load() || valueSource == nullptr)
        return value.load();

    return valueSource->get();
}

void PlugParameter::setValue(float plain)
{
    if (!applyValue(plain))
        return;

    // The host and its listeners hear of the change only while a gesture runs, and only for an
    // automatable parameter.
    if (auto* host = hostParameter.load(); host != nullptr && automatable && gestureActive.load())
    {
        const auto normalised = scale.toNormalised(plain);
        host->setValue(normalised);
        host->sendValueChangedMessageToListeners(normalised);
    }
}

bool PlugParameter::applyValue(float plain)
{
    // NaN and infinities are rejected and count as no change.
    if (!std::isfinite(plain))
        return false;

    // Before the first value of its own, the parameter shows its source's value, not this field.
    if (valueSetLocally.load() && sameToTheThirdDecimal(plain, value.load()))
        return false;

    value.store(plain);
    valueSetLocally.store(true);

    // A parameter watched by the polling thread leaves its notification to that thread.
    if (!polledByThread.load())
        triggerAsyncUpdate();

    return true;
}

void PlugParameter::handleAsyncUpdate()
{
    listeners.call([this](Listener& listener) { listener.plugParameterChanged(*this); });
}

} // namespace tavrin
