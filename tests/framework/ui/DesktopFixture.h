#pragma once

// Tests with real windows, run under Xvfb (the test command starts one per test process). Xvfb has
// no window manager, and JUCE looks window-manager atoms up only if they exist, then fails on the
// missing ones; the fixture interns them on a connection of its own that stays open for the whole
// process, so they live as long as the server. Mouse events are synthesized through the window's
// peer, as the X event loop would deliver them.

#include "tests/framework/binding/MessageThreadFixture.h"

#include "framework/ui/TvrLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavrin::test
{

// Interns the window-manager atoms once; false when no display can be opened.
bool prepareDisplay();

// A window on the desktop in the library's look, for panels, dialogs and popups to open over.
struct LookedWindow
{
    explicit LookedWindow(juce::Rectangle<int> screenBounds)
    {
        window.setLookAndFeel(&lookAndFeel);
        window.setBounds(screenBounds);
        window.addToDesktop(0);
        window.setVisible(true);
    }
    ~LookedWindow()
    {
        window.removeFromDesktop();
        window.setLookAndFeel(nullptr);
    }

    tavrin::tvrLookAndFeel lookAndFeel;
    juce::Component window;
};

// Constructed before the message thread fixture, so that JUCE's window system, made with it, finds
// the atoms already there.
struct DisplayPreparation
{
    DisplayPreparation() : displayReady(prepareDisplay()) {}
    bool displayReady;
};

class DesktopFixture : private DisplayPreparation, public MessageThreadFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(displayReady) << "these tests need a display: run them under xvfb-run"; }

    // A press and release at a screen point, delivered to the desktop window under it.
    static void click(juce::Point<int> screenPoint);
    static void press(juce::Point<int> screenPoint);
    static void dragTo(juce::Point<int> screenPoint);
    static void release(juce::Point<int> screenPoint);

    // The last component of the type found anywhere on the desktop (windows and their children).
    template <typename ComponentType>
    static ComponentType* findOnDesktop()
    {
        ComponentType* found = nullptr;
        const std::function<void(juce::Component&)> search = [&](juce::Component& c)
        {
            if (auto* match = dynamic_cast<ComponentType*>(&c))
                found = match;
            for (auto* child : c.getChildren())
                search(*child);
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            search(*desktop.getComponent(i));
        return found;
    }
};

} // namespace tavrin::test
