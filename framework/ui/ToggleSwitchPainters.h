#pragma once

// Painters for ToggleButton. Each reads the button's size, toggle state and enablement, its captions,
// font, corner radius and shadow depth (property keys in Palette.h) and its colours through lists of
// colour ids (ids below; fallbacks where nothing is specified). A disabled button draws every colour
// at half brightness. Hover and press change nothing but the box's outline. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// The sliding switch: the off caption left of a rounded, inner-shadowed track, the on caption right
// of it, a knob at the track's left end when off and its right end when on. Disabled: every colour at
// half brightness.
void paintToggleSwitch(juce::Graphics& g, juce::Button& button, bool shouldDrawButtonAsDown);

// A switch standing on end: the track at the left, full height, the knob at the bottom when off and
// at the top when on; captions right of it (on above, off below) when the height leaves room.
void paintVerticalToggleSwitch(juce::Graphics& g, juce::Button& button, bool shouldDrawButtonAsDown);

// The whole button as one box in the track's colours (its outline lit while the pointer is over it),
// with the caption of the current state centred.
void paintToggleBox(juce::Graphics& g, juce::Button& button, bool shouldDrawButtonAsDown);

// Colour ids of the painters: the 0x2000xx ids are shared by the whole family; an off-state lookup
// tries the off-specific id first.
namespace ToggleSwitchColourIds
{
enum
{
    captionOn = 0x200100,
    trackFillOn = 0x200101,
    trackOutlineOn = 0x200102,
    trackShadowOn = 0x200104,
    captionOff = 0x200105,
    trackFillOff = 0x200106,
    trackOutlineOff = 0x200107,
    trackShadowOff = 0x200109,
    boxHoverOutlineOn = 0x200103,
    boxHoverOutlineOff = 0x200108,
    verticalKnobOn = 0x200201,
    verticalKnobOff = 0x200202,
    knobOn = 0x200301,
    knobOff = 0x200302,
    familyCaption = 0x200000,
    familyTrackFill = 0x200001,
    familyTrackOutline = 0x200002,
    familyTrackShadow = 0x200003
};
} // namespace ToggleSwitchColourIds

} // namespace tavrin
