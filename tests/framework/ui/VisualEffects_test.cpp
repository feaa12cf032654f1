#include "framework/ui/BlurredPath.h"
#include "framework/ui/DesktopWindows.h"
#include "framework/ui/DropShadowFX.h"
#include "framework/ui/HoverEffect.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/ScreenInspection.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace
{
using VisualEffectsTest = tavrin::test::DesktopFixture;

// The mapped top-level window directly under the component's, or 0.
unsigned long windowUnder(juce::Component& component)
{
    const auto windows = tavrin::test::mappedTopLevelWindows();
    const auto found =
        std::find_if(windows.begin(), windows.end(),
                     [&component](const auto& w) { return w.id == tavrin::test::nativeWindowOf(component); });
    return found == windows.end() || found == windows.begin() ? 0UL : std::prev(found)->id;
}

// A component on the desktop at (200, 200) of 120 x 80, with a shadow that reaches (160, 160) of 200 x 160.
struct ShadowedOnDesktop
{
    ShadowedOnDesktop()
    {
        owner.setBounds(200, 200, 120, 80);
        owner.addToDesktop(0);
        owner.setVisible(true);
        shadow.setOwner(&owner);
    }
    ~ShadowedOnDesktop() { owner.removeFromDesktop(); }

    juce::Component owner;
    tavrin::DropShadowFX shadow{juce::DropShadow(juce::Colour(0x90000000), 4, {})};
};

// Where no compositor blends a desktop window with what lies behind it, its transparent pixels show
// black: a desktop component then goes without a shadow window. Where one runs, the shadow window is
// the one directly under the component's, and stays so when the component is brought to the front.
TEST_F(VisualEffectsTest, ADesktopComponentGetsAShadowWindowOfItsOwnOnlyWhereTheDisplayBlendsIt)
{
    for (const bool compositing : {false, true})
    {
        SCOPED_TRACE(compositing ? "a compositor runs" : "no compositor");
        std::optional<tavrin::test::CompositorClaim> compositor;
        if (compositing)
            compositor.emplace();
        ASSERT_EQ(tavrin::displayBlendsTransparentWindows(), compositing);

        juce::Component owner;
        owner.setBounds(200, 200, 120, 80);
        owner.addToDesktop(0);
        owner.setVisible(true);
        tavrin::DropShadowFX shadow(juce::DropShadow(juce::Colour(0x90000000), 4, {}));
        shadow.setOwner(&owner);

        auto* window = shadow.getShadowWindow();
        if (!compositing)
        {
            EXPECT_EQ(window, nullptr);
            owner.setTopLeftPosition(300, 250);
            EXPECT_EQ(shadow.getShadowWindow(), nullptr);
            owner.removeFromDesktop();
            continue;
        }

        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isOnDesktop());
        const int flags = window->getPeer()->getStyleFlags();
        for (int flag : {juce::ComponentPeer::windowIgnoresKeyPresses, juce::ComponentPeer::windowIsTemporary,
                         juce::ComponentPeer::windowIgnoresMouseClicks})
            EXPECT_NE(flags & flag, 0) << flag;
        EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(160, 160, 200, 160));
        bool clicksItself = true, clicksChildren = true;
        window->getInterceptsMouseClicks(clicksItself, clicksChildren);
        EXPECT_FALSE(clicksItself || clicksChildren);
        EXPECT_EQ(windowUnder(owner), tavrin::test::nativeWindowOf(*window));

        owner.setTopLeftPosition(300, 250);
        EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(260, 210, 200, 160));
        owner.toFront(false);
        EXPECT_EQ(windowUnder(owner), tavrin::test::nativeWindowOf(*window));

        owner.removeFromDesktop();
        owner.setVisible(false);
        EXPECT_EQ(shadow.getShadowWindow(), nullptr);
    }
}

// A desktop may stop its compositor while the component shows, and start it again: the shadow window
// goes as soon as nothing blends it, and comes back directly under the component.
TEST_F(VisualEffectsTest, ADesktopShadowWindowGoesWhenTheCompositorStopsAndReturnsWithIt)
{
    std::optional<tavrin::test::CompositorClaim> compositor(std::in_place);
    ShadowedOnDesktop shadowed;
    auto& [owner, shadow] = shadowed;
    ASSERT_NE(shadow.getShadowWindow(), nullptr);
    // The window system answers the new windows first, as it would long before a compositor stops.
    ASSERT_TRUE(runUntilIdle());
    const auto firstWindow = tavrin::test::nativeWindowOf(*shadow.getShadowWindow());

    compositor.reset();
    EXPECT_TRUE(runUntil([&] { return shadow.getShadowWindow() == nullptr; }));
    const auto windows = tavrin::test::mappedTopLevelWindows();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w.id == firstWindow; }));

    compositor.emplace();
    ASSERT_TRUE(runUntil([&] { return shadow.getShadowWindow() != nullptr; }));
    EXPECT_EQ(shadow.getShadowWindow()->getBounds(), juce::Rectangle<int>(160, 160, 200, 160));
    EXPECT_EQ(windowUnder(owner), tavrin::test::nativeWindowOf(*shadow.getShadowWindow()));
}

