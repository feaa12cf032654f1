/*
 * Tests tavrin::Dialog against a real desktop. Each test owns a LookedWindow at (50, 50, 500, 400)
 * that serves as the dialog's owner and provides the look-and-feel used to compute expected button
 * widths. The tests cover the width taken from the text, the layout of the button row, which
 * button takes keyboard focus, result codes passed to the modal callback, message painting for
 * every kind, and clipping to the display's user area. DesktopFixture fails each test when no
 * display is available.
 */
#include "framework/ui/Dialog.h"
#include "framework/ui/TvrLookAndFeel.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"

#include <optional>

namespace
{
class DialogTest : public tavrin::test::DesktopFixture
{
protected:
    // Declared before the two references, which bind into it and so need it constructed first.
    tavrin::test::LookedWindow desktop{{50, 50, 500, 400}};
    tavrin::tvrLookAndFeel& lookAndFeel = desktop.lookAndFeel;
    juce::Component& owner = desktop.window;
};

TEST_F(DialogTest, IdealWidthCoversTheTextBetween200And1000Pixels)
{
    const tavrin::Dialog shortOne("Hi", {}, 0, &owner);
    EXPECT_EQ(shortOne.getWidth(), 240);

    const tavrin::Dialog longOne(juce::String::repeatedString("wide words ", 200), {}, 0, &owner);
    EXPECT_LE(longOne.getWidth(), 1040);
    EXPECT_GT(longOne.getWidth(), 900);
}

TEST_F(DialogTest, ButtonsShareTheRowAndTheSmallestCodeTakesTheFocus)
{
    std::optional<int> result;
    tavrin::Dialog dialog("Open user manual", "Could not open user manual.", 2, &owner);
    auto* open = dialog.addButton("Open website", 1);
    auto* cancel = dialog.addButton("Cancel", 0);
    dialog.runModal({}, [&result](int code) { result = code; });
    dispatchPending();

    // Centred in the owner at 200 x 100, then as tall as the text needs.
    EXPECT_EQ(dialog.getWidth(), 200);
    // Worked: (500 - 200) / 2 = 150, centring the 200-wide dialog across the owner's 500-pixel
    // width in the owner's coordinates.
    EXPECT_EQ(dialog.getX(), 150);
    // Top of the button row: the button height of 21 and a margin of 20 are taken up from the
    // bottom, then 10 added back.
    const int rowY = dialog.getHeight() - 20 - 21 + 10;
    // Two slots of 80 px; buttons as wide as the widest fitting text (at least 60), less 10.
    const int buttonWidth = juce::jmax(60, juce::jmax(lookAndFeel.getTextButtonWidthToFitText(*open, 21),
                                                      lookAndFeel.getTextButtonWidthToFitText(*cancel, 21)));
    // Example: with a button width of 70, open lands at 20 + 5 + 5 = 30 and cancel at 100 + 5 + 5
    // = 110, each 60 wide.
    EXPECT_EQ(open->getBounds(), juce::Rectangle<int>(20 + (80 - buttonWidth) / 2 + 5, rowY, buttonWidth - 10, 21));
    EXPECT_EQ(cancel->getBounds(), juce::Rectangle<int>(100 + (80 - buttonWidth) / 2 + 5, rowY, buttonWidth - 10, 21));
    EXPECT_GE(dialog.getHeight(), 60);

    // With the window focused, the button of the smallest code takes the focus.
    owner.getPeer()->grabFocus();
    ASSERT_TRUE(runUntil([&] { return owner.getPeer()->isFocused(); }));
    // Called again once the peer holds focus, so the dialog's focus choice runs while the window
    // is focused.
    dialog.parentHierarchyChanged();
    EXPECT_TRUE(cancel->hasKeyboardFocus(false));

    cancel->triggerClick();
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);

    result.reset();
    // The same dialog is run modally a second time to show a new result reaches the new callback
    // and getResult.
    dialog.runModal({}, [&result](int code) { result = code; });
    open->triggerClick();
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 1);
    EXPECT_EQ(dialog.getResult(), 1);
}

// Dialog kinds without a button used to lose their message; each kind paints its message now.
TEST_F(DialogTest, EveryKindShowsItsMessage)
{
    tavrin::test::RenderSheet sheet("Dialog");
    for (int kind : {0, 1, 2, 3})
    {
        auto dialog = juce::Component::SafePointer<tavrin::Dialog>(
            tavrin::Dialog::showMessage("Copy system information", "A message below the heading.", kind, &owner));
        dispatchPending();
        ASSERT_NE(dialog, nullptr);
        // Kinds 0 and 2 get a single button, and kinds 1 and 3 get none.
        EXPECT_EQ(dialog->getButtons().size(), kind == 0 || kind == 2 ? 1 : 0) << kind;

        // A dialog of the same kind and bounds but no message, so any pixel difference from it
        // comes from the message.
        tavrin::Dialog bare("Copy system information", {}, kind, &owner);
        bare.setBounds(dialog->getBounds());
        const auto withMessage = sheet.add("kind " + juce::String(kind), tavrin::test::renderComponent(*dialog));
        const auto without = tavrin::test::renderComponent(bare);

        // The message is drawn somewhere below the heading: the two renders differ there.
        juce::Image scratch(juce::Image::ARGB, 1, 1, true);
        juce::Graphics scratchGraphics(scratch);
        // Draws only the heading into a 1 x 1 scratch image to find where the heading ends; the
        // comparison starts at that bottom edge.
        const int from = juce::roundToInt(
            lookAndFeel.drawDialogMessage(scratchGraphics, *dialog, dialog->getTitleText()).getBottom());
        int differing = 0;
        for (int y = from; y < withMessage.getHeight(); ++y)
            for (int x = 0; x < withMessage.getWidth(); ++x)
                differing += withMessage.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
        EXPECT_GT(differing, 50) << "kind " << kind;

        dialog->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        // The SafePointer turns null once Escape has closed and deleted the dialog.
        EXPECT_TRUE(runUntil([&] { return dialog == nullptr; })) << "kind " << kind;
    }
}

TEST_F(DialogTest, ATallDialogIsClippedToTheDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint({0, 0});
    ASSERT_NE(display, nullptr);
    // 400 lines of text and no owner, placed at the display's origin.
    tavrin::Dialog dialog("Tall", juce::String::repeatedString("line\n", 400), 1, nullptr);
    dialog.setTopLeftPosition(0, 0);
    dialog.setSize(300, 100);
    // Although 100 pixels were requested, the height must equal the height of the display's user
    // area.
    EXPECT_EQ(dialog.getHeight(), display->userArea.getHeight());
}

} // namespace
