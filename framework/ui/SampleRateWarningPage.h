#pragma once

// The notice that covers the editor while the host's sample rate is below what the effect supports:
// the base look-and-feel's background, mostly opaque, with the minimum rate in words. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class SampleRateWarningPage : public juce::Component
{
public:
    explicit SampleRateWarningPage(float minimumSampleRateHz);

    // Shows or hides the page; when shown it takes the size, at its current position.
    void setShown(bool show, int width, int height);

    juce::String getText() const;

    void paint(juce::Graphics& g) override;

private:
    float minimumSampleRate;
};

} // namespace tavrin
