#include "plugin/editor/MelvoraPluginEditor.h"

#include "framework/ui/RobotoTypefaceLookAndFeel.h"
#include "plugin/processor/MelvoraPlugin.h"
#include "tests/framework/binding/MessageThreadFixture.h"

#include <memory>

namespace
{
using MelvoraPluginEditorTest = tavrin::test::MessageThreadFixture;

TEST_F(MelvoraPluginEditorTest, HoldsOnePeerCoveringItAndFollowsItsSize)
{
    MelvoraPlugin processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(dynamic_cast<MelvoraPluginEditor*>(editor.get()), nullptr);

    // JUCE adds its own splash screen to every editor; of ours there is the Peer alone.
    Peer* peer = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* candidate = dynamic_cast<Peer*>(child))
        {
            EXPECT_EQ(peer, nullptr) << "a second Peer";
            peer = candidate;
        }
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->isVisible());

    // The default view, advanced, opens at 474 x 453.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 474, 453));
    EXPECT_EQ(peer->getBounds(), editor->getLocalBounds());

    peer->setSize(393, 127);
    EXPECT_EQ(editor->getWidth(), 393);
    EXPECT_EQ(editor->getHeight(), 127);

    editor->setSize(600, 500);
    EXPECT_EQ(peer->getBounds(), juce::Rectangle<int>(0, 0, 600, 500));
}

// The editor itself is black; the Peer covers it with its own grey.
TEST_F(MelvoraPluginEditorTest, PaintsItsBackgroundBlackUnderThePeersGrey)
{
    MelvoraPlugin processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    const auto paintInto = [&editor](bool withChildren)
    {
        juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        if (withChildren)
            editor->paintEntireComponent(g, false);
        else
            editor->paint(g);
        return image;
    };

    const auto alone = paintInto(false);
    const auto whole = paintInto(true);
    for (const auto& point : {juce::Point<int>(0, 0), juce::Point<int>(473, 0)})
    {
        EXPECT_EQ(alone.getPixelAt(point.x, point.y).getARGB(), 0xff000000u) << point.toString();
        EXPECT_EQ(whole.getPixelAt(point.x, point.y).getARGB(), 0xff363636u) << point.toString();
    }
}

// A processor leaves JUCE's default look alone (the Roboto faces would have JUCE read every font of the
// system first); the Roboto look is the default while any editor is open, and only then.
TEST_F(MelvoraPluginEditorTest, OnlyOpenEditorsMakeTheRobotoLookTheDefault)
{
    const auto robotoIsTheDefault = [] {
        return dynamic_cast<tavrin::RobotoTypefaceLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
    };

    MelvoraPlugin processor;
    MelvoraPlugin second;
    EXPECT_FALSE(robotoIsTheDefault());

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_TRUE(robotoIsTheDefault());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor(second.createEditor());
    editor.reset();
    EXPECT_TRUE(robotoIsTheDefault());
    secondEditor.reset();
    EXPECT_FALSE(robotoIsTheDefault());
}

} // namespace
