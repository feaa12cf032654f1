/*
 * Pixel tests for the library's control look-and-feels. Each test renders one drawing method into
 * an image through renderWith, records it on a RenderSheet, and checks chosen pixels, the bounds
 * of visible pixels, or whole-image equality against the colours set up by controlStack. isOutline
 * and expectJoinedOnlyOn share the corner and edge checks for boxes joined on one side. The combo
 * box tests share a fixture box whose popup colours the look-and-feels read. One test shows a
 * combo box look-and-feel still drawing after its box is gone, relying on
 * setComponentOwnedLookAndFeel to delay its deletion until a later dispatch.
 */
#include "framework/ui/ButtonLookAndFeel.h"
#include "framework/ui/ComboBoxLookAndFeel.h"
#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"
#include "framework/ui/EditableComboBoxLookAndFeel.h"
#include "framework/ui/LeftJoinedButtonLookAndFeel.h"
#include "framework/ui/RightJoinedTextEditorLookAndFeel.h"
#include "framework/ui/TextEditorLookAndFeel.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
namespace DrawHelpers = tavrin::DrawHelpers;
using tavrin::test::renderWith;
using tavrin::test::visibleBounds;

// Fill colour of every box drawn here, enabled or disabled; inner pixels are compared against it
// to tell fill from outline or shadow.
const juce::Colour boxFill(0xff2a2a2a);

// A single configuration in which the disabled state copies the enabled one except for a 333333
// outline, so that outline colour appearing in a render would reveal disabled styling.
DrawHelpers::ConfigurationStack controlStack()
{
    DrawHelpers::Configuration configuration;
    configuration.enabled.fillColour = boxFill;
    configuration.disabled = configuration.enabled;
    configuration.disabled.outlineColour = juce::Colour(0xff333333);
    return DrawHelpers::ConfigurationStack{configuration};
}

// Compares only over a's width and height, so callers pass two renders of the same size.
bool sameImages(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

using ControlLookAndFeelTest = tavrin::test::MessageThreadFixture;

TEST_F(ControlLookAndFeelTest, ButtonOutlineShowsOnOverHighlightAndIgnoresPressing)
{
    tavrin::ButtonLookAndFeel lookAndFeel(controlStack());
    juce::TextButton button;
    button.setSize(60, 24);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);
    tavrin::test::RenderSheet sheet("ButtonLookAndFeel");

    const auto draw = [&](bool highlighted, bool down)
    {
        return renderWith(60, 24,
                          [&](juce::Graphics& g)
                          { lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, highlighted, down); });
    };

    const auto normal = sheet.add("normal", draw(false, false));
    // Row 23 is the bottom row of a 24-high render, so this samples the outline: 666666 normally,
    // a5a5a5 when highlighted, f1f1f1 when on and highlighted.
    EXPECT_EQ(normal.getPixelAt(30, 23), juce::Colour(0xff666666));
    EXPECT_EQ(normal.getPixelAt(30, 12), boxFill); // the button's colour is ignored
    EXPECT_EQ(sheet.add("over", draw(true, false)).getPixelAt(30, 23), juce::Colour(0xffa5a5a5));

    button.setToggleState(true, juce::dontSendNotification);
    const auto onOver = sheet.add("on, over", draw(true, false));
    EXPECT_EQ(onOver.getPixelAt(30, 23), juce::Colour(0xfff1f1f1));
    // While on and highlighted, drawing the button as down produces exactly the same image as
    // drawing it up.
    EXPECT_TRUE(sameImages(onOver, sheet.add("on, down", draw(true, true))));

    button.setConnectedEdges(juce::Button::ConnectedOnLeft);
    // The toggle is still on here, so even without the highlight the outline is f1f1f1; the joined
    // left edge makes the top-left pixel fully that colour rather than a rounded, blended corner.
    EXPECT_EQ(draw(false, false).getPixelAt(0, 0), juce::Colour(0xfff1f1f1)); // square corner
}

