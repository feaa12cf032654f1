#pragma once

// What a panel command tells the command manager about itself: the short name is the command's
// class as the compiler's run-time type information names it (with its namespaces; g++ names are
// demangled), and it is enabled. Nothing else of the record is set. Message thread.

#include "framework/binding/Command.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tavrin::melvora
{

inline juce::String runTimeTypeName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled != nullptr ? juce::String(demangled.get()) : juce::String(type.name());
}

inline void describeCommand(const CommandBase& command, juce::ApplicationCommandInfo& result)
{
    result.shortName = runTimeTypeName(typeid(command));
    result.flags &= ~juce::ApplicationCommandInfo::isDisabled;
}

} // namespace tavrin::melvora
