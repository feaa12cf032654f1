/*
 * Formats markup problems as numbered lines and sends each one to the installed sink, or to JUCE's
 * debug output when none is installed.
 */
#include "framework/layout/LayoutDiagnostics.h"

#include "framework/layout/MarkupText.h"

#include <utility>

namespace tavrin::Layout
{
namespace
{
DiagnosticSink& currentSink()
{
    // A function-local static is created on first use, so it never depends on the order of static
    // initialisation.
    static DiagnosticSink sink;
    return sink;
}
} // namespace

DiagnosticSink setDiagnosticSink(DiagnosticSink sink)
{
    // std::exchange installs the new sink and hands back the old one, so a test can restore it
    // later.
    return std::exchange(currentSink(), std::move(sink));
}

void writeDiagnostic(const juce::String& line)
{
    // An empty std::function tests false, which falls back to the debug output.
    if (const auto& sink = currentSink())
        sink(line);
    else
        juce::Logger::outputDebugString(line);
}

void reportMarkupProblem(std::string message, int line, bool isError)
{
    writeDiagnostic("Section markup (" + juce::String(line) + "): " + (isError ? "error" : "warning") + ": " +
                    toJuceString(message));
}

} // namespace tavrin::Layout