TEST_F(ControlLookAndFeelTest, ProductInformationButtonsShowTheIconOfTheirFreeSide)
{
    tavrin::ProductInformationLookAndFeel lookAndFeel(controlStack());
    tavrin::test::RenderSheet sheet("ProductInformationLookAndFeel");
    juce::TextButton button;
    button.setSize(40, 20);

    struct Case
    {
        const char* name;
        int edges;
        bool icon;
    };
    juce::Image gear, questionMark;
    // Edges 2 (joined right) and 1 (joined left) each expect an icon, while 3 (joined on both
    // sides) expects none.
    for (const auto& c : {Case{"gear (joined right)", 2, true}, Case{"question mark (joined left)", 1, true},
                          Case{"joined both sides", 3, false}})
    {
        SCOPED_TRACE(c.name);
        button.setConnectedEdges(c.edges);
        const auto image =
            sheet.add(c.name, renderWith(40, 20,
                                         [&](juce::Graphics& g)
                                         { lookAndFeel.drawButtonBackground(g, button, {}, false, false); }));

        // A 28 x 28 icon in the 19 pixels below the top edge is halved to 14 x 14, centred.
        juce::Rectangle<int> drawn;
        // Skips the outermost rows and columns, then takes the bounding box of pixels that differ
        // from the fill and are brighter than 0.3; that box is the icon.
        for (int y = 1; y < 19; ++y)
            for (int x = 2; x < 38; ++x)
                if (image.getPixelAt(x, y) != boxFill && image.getPixelAt(x, y).getBrightness() > 0.3f)
                    drawn = drawn.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : drawn.getUnion({x, y, 1, 1});
        EXPECT_EQ(!drawn.isEmpty(), c.icon);
        if (c.icon)
        {
            // A 14-wide icon centred in a 40-wide button starts at x = (40 - 14) / 2 = 13.
            EXPECT_TRUE(juce::Rectangle<int>(13, 3, 14, 14).contains(drawn)) << drawn.toString();
        }
        (c.edges == 2 ? gear : questionMark) = image;
    }
    EXPECT_FALSE(sameImages(gear, questionMark));
}

TEST_F(ControlLookAndFeelTest, TextEditorBoxCarriesItsBackgroundText)
{
    tavrin::test::RenderSheet sheet("TextEditorLookAndFeel");
    juce::TextEditor editor;
    editor.setSize(100, 24);
    editor.setColour(juce::TextEditor::textColourId, juce::Colours::white);

    // Empty background text for the first look-and-feel, so the two renders differ only where the
    // hint text is drawn.
    tavrin::TextEditorLookAndFeel plain(controlStack(), {});
    tavrin::TextEditorLookAndFeel hinted(controlStack(), "hint");
    const auto draw = [&](tavrin::TextEditorLookAndFeel& lookAndFeel) {
        return renderWith(100, 24,
                          [&](juce::Graphics& g) { lookAndFeel.fillTextEditorBackground(g, 100, 24, editor); });
    };

    const auto without = sheet.add("no background text", draw(plain));
    const auto with = sheet.add("background text", draw(hinted));
    // Bottom row of a 24-high box, so this samples the outline.
    EXPECT_EQ(without.getPixelAt(30, 23), juce::Colour(0xff666666));

    juce::Rectangle<int> text;
    // Bounding box of every pixel changed by the hint text.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            if (with.getPixelAt(x, y) != without.getPixelAt(x, y))
                text = text.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : text.getUnion({x, y, 1, 1});
    ASSERT_FALSE(text.isEmpty());
    // The hint starts at least 4 pixels in from the left edge and 5 down from the top.
    EXPECT_GE(text.getX(), 4);
    EXPECT_GE(text.getY(), 5);
}

// The rightmost column of a box is antialiased a little (the outline is stroked half a pixel in).
bool isOutline(juce::Colour pixel, juce::Colour outline)
{
    // Allows up to 3 steps per colour channel but demands a fully opaque pixel; the uint8 values
    // promote to int before subtracting, so a - b can go negative and std::abs never wraps.
    const auto near = [](juce::uint8 a, juce::uint8 b) { return std::abs(a - b) <= 3; };
    return near(pixel.getRed(), outline.getRed()) && near(pixel.getGreen(), outline.getGreen()) &&
           near(pixel.getBlue(), outline.getBlue()) && pixel.getAlpha() == 0xff;
}

