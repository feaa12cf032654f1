// Writes the fingerprints of the engine runs in EngineSketch.h as C++ initialisers, to stdout:
// run on a build of the engine whose output is the reference, into EngineSketchReference.inc.
// With --native the runs take this processor's level instead of the portable one, to compare two
// builds' processor-specific paths on one machine. With --mono-hashes it writes only the mono
// runs' bit hashes, keyed by this processor's estimates, for EngineSketchMonoHashes.inc.

#include "tests/dsp/engine/EngineSketch.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace
{
void printMonoHashes()
{
    const std::uint64_t estimates = engineSketch::estimateFingerprint();
    for (const engineSketch::Scenario& s : engineSketch::scenarios())
    {
        if (s.channels != 1)
            continue;
        const engineRun::Processed r = engineSketch::runScenario(s);
        std::printf("{0x%016" PRIx64 "ull, \"%s\", 0x%016" PRIx64 "ull},\n", estimates, s.name().c_str(),
                    engineSketch::sketch(r.out.at(0)).bitsHash);
    }
}

void printSketches(bool native)
{
    for (const engineSketch::Scenario& s : engineSketch::scenarios())
    {
        const engineRun::Processed r = engineSketch::runScenario(s, ! native);
        std::printf("{\"%s\", {\n", s.name().c_str());
        for (const std::vector<float>& channel : r.out)
        {
            const engineSketch::ChannelSketch c = engineSketch::sketch(channel);
            std::printf("  {0x%016" PRIx64 "ull, {\n", c.bitsHash);
            for (const engineSketch::BlockSketch& b : c.blocks)
            {
                std::printf("    {%a, {", b.l1);
                for (const double p : b.projection)
                    std::printf("%a, ", p);
                std::printf("}},\n");
            }
            std::printf("  }},\n");
        }
        std::printf("}},\n");
    }
}
} // namespace

int main(int argc, char** argv)
{
    const std::string_view option = argc > 1 ? argv[1] : "";
    std::printf("// Written by melvora-record-engine-sketch; do not edit.\n");
    if (option == "--mono-hashes")
        printMonoHashes();
    else
        printSketches(option == "--native");
    return 0;
}
