#pragma once

// What changes from run to run and shows on screen, read through replaceable functions so that tests
// can fix it: the current time (the year of the copyright line), the module's build date (the
// version label) and the mouse position on screen (where panels open). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

using TimeSource = juce::Time (*)();

inline TimeSource currentTimeSource = &juce::Time::getCurrentTime;
inline TimeSource buildDateSource = &juce::Time::getCompilationDate;

using MousePositionSource = juce::Point<int> (*)();

inline MousePositionSource mousePositionSource = &juce::Desktop::getMousePosition;

} // namespace tavrin