// Square corners and no side shadow where the box is joined; round corners and a side shadow on
// the free side. The joined side is 1 (left) or 2 (right), as juce::Button's connected edges.
void expectJoinedOnlyOn(const juce::Image& image, int joinedSide, juce::Colour outline)
{
    // Example: in a 60-wide image joined on the left, joinedX is 0, freeX is 59 and inwards is 1.
    // The checks then read (1, h/2) as plain fill with no shadow, and (58, h/2) as darker than the
    // fill, where the side shadow falls.
    const int w = image.getWidth(), h = image.getHeight();
    const int joinedX = joinedSide == juce::Button::ConnectedOnLeft ? 0 : w - 1;
    const int freeX = w - 1 - joinedX;
    const int inwards = joinedX == 0 ? 1 : -1;
    // Top and bottom rows: square, opaque corners on the joined side, and antialiased corners on
    // the free side.
    for (const int y : {0, h - 1})
    {
        EXPECT_TRUE(isOutline(image.getPixelAt(joinedX, y), outline)) << "joined corner at y " << y;
        EXPECT_LT(image.getPixelAt(freeX, y).getAlpha(), 0xff) << "free corner at y " << y;
    }
    EXPECT_TRUE(isOutline(image.getPixelAt(joinedX, h / 2), outline));
    EXPECT_TRUE(isOutline(image.getPixelAt(freeX, h / 2), outline));
    EXPECT_EQ(image.getPixelAt(joinedX + inwards, h / 2), boxFill);
    EXPECT_LT(image.getPixelAt(freeX - inwards, h / 2).getBrightness(), boxFill.getBrightness());
}

TEST_F(ControlLookAndFeelTest, LeftJoinedButtonFollowsOnlyTheHighlight)
{
    tavrin::LeftJoinedButtonLookAndFeel lookAndFeel(controlStack());
    tavrin::test::RenderSheet sheet("LeftJoinedButtonLookAndFeel");
    juce::TextButton button;
    button.setSize(60, 24);

    // Colour defaults to an empty colour, standing in for the button's colour, which the
    // look-and-feel is expected to ignore.
    const auto draw = [&](bool highlighted, bool down = false, juce::Colour colour = {})
    {
        return renderWith(
            60, 24, [&](juce::Graphics& g) { lookAndFeel.drawButtonBackground(g, button, colour, highlighted, down); });
    };

    const auto normal = sheet.add("normal", draw(false));
    const auto over = sheet.add("over", draw(true));
    // The normal outline is 666666 and the highlighted one is a5a5a5; both renders become the
    // baselines for every case below.
    expectJoinedOnlyOn(normal, juce::Button::ConnectedOnLeft, juce::Colour(0xff666666));
    expectJoinedOnlyOn(over, juce::Button::ConnectedOnLeft, juce::Colour(0xffa5a5a5));

    // Toggle state, enablement, the button's own edges, pressing and its colour all leave it alone.
    struct Case
    {
        const char* name;
        std::function<void()> set;
        bool down;
        juce::Colour colour;
    };
    // Each case changes one thing and expects both renders to match the baselines exactly. The
    // case setting the button's own edges to the right shows the look-and-feel stays joined on the
    // left regardless.
    for (const auto& c : {Case{"on", [&] { button.setToggleState(true, juce::dontSendNotification); }, false, {}},
                          Case{"disabled", [&] { button.setEnabled(false); }, false, {}},
                          Case{"own edges: right", [&] { button.setConnectedEdges(2); }, false, {}},
                          Case{"down", [] {}, true, {}}, Case{"red background", [] {}, false, juce::Colours::red}})
    {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_TRUE(sameImages(normal, draw(false, c.down, c.colour)));
        EXPECT_TRUE(sameImages(over, sheet.add(juce::String(c.name) + ", over", draw(true, c.down, c.colour))));
        // Restores every property a case may have changed, so cases do not build on one another.
        button.setToggleState(false, juce::dontSendNotification);
        button.setEnabled(true);
        button.setConnectedEdges(0);
    }
}