// A desktop window of this process that a shadow window comes over or leaves is repainted there at
// once: the X server's expose event may never come (a compositor that stops leaves the shadow's last
// picture on the screen).
TEST_F(VisualEffectsTest, WhatLiesUnderADesktopShadowWindowIsRepaintedWhenItComesAndGoes)
{
    struct PaintedArea : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            painted = painted.getUnion(g.getClipBounds());
            g.fillAll(juce::Colours::grey);
        }
        juce::Rectangle<int> painted;
    };
    PaintedArea under;
    under.setBounds(100, 100, 400, 300);
    under.addToDesktop(0);
    under.setVisible(true);
    ShadowedOnDesktop shadowed;
    auto& shadow = shadowed.shadow;
    ASSERT_EQ(shadow.getShadowWindow(), nullptr);
    ASSERT_TRUE(runUntilIdle());
    std::optional<tavrin::test::ExposuresWithheld> noExposeEvents(std::in_place, under);
    // The shadow window's area, (160, 160, 200, 160) on the screen, in the lower window's own.
    const juce::Rectangle<int> shadowArea(60, 60, 200, 160);

    std::optional<tavrin::test::CompositorClaim> compositor;
    for (const bool compositing : {true, false})
    {
        SCOPED_TRACE(compositing ? "the shadow window comes" : "the shadow window goes");
        under.painted = {};
        if (compositing)
            compositor.emplace();
        else
            compositor.reset();
        ASSERT_TRUE(runUntil([&] { return (shadow.getShadowWindow() != nullptr) == compositing; }));
        EXPECT_TRUE(runUntil([&] { return under.painted.contains(shadowArea); })) << under.painted.toString();
    }

    noExposeEvents.reset();
    under.removeFromDesktop();
}

TEST_F(VisualEffectsTest, BlurredPathsGoBehindEveryPathOfADrawable)
{
    // A plain component as the drawable: nothing else deletes what is added to it.
    juce::Component drawable;
    auto* outer = new juce::DrawablePath();
    juce::Path square;
    square.addRectangle(10.4f, 20.6f, 30.0f, 40.0f);
    outer->setPath(square);
    auto* group = new juce::DrawableComposite();
    auto* inner = new juce::DrawablePath(); // owned by group, which deletes its children
    juce::Path dot;
    dot.addEllipse(50.0f, 50.0f, 8.0f, 8.0f);
    inner->setPath(dot);
    group->addAndMakeVisible(inner);
    drawable.addAndMakeVisible(outer);
    drawable.addAndMakeVisible(group);
    const auto before = drawable.getNumChildComponents();

    tavrin::addBlurredPaths(drawable, juce::DropShadow(juce::Colours::transparentBlack, 4, {}));
    EXPECT_EQ(drawable.getNumChildComponents(), before) << "a transparent shadow adds nothing";

    tavrin::addBlurredPaths(drawable, juce::DropShadow(juce::Colour(0x80000000), 4, {}));
    ASSERT_EQ(drawable.getNumChildComponents(), before + 2);
    // Both behind everything that was there, each outlining its path.
    auto* first = dynamic_cast<tavrin::BlurredPath*>(drawable.getChildComponent(0));
    auto* second = dynamic_cast<tavrin::BlurredPath*>(drawable.getChildComponent(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(drawable.getChildComponent(2), outer);
    juce::Array<juce::Rectangle<float>> outlines{first->getDrawableBounds(), second->getDrawableBounds()};
    EXPECT_TRUE(outlines.contains(square.getBounds()));
    EXPECT_TRUE(outlines.contains(dot.getBounds()));

    auto copy = first->createCopy();
    EXPECT_EQ(copy->getDrawableBounds(), first->getDrawableBounds());

    juce::DrawableComposite empty;
    tavrin::addBlurredPaths(empty, juce::DropShadow(juce::Colour(0x80000000), 4, {}));
    EXPECT_EQ(empty.getNumChildComponents(), 0);
    drawable.removeChildComponent(outer);
    drawable.removeChildComponent(group);
    delete outer;
    delete group;
}

TEST_F(VisualEffectsTest, ShadowsDeletedWithTheirCompositeAreNotDeletedTwice)
{
    auto drawable = std::make_unique<juce::DrawableComposite>();
    auto* path = new juce::DrawablePath();
    path->setPath(juce::Path());
    drawable->addAndMakeVisible(path);
    tavrin::addBlurredPaths(*drawable, juce::DropShadow(juce::Colour(0x80000000), 4, {}));
    EXPECT_EQ(drawable->getNumChildComponents(), 2);
    drawable.reset(); // the composite deletes its children, the shadow among them
}

TEST_F(VisualEffectsTest, ADisabledComponentIsTranslucentUntilEnabledAgain)
{
    juce::Component component;
    component.setSize(20, 20);
    tavrin::addHoverAndDisableStateEffect(component, 0.5f);
    auto* setter = component.getProperties()[tavrin::HoverAndDisableStateEffectSetter::propertyKey].getObject();
    tavrin::addHoverAndDisableStateEffect(component, 0.2f);
    EXPECT_EQ(component.getProperties()[tavrin::HoverAndDisableStateEffectSetter::propertyKey].getObject(), setter);

    component.setEnabled(false);
    auto* effect = dynamic_cast<tavrin::HoverImageEffect*>(component.getComponentEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getOpacity(), 0.5f);

    component.setEnabled(true);
    EXPECT_EQ(component.getComponentEffect(), nullptr);

    // The effect, once made, is reused as it is.
    tavrin::setHoverImageEffect(component, 0.9f);
    EXPECT_EQ(component.getComponentEffect(), effect);
}

} // namespace
