/*
 * A translucent page that covers the editor and states the minimum sample rate. It paints its
 * background and text style only under tvrLookAndFeel.
 */
#include "framework/ui/SampleRateWarningPage.h"

#include "framework/ui/TvrLookAndFeel.h"

namespace tavrin
{

SampleRateWarningPage::SampleRateWarningPage(float minimumSampleRateHz) : minimumSampleRate(minimumSampleRateHz)
{
    // The 0xd9 alpha of the fill lets the editor show through.
    setOpaque(false);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

void SampleRateWarningPage::setShown(bool show, int width, int height)
{
    setVisible(show);
    if (show)
        setSize(width, height);
}

juce::String SampleRateWarningPage::getText() const
{
    // Formatted with no decimals: 44100 gives "above 44100Hz".
    return "Please choose \n a sampling frequency \nabove " + juce::String(minimumSampleRate, 0) + "Hz\n";
}

void SampleRateWarningPage::paint(juce::Graphics& g)
{
    // Under any other look-and-feel, no background is drawn and the text keeps the context's
    // default colour and font.
    if (auto* lookAndFeel = dynamic_cast<tvrLookAndFeel*>(&getLookAndFeel()))
    {
        g.fillAll(
            lookAndFeel->findColour(tvrLookAndFeel::backgroundColourId).withAlpha(static_cast<juce::uint8>(0xd9)));
        g.setColour(lookAndFeel->findColour(juce::Label::textColourId));
        g.setFont(juce::Font("Roboto", "Regular", 18.0f));
    }

    g.drawFittedText(getText(), getLocalBounds(), juce::Justification::centred, 4, 0.0f);
}

} // namespace tavrin
