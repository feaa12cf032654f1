// melvora-key <in.wav>: runs "Learn key" over a recording as the plug-in would hear it and prints the
// proposed key as the last line ("F# minor", "Bb major", or "none" when the recording ends before
// the detection does or no key is found). Exits 2 on a usage or file error.

#include "tools/host/WavFile.h"
#include "tools/key/KeyOfAudio.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: melvora-key <in.wav>\n";
        return 2;
    }
    juce::String error;
    const auto audio = melvora::host::readWav(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]), error);
    if (!audio)
    {
        std::cerr << "melvora-key: " << error << "\n";
        return 2;
    }

    std::vector<std::vector<float>> channels;
    for (int c = 0; c < audio->samples.getNumChannels(); ++c)
    {
        const float* samples = audio->samples.getReadPointer(c);
        channels.emplace_back(samples, samples + audio->samples.getNumSamples());
    }
    const auto proposal = melvora::tools::keyOfAudio(channels, audio->sampleRate);
    if (!proposal.ended)
        std::cout << "the recording ended before the detection did\n";
    std::cout << melvora::tools::keyProposalName(proposal) << std::endl;
    return 0;
}
