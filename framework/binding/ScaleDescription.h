#pragma once

// A piecewise-linear map between a plain value and the host's normalised 0..1, given by points in
// ascending order of both members, the first at normalised 0 and the last at 1. Plain values beyond
// the ends give 0 or 1; normalised values are clamped to 0..1. Defined results where the points do
// not allow an answer: an empty scale gives 0 everywhere (also as minimum and maximum), a plain value
// that falls between no pair (NaN) gives 0, a NaN normalised value counts as 0, and neighbouring
// points with equal values give the first point's value. Immutable after construction; any thread.

#include <string>
#include <vector>

namespace tavrin
{

class ScaleDescription
{
public:
    struct Point
    {
        float plain = 0.0f;
        float normalised = -1.0f;

        bool isBelowTop() const noexcept { return normalised < 1.0f; }
        bool isAboveBottom() const noexcept { return normalised > 0.0f; }
    };

    ScaleDescription() = default;
    ScaleDescription(std::vector<Point> scalePoints, std::string scaleName);
    virtual ~ScaleDescription() = default;

    ScaleDescription(const ScaleDescription&) = default;
    ScaleDescription& operator=(const ScaleDescription&) = default;

    float toNormalised(float plain) const noexcept;
    float toPlain(float normalised) const noexcept;

    float getMinimum() const noexcept { return points.empty() ? 0.0f : points.front().plain; }
    float getMaximum() const noexcept { return points.empty() ? 0.0f : points.back().plain; }

    // The default point {0, -1} for an index out of range.
    Point getPoint(int index) const noexcept;
    int getNumPoints() const noexcept { return static_cast<int>(points.size()); }
    const std::string& getName() const noexcept { return name; }

private:
    // Along the first pair of neighbours whose from-members enclose x, the to-member at x; 0 for none.
    float interpolate(float x, float Point::*from, float Point::*to) const noexcept;

    std::vector<Point> points;
    std::string name;
};

} // namespace tavrin
