#pragma once

// The names under which the Peer's component factory keeps the controls that one place makes and
// another couples, styles or looks up; a control named only where it is made keeps its name there.
// The view buttons are named in EditorViews.h, the knobs after their parameters (PeerKnobs.h).

namespace tavrin::melvora::PeerControlNames
{
inline constexpr const char* layoutRoot = "layoutRoot";
inline constexpr const char* inputScaleRootComboBox = "InputScaleRootComboBox";
inline constexpr const char* inputScaleRootUpButton = "InputScaleRootUpButton";
inline constexpr const char* inputScaleRootDownButton = "InputScaleRootDownButton";
inline constexpr const char* inputScaleComboBox = "InputScaleComboBox";
inline constexpr const char* outputScaleRootLabel = "OutputScaleRootLabel";
inline constexpr const char* outputScaleComboBox = "OutputScaleComboBox";
inline constexpr const char* pitchCorrectSlider = "PitchCorrectSlider";
inline constexpr const char* transposeEditor = "TransposeEditor";
inline constexpr const char* transposeUpButton = "TransposeUpButton";
inline constexpr const char* transposeDownButton = "TransposeDownButton";
inline constexpr const char* contentBorder = "ContentBorder";
inline constexpr const char* logoSimpleView = "LogoSimpleView";
inline constexpr const char* preferencesButton = "PreferencesButton";
inline constexpr const char* helpButton = "HelpButton";
} // namespace tavrin::melvora::PeerControlNames
