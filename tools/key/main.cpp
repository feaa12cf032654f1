// melvora-key <in.wav>: runs "Learn key" over a recording as the plug-in would hear it, prints when
// and why the detection ended, and the proposed key as the last line (KeyTool.h).

#include "tools/host/WavFile.h"
#include "tools/key/KeyTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    const auto read = [](const std::string& path, std::string& error) -> std::optional<melvora::tools::Recording>
    {
        juce::String why;
        const auto audio = melvora::host::readWav(juce::File::getCurrentWorkingDirectory().getChildFile(path), why);
        if (!audio)
        {
            error = why.toStdString();
            return std::nullopt;
        }
        melvora::tools::Recording recording;
        recording.sampleRate = audio->sampleRate;
        for (int c = 0; c < audio->samples.getNumChannels(); ++c)
        {
            const float* samples = audio->samples.getReadPointer(c);
            recording.channels.emplace_back(samples, samples + audio->samples.getNumSamples());
        }
        return recording;
    };
    return melvora::tools::runKeyTool(std::vector<std::string>(argv + 1, argv + argc), read, std::cout, std::cerr);
}
