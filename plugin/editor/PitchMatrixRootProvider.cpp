/*
 * Couples one root of a pitch matrix to a root binding, reaching the matrix only through a weak
 * reference. Once the matrix is gone, isDifferent answers false and valueChanged does nothing. An
 * event with no new value is ignored as well.
 */
#include "plugin/editor/PitchMatrixRootProvider.h"

namespace tavrin::melvora
{

PitchMatrixRootProvider::PitchMatrixRootProvider(PitchMatrix& matrix, Root which)
    : DataBinding::Provider<int>(which == inputRoot ? "PitchMatrixInputRoot" : "PitchMatrixOutputRoot",
                                 "PitchMatrixRoot"),
      root(which),
      matrixComponent(&matrix),
      removeHelper(this, matrixComponent)
{
}

PitchMatrix* PitchMatrixRootProvider::getMatrix() const
{
    // Once the matrix is deleted, the weak reference yields null, and so does the cast.
    return dynamic_cast<PitchMatrix*>(matrixComponent.get());
}

bool PitchMatrixRootProvider::isDifferent(const int& value)
{
    auto* matrix = getMatrix();
    if (matrix == nullptr)
        return false;
    return (root == inputRoot ? matrix->getInputRoot() : matrix->getOutputRoot()) != value;
}

void PitchMatrixRootProvider::valueChanged(const DataBinding::ValueChangedEvent<int>& event)
{
    auto* matrix = getMatrix();
    if (matrix == nullptr || event.newValue == nullptr)
        return;

    if (root == inputRoot)
        matrix->setInputRoot(*event.newValue);
    else
        matrix->setOutputRoot(*event.newValue);
}

} // namespace tavrin::melvora
