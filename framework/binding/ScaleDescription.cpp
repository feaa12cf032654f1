/*
 * Maps plain values to normalised ones and back. toNormalised handles the ends before
 * interpolating, and toPlain clamps its input first. Both share interpolate, which is handed
 * member pointers, so one walk over the points serves both directions.
 */
#include "framework/binding/ScaleDescription.h"

#include <algorithm>
#include <cmath>

namespace tavrin
{

ScaleDescription::ScaleDescription(std::vector<Point> scalePoints, std::string scaleName)
    : points(std::move(scalePoints)),
      name(std::move(scaleName))
{
}

float ScaleDescription::toNormalised(float plain) const noexcept
{
    if (points.empty() || plain <= points.front().plain)
        return 0.0f;

    if (plain >= points.back().plain)
        return 1.0f;

    return interpolate(plain, &Point::plain, &Point::normalised);
}

float ScaleDescription::toPlain(float normalised) const noexcept
{
    // std::clamp alone would pass NaN through, so NaN is turned into 0 first.
    const auto clamped = std::isnan(normalised) ? 0.0f : std::clamp(normalised, 0.0f, 1.0f);
    return interpolate(clamped, &Point::normalised, &Point::plain);
}

float ScaleDescription::interpolate(float x, float Point::*from, float Point::*to) const noexcept
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& p = points[i];
        const auto& q = points[i + 1];

        if (p.*from <= x && x <= q.*from)
        {
            // Equal neighbouring values would divide by zero, so the first point's value is used.
            if (q.*from == p.*from)
                return p.*to;

            // Example: with points {0,0}, {10,0.5}, {20,1}, a plain 15 falls in the second pair,
            // giving 0.5 + 5/10 * 0.5 = 0.75.
            return p.*to + (x - p.*from) / (q.*from - p.*from) * (q.*to - p.*to);
        }
    }

    // This is reached with fewer than two points, or with an x that no pair encloses, such as NaN.
    return 0.0f;
}

ScaleDescription::Point ScaleDescription::getPoint(int index) const noexcept
{
    return index >= 0 && index < getNumPoints() ? points[static_cast<size_t>(index)] : Point{};
}

} // namespace tavrin
