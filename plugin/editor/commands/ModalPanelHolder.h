#pragma once

// Owns a panel while it is modal over an editor, and deletes it at the first of four ends: its modal
// state ending (the panel's buttons, Escape), the editor being deleted, the editor's window leaving
// the screen with the panel left alone on it (a host withdraws a plug-in window it does not delete,
// or no window manager carries the panel), or whoever opened it calling close (the command's owner
// going away). The panel is a dialog of the editor's top-level window: a window manager that hides
// that window (minimised, another desktop or page) takes the panel along and brings it back, modal
// still, with what was changed in it. The panel takes the editor's scale on screen. After an end
// nothing touches the editor or the holder: the modal callback and the editor's deletion reach the
// holder only through weak references, and a deleted panel ends its modal state without a result
// reaching anyone. Message thread.

#include "framework/ui/Panel.h"
#include "framework/ui/ScreenPresenceWatch.h"

#include <memory>

namespace tavrin::melvora
{

class ModalPanelHolder final : private juce::ComponentListener
{
public:
    // Shows the panel modally, centred over the editor's screen bounds as the X server has them now,
    // or without an editor where the panel places itself. Nothing opens (the reference is empty) where
    // the editor's window is off the screen.
    static juce::WeakReference<ModalPanelHolder> open(std::unique_ptr<Panel> panel, juce::Component* editor);

    // Ends the holder if it is still open; the reference is cleared.
    static void close(juce::WeakReference<ModalPanelHolder>& holder);

    Panel& getPanel() const { return *panel; }

private:
    ModalPanelHolder(std::unique_ptr<Panel> panelToHold, juce::Component* editor);
    ~ModalPanelHolder() override;

    void componentBeingDeleted(juce::Component&) override { delete this; }

    std::unique_ptr<Panel> panel;
    juce::Component::SafePointer<juce::Component> watchedEditor;
    // Where the editor's window has left the screen without the panel, the panel ends as at the
    // editor's deletion, nothing applied, as Cancel: kept modal, it would block every other editor of
    // the process until a window that may never return came back.
    std::unique_ptr<ScreenPresenceWatch> editorOnScreen;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ModalPanelHolder)
    JUCE_DECLARE_NON_COPYABLE(ModalPanelHolder)
};

} // namespace tavrin::melvora
