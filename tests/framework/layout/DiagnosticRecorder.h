#pragma once

// Collects the layout engine's diagnostic lines while it lives, in place of the debug output.

#include "framework/layout/LayoutDiagnostics.h"

#include <ostream>
#include <utility>

namespace juce
{
// Lets GoogleTest print the diagnostics when a comparison fails.
inline void PrintTo(const StringArray& lines, std::ostream* os)
{
    *os << "[" << lines.joinIntoString(" | ") << "]";
}
} // namespace juce

namespace tavrin::test
{

class DiagnosticRecorder
{
public:
    DiagnosticRecorder() : previous(Layout::setDiagnosticSink([this](const juce::String& line) { lines.add(line); })) {}

    ~DiagnosticRecorder() { Layout::setDiagnosticSink(std::move(previous)); }

    juce::StringArray lines;

private:
    Layout::DiagnosticSink previous;
};

} // namespace tavrin::test