TEST_F(ControlLookAndFeelTest, RightJoinedTextEditorMeetsALeftJoinedButton)
{
    tavrin::RightJoinedTextEditorLookAndFeel lookAndFeel(controlStack());
    tavrin::LeftJoinedButtonLookAndFeel buttonLookAndFeel(controlStack());
    tavrin::test::RenderSheet sheet("RightJoinedTextEditorLookAndFeel");
    juce::TextEditor editor;
    editor.setSize(100, 24);
    juce::TextButton button;
    button.setSize(40, 24);

    // Renders the editor background alone, 100 x 24, at the origin.
    const auto draw = [&] {
        return renderWith(100, 24,
                          [&](juce::Graphics& g) { lookAndFeel.fillTextEditorBackground(g, 100, 24, editor); });
    };
    const auto enabled = sheet.add("normal", draw());
    expectJoinedOnlyOn(enabled, juce::Button::ConnectedOnRight, juce::Colour(0xff666666));

    // Disabled, it keeps the enabled style: the disabled outline (333333) never shows.
    editor.setEnabled(false);
    // Exact equality with the enabled render shows disabling changes nothing.
    EXPECT_TRUE(sameImages(enabled, sheet.add("disabled", draw())));
    editor.setEnabled(true);

    // Side by side they read as one box: square where they meet, round at both outer ends.
    const auto pair = sheet.add("joined to a button",
                                renderWith(140, 24,
                                           [&](juce::Graphics& g)
                                           {
                                               lookAndFeel.fillTextEditorBackground(g, 100, 24, editor);
                                               // Shifts the origin so the button is drawn over x
                                               // 100 to 139, directly right of the editor.
                                               g.setOrigin(100, 0);
                                               buttonLookAndFeel.drawButtonBackground(g, button, {}, false, false);
                                           }));
    // Column 99 is the editor's right edge and column 100 the button's left edge; both must be
    // opaque outline at the top and bottom rows, so the seam shows square corners.
    for (const int x : {99, 100})
        for (const int y : {0, 23})
            EXPECT_TRUE(isOutline(pair.getPixelAt(x, y), juce::Colour(0xff666666))) << x << ", " << y;
    // The outer ends, columns 0 and 139, stay rounded, with corner pixels not fully opaque.
    for (const int x : {0, 139})
        EXPECT_LT(pair.getPixelAt(x, 0).getAlpha(), 0xff) << x;
}

// Popup colours are set on the box itself; the combo box look-and-feels read them from the box
// they are given, as the popup background check shows with 101010.
class ComboBoxLookAndFeelTest : public ControlLookAndFeelTest
{
protected:
    ComboBoxLookAndFeelTest()
    {
        box.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff101010));
        box.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff0000ff));
        box.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::lime);
        box.setColour(juce::PopupMenu::textColourId, juce::Colours::red);
        // A 100 x 25 box, the size every combo box render below uses.
        box.setBounds(0, 0, 100, 25);
    }

    juce::ComboBox box;
};

