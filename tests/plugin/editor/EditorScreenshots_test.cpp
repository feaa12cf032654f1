#include "tests/plugin/editor/EditorFixture.h"

#include "framework/ui/AnimatedImageComponent.h"
#include "plugin/editor/LearnKeyArea.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "plugin/processor/SelectedViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace
{
using EditorTest = tavrin::test::EditorFixture;
using Source = tavrin::DataBinding::ValueChangeSourceType;
using tavrin::melvora::LearnKeyArea;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;
namespace SelectedViews = tavrin::melvora::SelectedViews;

// JUCE's start-up badge, a child of the first editors of a process over their bottom-right corner.
bool showsStartupBadge(juce::Component& editor)
{
    const auto& children = editor.getChildren();
    return std::any_of(children.begin(), children.end(),
                       [](juce::Component* child) { return dynamic_cast<juce::JUCESplashScreen*>(child) != nullptr; });
}

// How many different colours the picture has: a blank or one-colour picture has one.
size_t countColours(const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return colours.size();
}

// The editor as it looks in each view, in each learn-key state and under the sample-rate warning,
// written as PNG files into the build folder (MELVORA_UI_SHEET_DIR/editor/) for a person to look at.
TEST_F(EditorTest, WritesEveryViewAndStateAsAPicture)
{
    const juce::File folder = juce::File(MELVORA_UI_SHEET_DIR).getChildFile("editor");
    ASSERT_TRUE(folder.createDirectory().wasOk());

    struct Shot
    {
        const char* name;
        std::function<void()> setUp;
    };
    auto& m = model();
    const auto minor = processor->getScaleList().indexOfName("minor");
    const Shot shots[]{
        {"view-0-simple", [&] { setView(SelectedViews::simple); }},
        {"view-1-normal", [&] { setView(SelectedViews::normal); }},
        {"view-2-advanced", [&] { setView(SelectedViews::advanced); }},
        {"view-3-microtuning", [&] { setView(SelectedViews::microtuning); }},
        {"learn-key-0-idle",
         [&]
         {
             setView(SelectedViews::advanced);
             setLearnKeyState(KeyDetectionStates::idle);
         }},
        {"learn-key-1-detecting",
         [&]
         {
             setLearnKeyState(KeyDetectionStates::detecting);
             // The animation shows its first frame at the first step of its timer.
             controlAs<tavrin::AnimatedImageComponent>(LearnKeyArea::animation).showNextFrame();
         }},
        {"learn-key-2-result",
         [&]
         {
             m.keyDetectionResultRoot.setValue(9, Source::Internal);
             m.keyDetectionResultScale.setValue(minor, Source::Internal);
             setLearnKeyState(KeyDetectionStates::ready);
         }},
        {"sample-rate-warning",
         [&]
         {
             setLearnKeyState(KeyDetectionStates::idle);
             m.sampleRateWarningState.setValue(true, Source::Internal);
         }},
    };

    // The badge goes about 4 s after it is first drawn (shown, then faded out); its first drawing
    // starts that clock, and the pictures are taken once it has gone.
    editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    ASSERT_TRUE(runUntil([&] { return !showsStartupBadge(*editor); }, std::chrono::seconds(30)));

    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.name);
        shot.setUp();
        const auto picture = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile(juce::String(shot.name) + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
        }

        const auto written = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(written.isValid());
        EXPECT_EQ(written.getBounds(), editor->getLocalBounds());
        EXPECT_GT(countColours(written), 16u);
    }
}

} // namespace
