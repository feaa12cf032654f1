#pragma once

// Keeps one of the pitch matrix's roots (input or output) equal to a root binding. Detaches itself
// from the binding when the matrix is deleted. Message thread.

#include "framework/binding/ComponentProviderRemoveHelper.h"
#include "plugin/editor/PitchMatrix.h"

namespace tavrin::melvora
{

class PitchMatrixRootProvider final : public DataBinding::Provider<int>
{
public:
    enum Root
    {
        inputRoot = 0,
        outputRoot = 1
    };

    PitchMatrixRootProvider(PitchMatrix& matrix, Root which);

    bool isDifferent(const int& value) override;
    void valueChanged(const DataBinding::ValueChangedEvent<int>& event) override;

private:
    PitchMatrix* getMatrix() const;

    Root root;
    juce::WeakReference<juce::Component> matrixComponent;
    DataBinding::ComponentProviderRemoveHelper<int> removeHelper;
};

} // namespace tavrin::melvora