TEST_F(ComboBoxLookAndFeelTest, ClosedBoxWearsItsOwnEdgesAndAnArrowPointingDown)
{
    // The box is joined on its left and its label gets a 3-pixel left border.
    tavrin::ComboBoxLookAndFeel lookAndFeel(controlStack(), box, juce::Button::ConnectedOnLeft,
                                            juce::BorderSize<int>(0, 3, 0, 0));
    lookAndFeel.setColour(juce::Label::textColourId, juce::Colours::orange);
    box.setLookAndFeel(&lookAndFeel);
    tavrin::test::RenderSheet sheet("ComboBoxLookAndFeel");

    // The box's first child is its label, which the look-and-feel positions once it is set on the
    // box.
    auto* label = dynamic_cast<juce::Label*>(box.getChildComponent(0));
    ASSERT_NE(label, nullptr);
    // 81 wide, ending where the arrow area starts at x 81; one pixel down and 24 high within the
    // 25-high box.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 1, 81, 24));
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0, 3, 0, 0));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::orange);
    EXPECT_FLOAT_EQ(lookAndFeel.getComboBoxFont(box).getHeight(), 20.0f);
    EXPECT_FALSE(label->hitTest(10, 10)); // clicks reach the box
    lookAndFeel.setComboBoxFont(juce::Font(11.0f));
    EXPECT_FLOAT_EQ(lookAndFeel.getComboBoxFont(box).getHeight(), 11.0f);
    EXPECT_EQ(lookAndFeel.getPopupSide(), 0);

    const auto image = sheet.add("closed, joined left",
                                 renderWith(100, 25,
                                            [&](juce::Graphics& g)
                                            { lookAndFeel.drawComboBox(g, 100, 25, false, 81, 0, 19, 25, box); }));
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff666666)); // left corners square
    EXPECT_EQ(image.getPixelAt(99, 0).getAlpha() < 0xff, true);  // right corners round

    // The arrow, in the outline colour right of the separator: wider at its top than at its bottom.
    const auto arrowRowWidth = [&](int y)
    {
        int width = 0;
        for (int x = 83; x < 98; ++x)
            width += image.getPixelAt(x, y).getBrightness() > 0.3f ? 1 : 0;
        return width;
    };
    int top = -1, bottom = -1;
    // Finds the first and last rows holding any arrow pixel; a downward arrow must be wider at the
    // first than at the last.
    for (int y = 2; y < 23; ++y)
        if (arrowRowWidth(y) > 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    EXPECT_GT(arrowRowWidth(top), arrowRowWidth(bottom));
    EXPECT_EQ(image.getPixelAt(81, 12), juce::Colour(0xff666666)); // the separator left of the arrow
    // Detaches the stack-allocated look-and-feel before it is destroyed at the end of the test.
    box.setLookAndFeel(nullptr);
}

TEST_F(ComboBoxLookAndFeelTest, PopupRowsAreCentredTextOverAnInsetStripe)
{
    tavrin::ComboBoxLookAndFeel lookAndFeel(controlStack(), box, 0, {});
    tavrin::test::RenderSheet sheet("ComboBoxLookAndFeel");

    const auto row = sheet.add("ticked, highlighted",
                               renderWith(100, 20,
                                          [&](juce::Graphics& g) {
                                              // An active, highlighted, ticked row with no
                                              // submenu, shortcut, icon or text colour.
                                              lookAndFeel.drawPopupMenuItem(g, {0, 0, 100, 20}, false, true, true, true,
                                                                            false, "Item", {}, nullptr, nullptr);
                                          }));
    // Column 0 is left transparent and the highlight starts at column 1.
    EXPECT_EQ(row.getPixelAt(0, 10).getAlpha(), 0); // the stripe is inset by the outline
    EXPECT_EQ(row.getPixelAt(1, 10), juce::Colour(0xff0000ff));
    EXPECT_EQ(row.getPixelAt(98, 2), juce::Colour(0xff0000ff));
    const auto text =
        visibleBounds(renderWith(100, 20,
                                 [&](juce::Graphics& g) {
                                     // The same row, neither highlighted nor ticked, so only the
                                     // text is visible; its bounds must centre within 2 pixels of
                                     // x 50.
                                     lookAndFeel.drawPopupMenuItem(g, {0, 0, 100, 20}, false, true, false, false, false,
                                                                   "Item", {}, nullptr, nullptr);
                                 }),
                      {0, 0, 100, 20});
    EXPECT_NEAR(text.getCentreX(), 50, 2);

    int idealWidth = 0, idealHeight = 0;
    // Even for a long text the ideal width comes out as 44, and the height is the standard height
    // passed in, 22.
    lookAndFeel.getIdealPopupMenuItemSize("a long item text", false, 22, idealWidth, idealHeight);
    EXPECT_EQ(idealWidth, 44);
    EXPECT_EQ(idealHeight, 22);

    const auto popup =
        sheet.add("popup background",
                  renderWith(100, 60, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 100, 60); }));
    EXPECT_EQ(popup.getPixelAt(50, 30), juce::Colour(0xff101010)); // the owner's popup colour
    EXPECT_EQ(popup.getPixelAt(50, 59), juce::Colour(0xffa5a5a5)); // hangs from a highlighted box
    EXPECT_EQ(popup.getPixelAt(0, 0), juce::Colour(0xffa5a5a5));   // open, square at the top
}

