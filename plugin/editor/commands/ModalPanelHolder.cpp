#include "plugin/editor/commands/ModalPanelHolder.h"

#include "framework/ui/DesktopWindows.h"

namespace tavrin::melvora
{

namespace
{
// Cancel is for good: the editor's window is taken as left alone when two looks in a row, 0.2 s apart,
// find it so.
constexpr int lookIntervalMs = 200;
constexpr int looksToCancel = 2;
} // namespace

juce::WeakReference<ModalPanelHolder> ModalPanelHolder::open(std::unique_ptr<Panel> panel, juce::Component* editor)
{
    // A click handled after the host hid the editor's window: the panel would show alone.
    if (editor != nullptr && ScreenPresenceWatch::isOffScreen(*editor))
        return {};
    const auto area = editor != nullptr ? screenBoundsNow(*editor) : juce::Rectangle<int>();
    auto* holder = new ModalPanelHolder(std::move(panel), editor);
    juce::WeakReference<ModalPanelHolder> reference(holder);

    holder->panel->runModal(area,
                            [reference](int)
                            {
                                if (auto* open = reference.get())
                                    delete open;
                            });
    return reference;
}

void ModalPanelHolder::close(juce::WeakReference<ModalPanelHolder>& holder)
{
    delete holder.get();
    holder = nullptr;
}

ModalPanelHolder::ModalPanelHolder(std::unique_ptr<Panel> panelToHold, juce::Component* editor)
    : panel(std::move(panelToHold)),
      watchedEditor(editor)
{
    panel->setEditor(editor);
    if (editor != nullptr)
    {
        editor->addComponentListener(this);
        editorOnScreen = std::make_unique<ScreenPresenceWatch>(
            *editor, *panel, lookIntervalMs, looksToCancel, [this] { delete this; },
            [this](bool carried) { panel->setCarriedAway(carried); });
    }
}

ModalPanelHolder::~ModalPanelHolder()
{
    masterReference.clear();
    if (auto* editor = watchedEditor.getComponent())
        editor->removeComponentListener(this);
    // Deleting a modal panel ends its modal state; the callback then finds the holder gone.
    panel.reset();
}

} // namespace tavrin::melvora
