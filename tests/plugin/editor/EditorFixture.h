#pragma once

// A processor with its editor open, as a host has it, for the editor's tests: the controls are looked
// up by name in the Peer, and their bounds read in the Peer's coordinates.

#include "plugin/editor/MelvoraPluginEditor.h"
#include "plugin/editor/MicrotuningEditor.h"
#include "plugin/processor/MelvoraPlugin.h"
#include "plugin/processor/SelectedViews.h"
#include "tests/framework/ui/DesktopFixture.h"

#include <memory>
#include <stdexcept>

namespace tavrin::test
{

class EditorFixture : public DesktopFixture
{
protected:
    EditorFixture() : editor(processor->createEditor()) {}

    ~EditorFixture() override
    {
        editor.reset();
        processor.reset();
    }

    Peer& peer() { return *findPeer(*editor); }
    melvora::StateModel& model() { return processor->getStateModel(); }
    juce::Component* control(const juce::String& name) { return peer().getComponents().find(name); }

    template <typename T>
    T& controlAs(const juce::String& name)
    {
        auto* found = peer().getComponents().find<T>(name);
        if (found == nullptr)
            throw std::runtime_error(("no control " + name).toStdString());
        return *found;
    }

    juce::Rectangle<int> boundsInPeer(juce::Component& component)
    {
        return peer().getLocalArea(&component, component.getLocalBounds());
    }

    // Visible itself and in every parent up to the Peer: what a person would see with the editor open.
    bool shown(juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (!c->isVisible())
                return false;
            if (c == &peer())
                return true;
        }
        return false;
    }

    void setView(int view) { model().selectedView.setValue(view, DataBinding::ValueChangeSourceType::Internal); }

    // Null when the view does not show.
    melvora::MicrotuningEditor* openMicrotuningView()
    {
        setView(melvora::SelectedViews::microtuning);
        melvora::MicrotuningEditor* microtuning = nullptr;
        const bool shows = runUntil(
            [&] {
                return (microtuning = findOnDesktop<melvora::MicrotuningEditor>()) != nullptr &&
                       microtuning->isShowing();
            });
        return shows ? microtuning : nullptr;
    }

    void setLearnKeyState(int state)
    {
        model().keyDetectionState.setValue(state, DataBinding::ValueChangeSourceType::Internal);
    }

    static Peer* findPeer(juce::Component& editorComponent)
    {
        for (auto* child : editorComponent.getChildren())
            if (auto* candidate = dynamic_cast<Peer*>(child))
                return candidate;
        return nullptr;
    }

    std::unique_ptr<MelvoraPlugin> processor = std::make_unique<MelvoraPlugin>();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace tavrin::test
