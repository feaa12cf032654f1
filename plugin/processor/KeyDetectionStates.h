#pragma once

// The states of the Learn key, as the state model's `keyDetectionState` holds them. The editor's
// buttons move idle to detecting (Learn key), detecting to idle (Cancel), ready to apply (Apply) and
// ready to idle (Discard); the processor moves detecting to ready when a result is in, and apply to
// idle once the result is in the input scale.

namespace tavrin::melvora::KeyDetectionStates
{
inline constexpr int idle = 0;
inline constexpr int detecting = 1;
inline constexpr int ready = 2;
inline constexpr int apply = 3;
} // namespace tavrin::melvora::KeyDetectionStates
