#include "plugin/processor/OutputScaleRoot.h"

#include "plugin/processor/PitchClasses.h"

#include <cmath>

namespace tavrin::melvora
{

namespace
{
// Exact for every float (doubles hold them all); the result is a whole number in −11..11.
int semitonesModuloOctave(float transpose) noexcept
{
    if (!std::isfinite(transpose))
        return 0;

    // Halves to the even neighbour whatever the floating-point rounding mode.
    const auto value = static_cast<double>(transpose);
    const auto isHalf = std::fabs(value - std::trunc(value)) == 0.5;
    const auto rounded = isHalf ? 2.0 * std::round(value / 2.0) : std::round(value);
    return static_cast<int>(std::fmod(rounded, static_cast<double>(pitchClasses)));
}
} // namespace

int outputScaleRootFor(float transpose, int inputScaleRoot) noexcept
{
    const auto sum = semitonesModuloOctave(transpose) + inputScaleRoot % pitchClasses;
    return ((sum % pitchClasses) + pitchClasses) % pitchClasses;
}

void updateOutputScaleRoot(StateModel& model)
{
    model.outputScaleRoot.setValueAsync(outputScaleRootFor(model.transpose.getValue(), model.inputScaleRoot.getValue()),
                                        DataBinding::ValueChangeSourceType::Internal);
}

} // namespace tavrin::melvora