// The look-and-feel may outlive its box (deleted later by a posted message): it then draws with
// its own colours and never reaches the box.
TEST_F(ComboBoxLookAndFeelTest, OutlivingItsOwnerIsSafe)
{
    // The owner's red popup colour is set only so that a look-and-feel still reading the deleted
    // box would show it.
    auto owner = std::make_unique<juce::ComboBox>();
    owner->setColour(juce::PopupMenu::backgroundColourId, juce::Colours::red);
    auto lookAndFeel =
        std::make_unique<tavrin::ComboBoxLookAndFeel>(controlStack(), *owner, 0, juce::BorderSize<int>());
    // The raw pointer stays usable after the owner is reset, because the look-and-feel's deletion
    // only runs at the next dispatch.
    auto* raw = lookAndFeel.get();
    tavrin::setComponentOwnedLookAndFeel(*owner, std::move(lookAndFeel));
    owner.reset();

    const auto popup = renderWith(
        100, 60,
        [&](juce::Graphics& g)
        {
            raw->drawPopupMenuBackground(g, 100, 60);
            raw->drawPopupMenuItem(g, {0, 0, 100, 20}, false, true, true, false, false, "Item", {}, nullptr, nullptr);
        });
    EXPECT_EQ(raw->getPopupSide(), 0);
    // The popup is drawn in the look-and-feel's own colour, not the red set on the deleted owner.
    EXPECT_EQ(popup.getPixelAt(50, 30).getAlpha(), 0); // its own popup colour is transparent
    // Runs the deletion that resetting the owner posted.
    dispatchPending();
}

TEST_F(ComboBoxLookAndFeelTest, EditablePopupShowsOnlyAVerticalThumbAndAFlatField)
{
    tavrin::EditableComboBoxLookAndFeel lookAndFeel(controlStack(), box, 0, {});
    // Constructed as a vertical scrollbar.
    juce::ScrollBar scrollbar(true);
    const juce::Colour thumb(0xff406080);
    scrollbar.setColour(juce::ScrollBar::thumbColourId, thumb);

    const auto draw = [&](bool vertical, bool over)
    {
        return renderWith(12, 60,
                          [&](juce::Graphics& g)
                          { lookAndFeel.drawScrollbar(g, scrollbar, 0, 0, 12, 60, vertical, 10, 20, over, false); });
    };
    // A horizontal bar draws nothing at all.
    EXPECT_TRUE(visibleBounds(draw(false, false), {0, 0, 12, 60}).isEmpty());
    const auto still = draw(true, false);
    // The thumb fills 8 of the 12 columns, 2 in from each side, over exactly its 20-pixel span.
    EXPECT_EQ(visibleBounds(still, {0, 0, 12, 60}), juce::Rectangle<int>(2, 10, 8, 20));
    EXPECT_EQ(still.getPixelAt(5, 15), thumb);

    // Lightened: each channel c becomes 255 - (255 - c) / 1.4, truncated.
    const auto lighter = [](juce::uint8 c) { return static_cast<int>(255 - (255 - c) * 0.71428573f); };
    const auto over = draw(true, true).getPixelAt(5, 15);
    EXPECT_EQ(over.getRed(), lighter(thumb.getRed()));
    EXPECT_EQ(over.getGreen(), lighter(thumb.getGreen()));
    EXPECT_EQ(over.getBlue(), lighter(thumb.getBlue()));

    juce::TextEditor editor;
    editor.setSize(50, 20);
    const auto field = renderWith(50, 20,
                                  [&](juce::Graphics& g)
                                  {
                                      lookAndFeel.fillTextEditorBackground(g, 50, 20, editor);
                                      lookAndFeel.drawTextEditorOutline(g, 50, 20, editor);
                                  });
    // Both opposite corners hold plain fill, so neither the background nor the outline draws a
    // border or rounded corner there.
    EXPECT_EQ(field.getPixelAt(0, 0), boxFill);
    EXPECT_EQ(field.getPixelAt(49, 19), boxFill);
}

