#pragma once

// Collects the layout engine's diagnostic lines while it lives, in place of the debug output.

#include "framework/layout/LayoutDiagnostics.h"

#include <utility>

namespace tavrin::test
{

class DiagnosticRecorder
{
public:
    DiagnosticRecorder()
        : previous(Layout::setDiagnosticSink([this](const juce::String& line) { lines.add(line); }))
    {
    }

    ~DiagnosticRecorder() { Layout::setDiagnosticSink(std::move(previous)); }

    juce::StringArray lines;

private:
    Layout::DiagnosticSink previous;
};

} // namespace tavrin::test
