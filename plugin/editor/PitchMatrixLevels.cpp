#include "plugin/editor/PitchMatrix.h"

#include <cmath>

namespace tavrin::melvora
{

namespace
{

// 86.13281 updates per second (44100 / 512): the rate the smoothing times were chosen for.
float smoothingCoefficient(double seconds)
{
    return static_cast<float>(1.0 - std::exp(-2.2 / (seconds * 86.13281)));
}

// The display step of a level on the square-root scale.
float displayStep(float level)
{
    const auto step =
        std::floor(std::sqrt(level) * static_cast<float>(PitchMatrix::ChromaRepainter::displaySteps) + 0.5f);
    return step * step;
}

} // namespace

float PitchMatrix::ChromaRepainter::riseCoefficient()
{
    static const float rise = smoothingCoefficient(0.1);
    return rise;
}

float PitchMatrix::ChromaRepainter::fallCoefficient()
{
    static const float fall = smoothingCoefficient(0.03);
    return fall;
}

PitchMatrix::ChromaRepainter::ChromaRepainter(PitchMatrix& owner, ChromaSource source)
    : matrix(owner),
      chroma(std::move(source))
{
}

void PitchMatrix::ChromaRepainter::timerCallback()
{
    const auto intensities = chroma ? chroma() : std::array<float, 12>{};
    for (int k = 0; k < 12; ++k)
        updateLevel(((k - matrix.inputRoot) % 12 + 12) % 12, intensities[static_cast<size_t>(k)]);

    const auto mapping = matrix.mappingManager.getMapping();
    for (int i = 0; i < 12; ++i)
    {
        if (!changed[static_cast<size_t>(i)])
            continue;
        if (mapping.isActive(i))
            matrix.repaintCell(i, mapping.getTarget(i));
        changed[static_cast<size_t>(i)] = false;
    }
}

void PitchMatrix::ChromaRepainter::updateLevel(int index, float intensity)
{
    if (index < 0 || index >= 12)
        return;

    auto& level = levels[static_cast<size_t>(index)];
    // An infinite intensity would stay infinite through every fall and keep the cell lit for ever;
    // it counts as silence, and so does a NaN.
    const float x = std::isfinite(intensity) ? std::abs(12.0f * intensity) : 0.0f;
    const float a = level;
    float b = x > a ? (1.0f - riseCoefficient()) * a + riseCoefficient() * x : (1.0f - fallCoefficient()) * a;

    const float before = displayStep(a);
    const float after = displayStep(b);
    if (after == 0.0f)
        b = 0.0f;
    if (after != before)
        changed[static_cast<size_t>(index)] = true;
    level = b;
}

float PitchMatrix::ChromaRepainter::getLevel(int index) const
{
    return index >= 0 && index < 12 ? levels[static_cast<size_t>(index)] : 0.0f;
}

} // namespace tavrin::melvora
