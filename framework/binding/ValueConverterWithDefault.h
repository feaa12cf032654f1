#pragma once

// A converter that owns a default conversion and lets its owner replace it with a custom one at run
// time (null returns to the default). Replacing is not thread-safe: do it on the thread that
// converts, or before the converter is shared.

#include "framework/binding/ValueConverter.h"

#include <memory>

namespace tavrin
{

template <typename A, typename B>
class ValueConverterWithDefault final : public ValueConverter<A, B>
{
public:
    // Takes ownership of the default converter.
    explicit ValueConverterWithDefault(ValueConverter<A, B>* defaultConversion) : defaultConverter(defaultConversion) {}

    // Takes ownership; deletes the previous custom converter.
    void setCustomConverter(ValueConverter<A, B>* custom) { customConverter.reset(custom); }

    bool convert(const A& a, B& b) const override
    {
        const auto* chosen = getChosen();
        return chosen != nullptr && chosen->convert(a, b);
    }

    bool convertBack(const B& b, A& a) const override
    {
        const auto* chosen = getChosen();
        return chosen != nullptr && chosen->convertBack(b, a);
    }

private:
    const ValueConverter<A, B>* getChosen() const noexcept
    {
        return customConverter != nullptr ? customConverter.get() : defaultConverter.get();
    }

    // Members end in reverse order: the default converter is deleted before the custom one.
    std::unique_ptr<ValueConverter<A, B>> customConverter;
    std::unique_ptr<ValueConverter<A, B>> defaultConverter;
};

} // namespace tavrin
