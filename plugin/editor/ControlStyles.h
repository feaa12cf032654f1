#pragma once

// The plug-in's look for each kind of control: each operation installs a look-and-feel on one or a
// few components and sets their colours and a few behaviours. Looks of one kind are shared and live
// as long as their last user (SharedLookAndFeel.h); the combo boxes each own a look of their own.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::melvora
{

struct RotarySliderStyle
{
    struct Settings
    {
        juce::String unit;
        double minimum = 0.0;
        double maximum = 1.0;
        double interval = 0.0;
        double defaultValue = 0.0;
        bool hasDefault = false;
    };

    static void apply(juce::Slider& slider, const Settings& settings);
};

struct LabelStyle
{
    static void apply(juce::Label& label, juce::Justification justification, float fontHeight, juce::Colour colour,
                      bool editable);
};

struct ComboBoxStyle
{
    static void apply(juce::ComboBox& comboBox, int connectedEdgeFlags, juce::BorderSize<int> textInsets,
                      float fontHeight, juce::Colour colour);
};

// For the microtuning editor's editable preset box.
struct PresetComboBoxStyle
{
    static void apply(juce::ComboBox& comboBox, juce::BorderSize<int> textInsets, float fontHeight);
};

struct TextButtonStyle
{
    static void apply(juce::TextButton& button);
};

// A dialog opened without an owner takes no look from one: this gives it the text buttons' look, whose
// icons and faces it paints with, and which its buttons then share.
struct DialogStyle
{
    static void apply(juce::Component& dialog);
};

struct PitchCorrectSliderStyle
{
    static void apply(juce::Slider& slider);
};

struct MicrotuningSliderStyle
{
    static void apply(juce::Slider& slider, bool enabled);
    // Only the track colour follows whether the slider's pitch class is active.
    static void setEnabledColour(juce::Slider& slider, bool enabled);
};

struct ProductInformationButtonsStyle
{
    static void apply(juce::Button& preferences, juce::Button& help);
};

} // namespace tavrin::melvora
