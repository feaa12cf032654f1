#pragma once

// Double-click on an editable label: with Shift, puts the label's reset value back as if the user
// had typed it (its provider takes it); otherwise opens the label's in-place editor, when the label
// may be edited. Owned by its label (deleted after it). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::melvora
{

class LabelMouseListener : public juce::MouseListener
{
public:
    // A void reset value means the label has none.
    LabelMouseListener(bool isEditable, juce::var valueToResetTo);

    // Listens to the label and is deleted after it.
    static void attach(juce::Label& label, bool isEditable, juce::var valueToResetTo);

    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    bool editable;
    juce::var resetValue;
};

} // namespace tavrin::melvora
