#pragma once

// What changes from run to run and shows on screen, read through replaceable functions so that tests
// can fix it: the current time (the year of the copyright line) and the module's build date (the
// version label). Message thread.

#include <juce_core/juce_core.h>

namespace tavrin
{

using TimeSource = juce::Time (*)();

inline TimeSource currentTimeSource = &juce::Time::getCurrentTime;
inline TimeSource buildDateSource = &juce::Time::getCompilationDate;

} // namespace tavrin
