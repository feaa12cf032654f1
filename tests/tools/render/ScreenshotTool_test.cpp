#include "tests/tools/render/RenderToolProcess.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

// The screenshot command of melvora-render as the README gives it, on the Melvora.vst3 of this build.

namespace
{
class ScreenshotTool : public testing::Test
{
protected:
    juce::TemporaryFile shot{".png"};
};

TEST_F(ScreenshotTool, WritesThePictureOfTheEditorAtItsSize)
{
    juce::String output;
    ASSERT_EQ(renderTool::run({"--screenshot", shot.getFile().getFullPathName()}, output), 0) << output;

    const auto picture = juce::ImageFileFormat::loadFrom(shot.getFile());
    ASSERT_TRUE(picture.isValid()) << "no PNG was written";
    // The editor opens in the default view, 2, at 474 x 453.
    EXPECT_EQ(picture.getWidth(), 474);
    EXPECT_EQ(picture.getHeight(), 453);

    std::set<juce::uint32> colours;
    for (int y = 0; y < picture.getHeight(); y += 3)
        for (int x = 0; x < picture.getWidth(); x += 3)
            colours.insert(picture.getPixelAt(x, y).getARGB());
    EXPECT_GT(colours.size(), 1u) << "a blank picture";
    // JUCE's start-up badge shades the bottom-right corner to opaque black while it is shown.
    EXPECT_NE(picture.getPixelAt(picture.getWidth() - 1, picture.getHeight() - 1).getARGB(), 0xff000000u)
        << "JUCE's start-up badge is in the picture";
}

TEST_F(ScreenshotTool, RefusesAViewOutsideZeroToThreeAndAViewWithoutAScreenshot)
{
    for (const auto& arguments :
         {juce::StringArray{"--screenshot", "x.png", "--view", "4"},
          juce::StringArray{"--screenshot", "x.png", "--view", "-1"},
          juce::StringArray{"--screenshot", "x.png", "in.wav"}, juce::StringArray{"--view", "1", "in.wav", "out.wav"}})
    {
        juce::String output;
        EXPECT_EQ(renderTool::run(arguments, output), 2) << arguments.joinIntoString(" ");
    }
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("x.png").exists());
}
} // namespace
