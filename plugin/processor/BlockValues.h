#pragma once

// The audio thread's copies of the four bindings that one processed block reads and may change,
// taken at the start of the block and handed back when it ends (a changed copy posts one message to
// the message thread; an unchanged block allocates nothing). Audio thread only.
// The members end in reverse order: Transpose is handed back first, InputScale last.

#include "framework/binding/ScopedAudioThreadValue.h"

namespace tavrin::melvora
{

struct BlockValues
{
    BlockValues(DataBinding::Binding<int>& inputScaleBinding, DataBinding::Binding<int>& inputScaleRootBinding,
                DataBinding::Binding<int>& outputScaleBinding, DataBinding::Binding<float>& transposeBinding) noexcept
        : inputScale(inputScaleBinding),
          inputScaleRoot(inputScaleRootBinding),
          outputScale(outputScaleBinding),
          transpose(transposeBinding)
    {
    }

    ScopedAudioThreadValue<int> inputScale;
    ScopedAudioThreadValue<int> inputScaleRoot;
    ScopedAudioThreadValue<int> outputScale;
    ScopedAudioThreadValue<float> transpose;
};

} // namespace tavrin::melvora
