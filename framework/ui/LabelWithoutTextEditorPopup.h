#pragma once

// A label whose in-place editor has no context menu. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class LabelWithoutTextEditorPopup : public juce::Label
{
public:
    using juce::Label::Label;

protected:
    juce::TextEditor* createEditorComponent() override;
};

} // namespace tavrin
