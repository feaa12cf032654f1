#pragma once

// The Learn key area of the header: its seven controls, the buttons' couplings to the processor's
// key-detection state, and the switch that shows the controls of each state (the start button when
// idle; the animation and Cancel while detecting; Apply, the result and Discard when a result is
// ready; nothing while it is applied), which the Peer's callback on that state runs. The controls
// are kept in the Peer's component factory under the names below and placed in the sections under
// "*/LearnKey".
//
// Ownership: the Peer owns the area and the providers it registers, and clears those before the
// area goes. Message thread only.

#include "framework/binding/Provider.h"

class MelvoraPlugin;
class Peer;

namespace tavrin::melvora
{
class LearnKeyArea
{
public:
    static constexpr const char* startButton = "KeyDetectionStartButton";
    static constexpr const char* animation = "KeyDetectionAnimation";
    static constexpr const char* cancelButton = "KeyDetectionCancelButton";
    static constexpr const char* applyButton = "KeyDetectionApplyButton";
    static constexpr const char* result = "KeyDetectionResult";
    static constexpr const char* resultLabel = "KeyDetectionResultLabel";
    static constexpr const char* discardButton = "KeyDetectionDiscardButton";

    LearnKeyArea(Peer& peer, MelvoraPlugin& processor);

    void createControls();
    // The buttons that set the state.
    void registerProviders(juce::OwnedArray<DataBinding::ProviderBase>& providers);
    // Places the controls of the state the binding holds now; the Peer calls it on every change.
    void showState();

private:
    Peer& peer;
    MelvoraPlugin& processor;

    JUCE_DECLARE_NON_COPYABLE(LearnKeyArea)
};
} // namespace tavrin::melvora
