#include "framework/ui/CompositingWatch.h"

#include "framework/ui/DesktopWindows.h"

namespace tavrin
{

namespace
{
// Each look costs two short round trips to the X server; a black frame for a quarter of a second is
// tolerable.
constexpr int pollIntervalMs = 250;
} // namespace

CompositingWatch::CompositingWatch(std::function<void()> onChange) : changed(std::move(onChange))
{
}

CompositingWatch::~CompositingWatch()
{
    stopTimer();
}

void CompositingWatch::follow(bool shouldFollow)
{
    if (shouldFollow == isTimerRunning())
        return;

    if (shouldFollow)
    {
        blending = displayBlendsTransparentWindows();
        startTimer(pollIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

bool CompositingWatch::blends() const
{
    return isTimerRunning() ? blending : displayBlendsTransparentWindows();
}

void CompositingWatch::timerCallback()
{
    const bool now = displayBlendsTransparentWindows();
    if (now == blending)
        return;
    blending = now;
    if (changed)
        changed();
}

} // namespace tavrin
