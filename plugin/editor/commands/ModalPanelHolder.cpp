#include "plugin/editor/commands/ModalPanelHolder.h"

namespace tavrin::melvora
{

juce::WeakReference<ModalPanelHolder> ModalPanelHolder::open(std::unique_ptr<Panel> panel, juce::Component* editor)
{
    const auto area = editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
    auto* holder = new ModalPanelHolder(std::move(panel), editor);
    juce::WeakReference<ModalPanelHolder> reference(holder);
    holder->panel->setScaleSource(editor);

    holder->panel->runModal(area,
                            [reference](int)
                            {
                                if (auto* open = reference.get())
                                    delete open;
                            });
    if (editor != nullptr)
        holder->panel->followOnScreen();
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
    if (editor != nullptr)
    {
        editor->addComponentListener(this);
        editorOnScreen = std::make_unique<ScreenPresenceWatch>(
            *editor, [this](bool shown) { panel->setShownOnScreen(shown); }, [this] { delete this; });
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
