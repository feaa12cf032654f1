#pragma once

// A stored value behind an edit form: what saving writes to and cancelling reads from. The base
// holds nothing (get gives an empty value, set drops it); SimpleValue keeps the value in memory.
// Not thread-safe.

#include <utility>

namespace tavrin
{

template <typename T>
class AbstractValue
{
public:
    virtual ~AbstractValue() = default;
    virtual T get() const { return T(); }
    virtual void set(T) {}
};

template <typename T>
class SimpleValue final : public AbstractValue<T>
{
public:
    SimpleValue() = default;
    explicit SimpleValue(T initial) : value(std::move(initial)) {}

    T get() const override { return value; }
    void set(T newValue) override { value = std::move(newValue); }

private:
    T value{};
};

} // namespace tavrin
