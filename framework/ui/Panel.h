#pragma once

// A floating panel over the editor: centred over its owner, over the editor under the mouse or over
// the display, with a drop shadow; dragged by its background, kept inside its parent while dragged;
// closed by Escape and optionally by a double click or a click outside it. Without an owner it opens
// as a window of its own, inside the work area of its display and at the scale on screen of the
// editor it opens over, where it was placed whatever frame a window manager puts around it.
//
// Modal runs are asynchronous: show() returns at once and the callback given to it receives the
// result when the modal state ends (Escape gives 0). A kept panel's modal state lasts while a window
// manager minimises the panel with its editor's window. A panel that is not keptAfterDismiss deletes
// itself when its modal state ends, when it is clicked outside (if asked to), and when the editor it
// watches (its target) hides or is deleted; a kept panel belongs to its creator and is never deleted
// by those paths. Message thread only.

#include "framework/ui/DropShadowFX.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <optional>

namespace tavrin
{

class Panel : public juce::Component, public juce::ComponentListener
{
public:
    using ResultCallback = std::function<void(int result)>;

    Panel(juce::Rectangle<int> initialBounds, bool closesOnOutsideClick, juce::Component* owner);
    ~Panel() override;

    // Positions, attaches and shows the panel; with `modal` set it is modal from then on and
    // onDismissed (if any) receives the result. An area of at least 1 x 1 is where to centre it.
    void show(juce::Rectangle<int> area = {}, ResultCallback onDismissed = {});
    // Marks the panel as its creator's, then shows it modally.
    void runModal(juce::Rectangle<int> area, ResultCallback onDismissed);
    // From any thread: show() with an empty area, run on the message thread; blocks until it has run.
    void showOnMessageThread();

    void close() { exitModalState(0); }
    // While a window manager has taken the panel's window off the screen with its editor's, the
    // shadow (a window no window manager carries) goes too.
    void setCarriedAway(bool away) { shadow.setOwnerWindowHidden(away); }
    void closeWithResult(int r);

    virtual juce::Component* getTargetComponent();
    virtual int getResult() { return result; }

    // The editor a panel without an owner opens over: when shown, the panel takes its scale on screen
    // and is a dialog of the top-level window that shows it, which a window manager carries with that
    // window. Without one, the panel takes its watched target's scale.
    void setEditor(juce::Component* editor) { editorOpenedOver = editor; }
    float getDesktopScaleFactor() const override;

    juce::Component* getOwner() const { return owner.get(); }
    juce::Component* getWatchedTarget() const { return target.get(); }
    const DropShadowFX& getShadow() const { return shadow; }
    bool isClosing() const { return closing.load() != 0; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void broughtToFront() override;
    void moved() override;
    bool canModalEventBeSentToComponent(const juce::Component*) override { return false; }
    void inputAttemptWhenModal() override;
    void minimisationStateChanged(bool minimised) override;

    void componentVisibilityChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;

    // Set by a subclass or the creator before show().
    bool modal = true;
    bool keptAfterDismiss = false;
    bool closesOnDoubleClick = false;

protected:
    // The size to open at as a window of its own, given the size it would take and the most it may:
    // as wide as the area it is centred over (its editor) and within its display's work area, in the
    // panel's own scale. The size given, by default.
    virtual juce::Point<int> sizeOnScreen(juce::Point<int> size, juce::Point<int>) const { return size; }

    int result = 0;

private:
    juce::ModalComponentManager::Callback* modalEndCallback();
    void modalStateEnded(int result);
    void stopWatchingTarget();
    void deleteSelf();
    // The top-left corner, in the panel's own scale, of a window of `size` centred on a screen point.
    juce::Point<int> placeOnScreen(juce::Point<int> centre, juce::Point<int> size) const;
    juce::Point<int> mostOnScreen(juce::Rectangle<int> area, juce::Point<int> centre) const;
    void moveToThePlaceAsked();

    juce::WeakReference<juce::Component> owner;
    DropShadowFX shadow{juce::DropShadow(juce::Colour(0x90000000), 4, {})};
    bool closesOnOutsideClick;
    juce::Point<int> dragStart;
    juce::Rectangle<int> initialBounds;
    juce::WeakReference<juce::Component> target;
    juce::WeakReference<juce::Component> editorOpenedOver;
    float scale = 1.0f; // of a panel without an owner, relative to the desktop's
    std::atomic<int> closing{0};
    ResultCallback dismissed;
    bool endedByMinimising = false;
    // Where the panel's window was asked to show, while a window manager frames it, and until when
    // (the message thread's milliseconds) a move of the window shown is the window manager's.
    static constexpr juce::uint32 settlingMs = 1000;
    std::optional<juce::Point<int>> placeAsked;
    std::optional<juce::uint32> settledBy;

    JUCE_DECLARE_NON_COPYABLE(Panel)
};

} // namespace tavrin
