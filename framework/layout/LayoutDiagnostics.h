#pragma once

// Where the layout engine's problems go: markup diagnostics numbered by line and failed path
// lookups. Every line passes through one replaceable sink, JUCE's debug output by default, so that
// tests can read what was reported. Nothing here throws or stops the caller.
//
// Threads: message thread only, like the rest of the layout engine; the sink is not locked.

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace tavrin::Layout
{

using DiagnosticSink = std::function<void(const juce::String& line)>;

// Installs a sink and returns the one it replaces; an empty sink restores the debug output.
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);

void writeDiagnostic(const juce::String& line);

// "Section markup (<line>): error: <message>", or "warning" in place of "error".
void reportMarkupProblem(std::string message, int line, bool isError);

} // namespace tavrin::Layout
