#pragma once

// The editor's single child, which holds the user interface. It opens at the size of the default
// view (2: 474 x 453); the editor follows its size. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class Peer : public juce::Component
{
public:
    static constexpr int defaultWidth = 474;
    static constexpr int defaultHeight = 453;

    Peer();

private:
    JUCE_DECLARE_NON_COPYABLE(Peer)
};
