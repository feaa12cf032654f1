/*
 * Tests a list of image frames: bounds taken over its frames, index-checked access, wrap-around
 * stepping, sub-lists, cutting a sprite sheet into equal horizontal bands, the embedded sheet, and
 * drawing the first frame stretched into an area. Frames are built as solid-colour images, so each
 * one can be identified by its size or its colour.
 */
#include "framework/ui/ImageFrameList.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
using tavrin::ImageFrameList;

// Returns an ARGB image cleared to one colour, so every pixel is visible.
juce::Image filledImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

using ImageFrameListTest = tavrin::test::MessageThreadFixture;

TEST_F(ImageFrameListTest, BoundsAreTheUnionOfTheNonEmptyFrames)
{
    ImageFrameList list;
    EXPECT_TRUE(list.getBounds().isEmpty());

    list.addFrame(filledImage(10, 4, juce::Colours::red));
    list.addFrame(juce::Image()); // counted, but adds no area
    list.addFrame(filledImage(6, 9, juce::Colours::blue));

    EXPECT_EQ(list.getNumFrames(), 3);
    // The union of 10 by 4 and 6 by 9, both at the origin, is 10 by 9; halved, it is 5 by 4.5.
    EXPECT_EQ(list.getBounds(), juce::Rectangle<int>(0, 0, 10, 9));
    EXPECT_EQ(list.getBoundsHalved(), juce::Rectangle<float>(0.0f, 0.0f, 5.0f, 4.5f));
    EXPECT_TRUE(list.getFrame(1).isNull());
    // Indices past either end give a null image rather than failing.
    EXPECT_TRUE(list.getFrame(-1).isNull());
    EXPECT_TRUE(list.getFrame(3).isNull());
    EXPECT_EQ(list.getFrame(2).getWidth(), 6);
}

TEST_F(ImageFrameListTest, NextFrameWrapsAndAnEmptyListGivesNullImages)
{
    ImageFrameList list;
    // With no frames, stepping returns a null image.
    EXPECT_TRUE(list.nextFrame().isNull());

    const juce::Image frames[] = {filledImage(1, 1, juce::Colours::red), filledImage(2, 1, juce::Colours::green),
                                  filledImage(3, 1, juce::Colours::blue)};
    for (const auto& frame : frames)
        list.addFrame(frame);

    // Starts at frame 0, so the first step shows frame 1.
    for (int expected : {1, 2, 0, 1})
        EXPECT_EQ(list.nextFrame(), frames[expected]);
}

TEST_F(ImageFrameListTest, SubListSkipsTheFirstFrameAndPadsWithNullImages)
{
    ImageFrameList list;
    for (int i = 0; i < 3; ++i)
        list.addFrame(filledImage(i + 1, 1, juce::Colours::red));

    // From three frames, asking for 5 yields 4 entries: source frames 1 and 2, then two null
    // images to make up the count.
    const auto sub = list.subList(5);
    ASSERT_EQ(sub->getNumFrames(), 4);
    EXPECT_EQ(sub->getFrame(0), list.getFrame(1));
    EXPECT_EQ(sub->getFrame(1), list.getFrame(2));
    EXPECT_TRUE(sub->getFrame(2).isNull());
    EXPECT_TRUE(sub->getFrame(3).isNull());
}

// A sheet of bands in distinct colours: frame i must hold band i and nothing of its neighbours.
TEST_F(ImageFrameListTest, CutsASheetIntoEqualBandsFromTheTop)
{
    constexpr int frames = 5, frameHeight = 7;
    juce::Image sheet(juce::Image::ARGB, 12, frames * frameHeight, true);
    for (int i = 0; i < frames; ++i)
        sheet.clear({0, i * frameHeight, 12, frameHeight}, juce::Colour::fromHSV(i / 5.0f, 1.0f, 1.0f, 1.0f));

    const auto list = ImageFrameList::cutSpriteSheet(sheet, frames);
    ASSERT_EQ(list->getNumFrames(), frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto frame = list->getFrame(i);
        ASSERT_EQ(frame.getBounds(), juce::Rectangle<int>(0, 0, 12, frameHeight));
        // The top-left and bottom-right of each frame must both show band i's colour, so a frame
        // shifted by one row, or one holding a neighbour's pixels, fails.
        EXPECT_EQ(frame.getPixelAt(0, 0), sheet.getPixelAt(0, i * frameHeight));
        EXPECT_EQ(frame.getPixelAt(11, frameHeight - 1), sheet.getPixelAt(0, i * frameHeight));
    }

    // A null sheet still yields the requested 62 frames, but none of them adds any area.
    const auto undecodable = ImageFrameList::cutSpriteSheet(juce::Image(), 62);
    EXPECT_EQ(undecodable->getNumFrames(), 62);
    EXPECT_TRUE(undecodable->getBounds().isEmpty());
}

TEST_F(ImageFrameListTest, EmbeddedSheetGives62FramesOf180By42)
{
    const auto list = ImageFrameList::fromSpriteSheet();
    ASSERT_EQ(list->getNumFrames(), 62);
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(0, 0, 180, 42));

    tavrin::test::RenderSheet sheet("LearnKeyFrames");
    for (int i : {0, 1, 15, 30, 45, 59, 60, 61})
    {
        const auto frame = list->getFrame(i);
        EXPECT_EQ(frame.getBounds(), juce::Rectangle<int>(0, 0, 180, 42));
        EXPECT_FALSE(tavrin::test::visibleBounds(frame, frame.getBounds()).isEmpty()) << "frame " << i;
        sheet.add("frame " + juce::String(i), frame);
    }
    // The animation moves: two of its frames differ somewhere.
    const auto first = list->getFrame(1), later = list->getFrame(15);
    int differing = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 180; ++x)
            differing += first.getPixelAt(x, y) != later.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 0);
}

TEST_F(ImageFrameListTest, FirstFrameIsStretchedIntoTheArea)
{
    ImageFrameList list;
    list.addFrame(filledImage(4, 2, juce::Colours::red));

    const auto image = tavrin::test::renderWith(40, 40,
                                                [&](juce::Graphics& g) {
                                                    // The 4 by 2 frame fills the whole 20 by 30 area, so
                                                    // its aspect ratio is not kept.
                                                    list.drawFirstFrame(g, {10, 5, 20, 30});
                                                });
    EXPECT_EQ(tavrin::test::visibleBounds(image, image.getBounds()), juce::Rectangle<int>(10, 5, 20, 30));

    const ImageFrameList empty;
    const auto blank = tavrin::test::renderWith(8, 8,
                                                [&](juce::Graphics& g) {
                                                    // An empty list draws nothing.
                                                    empty.drawFirstFrame(g, {0, 0, 8, 8});
                                                });
    EXPECT_TRUE(tavrin::test::visibleBounds(blank, blank.getBounds()).isEmpty());
}

} // namespace
