#pragma once

// A processor with its editor open, as a host has it, for the editor's tests: the controls are looked
// up by name in the Peer, and their bounds read in the Peer's coordinates.

#include "framework/ui/EditablePopupMenu.h"
#include "plugin/editor/MelvoraPluginEditor.h"
#include "plugin/editor/MicrotuningEditor.h"
#include "plugin/processor/MelvoraPlugin.h"
#include "plugin/processor/SelectedViews.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"
#include "tests/framework/ui/ScreenInspection.h"
#include "tests/plugin/settings/FileSizeLimit.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace tavrin::test
{

// A settings home of the test's own, made before the processor that opens the settings: a first base.
struct SettingsHomeOfItsOwn
{
    TemporarySettingsHome home;
};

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

    // The editor's windows that open over it and close: the preset list, closed with Escape, and the
    // dialog saying a preset was not stored (refused as on a full disk, in a settings home of the
    // test's own), closed with OK. With the editor on the screen at scale 1 in `shownIn`'s window,
    // each opens and shows what it paints there, then closes: the screen must show again, where it
    // lay over the editor, what it showed there before, and soon, with nothing else happening (no
    // pointer moves) that would have JUCE read its connection. `shownIn` opaque, as JUCE's plug-in
    // wrapper is: a window of a component that is not gets 32 bits a pixel, and the server keeps its
    // picture apart and shows it again without an Expose.
    void expectThePictureBackWhereItsWindowsClose(juce::Component& shownIn)
    {
        struct WindowOverTheEditor
        {
            const char* name;
            std::function<juce::Component*()> open;
            std::function<void(juce::Component&)> close;
        };
        // Both open from the microtuning view, which stays.
        auto* microtuning = openMicrotuningView();
        ASSERT_NE(microtuning, nullptr);
        const auto shownOnScreen = [](juce::Component& window)
        { return runUntil([&] { return isViewable(nativeWindowOf(window)); }); };
        const WindowOverTheEditor windows[] = {
            {"the preset list",
             [&]() -> juce::Component*
             {
                 // Opened again should the focus settling close it on the way.
                 auto& box = microtuning->getPresetBox();
                 const bool shows = runUntil(
                     [&]
                     {
                         if (box.getPopup() == nullptr)
                             box.showPopup();
                         return box.getPopup() != nullptr && isViewable(nativeWindowOf(*box.getPopup()));
                     });
                 return shows ? box.getPopup() : nullptr;
             },
             [](juce::Component& list) { list.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
            {"the dialog saying a preset was not stored",
             [&]() -> juce::Component*
             {
                 {
                     const FileSizeLimit full(16);
                     microtuning->itemAdded(microtuning->getPresetBox(), "mine");
                 }
                 auto* dialog = microtuning->getStoreFailureDialog();
                 return dialog != nullptr && shownOnScreen(*dialog) ? dialog : nullptr;
             },
             [](juce::Component& dialog) { static_cast<Dialog&>(dialog).getButtons()[0]->triggerClick(); }},
        };

        const auto editorArea = boundsOnScreen(nativeWindowOf(shownIn));
        ASSERT_FALSE(editorArea.isEmpty());
        juce::Image before;
        ASSERT_TRUE(runUntil(
            [&]
            {
                before = grabScreenAside(editorArea);
                const auto seen = likeness(before, renderComponent(shownIn));
                return seen.all >= 0.98 && seen.ink >= 0.98;
            }))
            << "the editor was never painted";

        for (const auto& window : windows)
        {
            SCOPED_TRACE(window.name);
            juce::Component::SafePointer<juce::Component> opened(window.open());
            ASSERT_NE(opened, nullptr) << "it did not open";
            const auto windowArea = boundsOnScreen(nativeWindowOf(*opened));
            const auto lay = windowArea.getIntersection(editorArea);
            ASSERT_FALSE(lay.isEmpty()) << windowArea.toString() << " is not over " << editorArea.toString();
            const auto painted = renderComponent(*opened);
            ASSERT_TRUE(runUntil([&] { return likeness(grabScreenAside(windowArea), painted).all >= 0.95; }))
                << "it was never painted";

            window.close(*opened);
            ASSERT_TRUE(runUntil([&] { return opened == nullptr; })) << "it did not close";
            const auto wanted = before.getClippedImage(lay - editorArea.getPosition());
            double alike = 0.0;
            EXPECT_TRUE(runUntil([&] { return (alike = likeness(grabScreenAside(lay), wanted).all) >= 0.98; }))
                << "the screen shows something else where it lay over the editor (" << lay.toString()
                << "); alike: " << alike;
        }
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