TEST_F(ComboBoxLookAndFeelTest, EditableItemButtonsShowPlusOrMinusInTheirStateColours)
{
    const juce::Colour addColour(0xffa5d2ff), deleteColour(0xffb35075);
    // Both colours are set on the box, where the look-and-feel finds them.
    box.setColour(tavrin::EditableComboBoxLookAndFeel::addButtonColourId, addColour);
    box.setColour(tavrin::EditableComboBoxLookAndFeel::deleteButtonColourId, deleteColour);
    tavrin::EditableComboBoxLookAndFeel lookAndFeel(controlStack(), box, 0, {});
    tavrin::test::RenderSheet sheet("EditableComboBoxLookAndFeel");

    juce::TextButton button;
    button.setSize(24, 22);
    struct Case
    {
        const char* name;
        // Pointer to the member drawing function under test, called as (lookAndFeel.*c.paint) so
        // that one loop covers both buttons.
        void (tavrin::EditableComboBoxLookAndFeel::*paint)(juce::Graphics&, juce::Button&);
        bool on;
        juce::Colour fill, symbol;
        bool vertical;
        juce::Rectangle<int> body;
    };
    using L = tavrin::EditableComboBoxLookAndFeel;
    // Add: (3, 0, 20, 20); delete: (1, 0, 20, 20); both 2 less than the button high.
    for (const auto& c :
         {Case{"add", &L::drawAddButton, false, boxFill, juce::Colours::black, true, {3, 0, 20, 20}},
          Case{"add, on", &L::drawAddButton, true, addColour, juce::Colours::black, true, {3, 0, 20, 20}},
          Case{"delete", &L::drawDeleteButton, false, boxFill, juce::Colours::black, false, {1, 0, 20, 20}},
          Case{"delete, on", &L::drawDeleteButton, true, deleteColour, juce::Colours::white, false, {1, 0, 20, 20}}})
    {
        SCOPED_TRACE(c.name);
        button.setToggleState(c.on, juce::dontSendNotification);
        const auto image =
            sheet.add(c.name, renderWith(24, 22, [&](juce::Graphics& g) { (lookAndFeel.*c.paint)(g, button); }));
        // The drawn body must exactly match the expected rectangle: 20 x 20, offset 3 right for
        // add and 1 right for delete.
        EXPECT_EQ(visibleBounds(image, image.getBounds()), c.body);
        const auto centre = c.body.getPosition() + juce::Point<int>(c.body.getWidth() / 2, c.body.getHeight() / 2);
        // One pixel in from the body's top-left corner shows the fill: the box colour when off,
        // the button's state colour when on.
        EXPECT_EQ(image.getPixelAt(c.body.getX() + 1, c.body.getY() + 1), c.fill);
        // Example for add: the body (3, 0, 20, 20) has its centre at (13, 10), so the bar is
        // sampled at (18, 10).
        EXPECT_EQ(image.getPixelAt(centre.x + 5, centre.y), c.symbol); // the horizontal bar
        // The pixel 5 above the centre matches the symbol colour only for add, whose plus has a
        // vertical stroke; the minus has none.
        EXPECT_EQ(image.getPixelAt(centre.x, centre.y - 5) == c.symbol, c.vertical);
    }

    // A row's delete button: an even-sized box 2 pixels in, not active while the row is not hovered.
    button.setSize(20, 20);
    const auto item = sheet.add(
        "row delete", renderWith(20, 20, [&](juce::Graphics& g) { lookAndFeel.drawItemDeleteButton(g, button); }));
    EXPECT_EQ(visibleBounds(item, item.getBounds()), juce::Rectangle<int>(2, 2, 16, 16));
    EXPECT_EQ(item.getPixelAt(3, 3), boxFill);
}

} // namespace
