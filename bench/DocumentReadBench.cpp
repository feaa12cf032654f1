// Reading outside documents of 1 MiB, side by side with a plain one of the same size.
// Processor/StateRead/<kind>: parseStateDocument on a host block holding the document.
// Processor/SettingsList/<kind>/<form>: opening the settings and listing the presets, as the preset
// menu does, with the document as the presets entry of a compressed settings file (form 0) or of one
// in the framework's XML form (form 1).
// Kinds, by argument: 0 plain (one attribute of plain text); the character-reference-dense documents
// the screen still accepts, at their worst: 1 one attribute of references, 2 references after 32 kB
// of text, 3 names of a hundred references each, 4 references in text; and 5 the 1 MiB attribute of
// "&amp;" that it refuses.
// Counters: ms = milliseconds per read; vsPlain = that time over the plain document's, measured in
// the same iterations.

#include "plugin/editor/MicrotuningPresetStore.h"
#include "plugin/settings/DocumentScreen.h"
#include "plugin/processor/StateDocument.h"
#include "plugin/settings/UserSettings.h"
#include "tests/plugin/processor/StateDocumentTexts.h"
#include "tests/support/MarkupText.h"
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{
using melvora::bench::sideBySide;
using melvora::test::repeated;
using tavrin::melvora::DocumentVerdict;
using tavrin::melvora::maxDocumentBytes;
using tavrin::melvora::screenDocument;

constexpr std::size_t documentBytes = maxDocumentBytes - 256; // room for the settings file around it

// `inside` in a "melvoraPlugin" element, with a plain attribute filling it to documentBytes.
std::string document(const std::string& inside)
{
    const std::string open = "<melvoraPlugin>", close = "<p p=\"\"/></melvoraPlugin>";
    const auto used = open.size() + inside.size() + close.size();
    const auto fill = used < documentBytes ? documentBytes - used : 0;
    return open + inside + "<p p=\"" + std::string(fill, 'x') + "\"/></melvoraPlugin>";
}

// The document of shape(n) for the largest n that the screen accepts.
std::string densest(const std::function<std::string(std::size_t)>& shape)
{
    std::size_t low = 0, high = documentBytes;
    while (low < high)
    {
        const auto middle = (low + high + 1) / 2;
        const auto text = shape(middle);
        if (text.size() <= documentBytes && screenDocument(document(text)) == DocumentVerdict::accepted)
            low = middle;
        else
            high = middle - 1;
    }
    return document(shape(low));
}

const std::string& kind(int which)
{
    static const std::string kinds[] = {
        document(""),
        densest([](std::size_t n) { return "<a a=\"" + repeated("&#128512;", n) + "\"/>"; }),
        densest([](std::size_t n) { return "<a a=\"" + std::string(32768, 'x') + repeated("&#128512;", n) + "\"/>"; }),
        densest([](std::size_t n) { return repeated("<Preset Name=\"" + repeated("&#128512;", 100) + "\"/>", n); }),
        document("<a>" + repeated("&amp;", (documentBytes - 64) / 5) + "</a>"),
        "<melvoraPlugin a=\"" + repeated("&amp;", (documentBytes - 64) / 5) + "\"/>",
    };
    return kinds[which];
}

void stateRead(benchmark::State& state)
{
    const auto block = tavrin::test::StateDocumentTexts::wrap(kind(static_cast<int>(state.range(0))));
    const auto plain = tavrin::test::StateDocumentTexts::wrap(kind(0));
    const auto read = [](const juce::MemoryBlock& b)
    {
        return [&b]
        { benchmark::DoNotOptimize(tavrin::melvora::parseStateDocument(b.getData(), static_cast<int>(b.getSize()))); };
    };
    std::function<void()> readKind = read(block), readPlain = read(plain);
    sideBySide(state, readKind, readPlain, "Plain");
}

// A settings folder of its own for each document, and the list read from a fresh settings object.
class SettingsFolder
{
public:
    SettingsFolder(const std::string& presets, bool asXml)
    {
        folder.createDirectory();
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        tavrin::melvora::UserSettings settings;

        const auto file = settings.getPropertiesFile()->getFile();

        if (asXml && file.getParentDirectory().createDirectory())
            file.replaceWithText(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"MicrotuningPresets\">" +
                presets + "</VALUE>\n</PROPERTIES>\n");
        else
            settings.getPropertiesFile()->setValue(
                "MicrotuningPresets", juce::String::fromUTF8(presets.data(), static_cast<int>(presets.size())));
    }

    ~SettingsFolder() { folder.deleteRecursively(); }

    void list() const
    {
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        tavrin::melvora::UserSettings settings;
        tavrin::melvora::MicrotuningPresetStore store(&settings);
        benchmark::DoNotOptimize(store.getPresets());
    }

private:
    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("melvora-bench-settings", "");
    const std::string path = folder.getFullPathName().toStdString();
};

void settingsList(benchmark::State& state)
{
    const bool asXml = state.range(1) != 0;
    const SettingsFolder withKind(kind(static_cast<int>(state.range(0))), asXml);
    const SettingsFolder plain(kind(0), asXml);
    std::function<void()> readKind = [&] { withKind.list(); }, readPlain = [&] { plain.list(); };
    sideBySide(state, readKind, readPlain, "Plain");
}
} // namespace

BENCHMARK(stateRead)->Name("Processor/StateRead")->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(settingsList)
    ->Name("Processor/SettingsList")
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
