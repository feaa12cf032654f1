/*
 * Drives an editable combo box and its popup through the desktop fixture: opening, closing by
 * Escape or by clicks, switching to delete and add modes, deleting and adding items, and
 * destroying the box while work is pending. The popup appears asynchronously, so the helpers poll
 * the fixture until the box reports a popup, or none, before checking. A listener records each
 * show, add and delete the box reports, and the tests compare those records with the box's items
 * and selection. A last test checks how the adapter for drawable buttons reports its bounds.
 */
#include "framework/ui/ButtonDrawableAdapter.h"
#include "framework/ui/EditableComboBox.h"
#include "framework/ui/EditableComboBoxLookAndFeel.h"
#include "framework/ui/EditablePopupMenu.h"
#include "framework/ui/TvrLookAndFeel.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
// Counts popup shows and keeps each added name and deleted position in call order, so a test can
// compare the latest one.
struct RecordingBoxListener : tavrin::EditableComboBox::Listener
{
    void popupAboutToShow(tavrin::EditableComboBox&) override { ++shows; }
    void itemAdded(tavrin::EditableComboBox&, const juce::String& name) override { added.add(name); }
    void itemDeleted(tavrin::EditableComboBox&, int position) override { deleted.add(position); }

    int shows = 0;
    juce::StringArray added;
    juce::Array<int> deleted;
};

class EditableComboBoxTest : public tavrin::test::DesktopFixture
{
protected:
    // Each test starts with three items, ids 1, 2 and 3, in a 160 by 24 box placed at (20, 20) in
    // the window.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        box = std::make_unique<tavrin::EditableComboBox>();
        window.addAndMakeVisible(*box);
        box->setBounds(20, 20, 160, 24);
        box->addItemList({"Equal", "Pythagorean", "Meantone"}, 1);
        box->addListener(&listener);
    }
    void TearDown() override
    {
        // The box is destroyed first and the queue drained afterwards, so any message it left
        // queued runs after its deletion and must not touch it.
        box.reset();
        EXPECT_TRUE(runUntilIdle());
    }

    // showPopup only requests the popup, which is built later on the message loop; hence the wait
    // before the pointer is used.
    tavrin::EditablePopupMenu& open()
    {
        box->showPopup();
        EXPECT_TRUE(runUntil([&] { return box->getPopup() != nullptr; }));
        return *box->getPopup();
    }
    bool closed()
    {
        return runUntil([&] { return box->getPopup() == nullptr; });
    }

    tavrin::test::LookedWindow desktop{{100, 100, 300, 300}};
    juce::Component& window = desktop.window;
    std::unique_ptr<tavrin::EditableComboBox> box;
    RecordingBoxListener listener;
};

TEST_F(EditableComboBoxTest, OpensBelowTheBoxAtTheGivenHeight)
{
    auto& popup = open();
    EXPECT_EQ(listener.shows, 1);
    // On screen, the box's top-left is the window's (100, 100) plus (20, 20); the popup starts 24
    // pixels lower, at y 144, and has the box's width.
    EXPECT_EQ(popup.getScreenBounds(), juce::Rectangle<int>(120, 144, 160, 76)); // 100 - 24
    EXPECT_TRUE(popup.isCurrentlyModal());
    popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(closed());
}

TEST_F(EditableComboBoxTest, SheetOfThePopupInItsThreeModes)
{
    tavrin::DrawHelpers::Configuration configuration;
    configuration.enabled.fillColour = juce::Colour(0xff2a2a2a);
    // Both states share one style, so the sheet looks the same whether or not the box is enabled.
    configuration.disabled = configuration.enabled;
    tavrin::EditableComboBoxLookAndFeel boxLook(tavrin::DrawHelpers::ConfigurationStack{configuration}, *box, 0, {});
    box->setLookAndFeel(&boxLook);
    box->setColour(tavrin::EditableComboBox::addButtonColourId, juce::Colour(0xff3a7bd5));
    box->setColour(tavrin::EditableComboBox::deleteButtonColourId, juce::Colour(0xffd5473a));
    box->setSelectedItemIndex(1, juce::dontSendNotification);
    // A negative height sizes the popup to fit all three rows.
    box->setPopupHeight(-1);

    tavrin::test::RenderSheet sheet("EditableComboBox");
    auto& popup = open();
    sheet.add("open", tavrin::test::renderComponent(popup));
    popup.getDeleteButton().triggerClick();
    // The mode change started by the button is handled on the message loop, so pending messages
    // are dispatched before each mode is rendered.
    dispatchPending();
    sheet.add("deleting", tavrin::test::renderComponent(popup));
    popup.getAddButton().triggerClick();
    dispatchPending();
    popup.getNameEditor().setText("Werckmeister");
    sheet.add("adding", tavrin::test::renderComponent(popup));
    EXPECT_EQ(popup.getMode(), tavrin::EditablePopupMenu::adding);

    popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(closed());
    // The look-and-feel is a local, so the box must stop using it before that local is destroyed
    // at the end of the test.
    box->setLookAndFeel(nullptr);
}

TEST_F(EditableComboBoxTest, DeletingKeepsTheSelectedItemWhereItCan)
{
    struct Case
    {
        int selected, deleted, expectedSelection;
    };
    // Deleting the selected row clears the selection (−1); deleting a row above it moves the
    // selection up one (2 becomes 1); deleting a row below leaves it alone (0 stays 0).
    const Case cases[] = {{1, 1, -1}, {2, 0, 1}, {0, 2, 0}};
    for (const auto& c : cases)
    {
        box->clear(juce::dontSendNotification);
        box->addItemList({"Equal", "Pythagorean", "Meantone"}, 1);
        box->setSelectedItemIndex(c.selected, juce::dontSendNotification);
        auto& popup = open();
        popup.getDeleteButton().triggerClick();
        dispatchPending();
        ASSERT_EQ(popup.getMode(), tavrin::EditablePopupMenu::deleting);
        ASSERT_NE(popup.getRow(c.deleted), nullptr);
        EXPECT_TRUE(popup.getRow(c.deleted)->getDeleteButton().isVisible());
        // A click on a row's delete button removes that row and closes the popup.
        popup.getRow(c.deleted)->getDeleteButton().triggerClick();
        ASSERT_TRUE(closed());
        EXPECT_TRUE(runUntilIdle());

        EXPECT_EQ(box->getNumItems(), 2);
        // Remaining ids are renumbered: deleting the middle item of ids 1, 2, 3 leaves 1 and 2,
        // not 1 and 3.
        EXPECT_EQ(box->getItemId(0), 1);
        EXPECT_EQ(box->getItemId(1), 2);
        EXPECT_EQ(box->getSelectedItemIndex(), c.expectedSelection) << "deleted " << c.deleted;
        EXPECT_EQ(listener.deleted.getLast(), c.deleted);
    }
}

TEST_F(EditableComboBoxTest, ProtectedRowsShowNoDeleteButton)
{
    // Positions 0 and 2 are protected, which leaves only row 1 deletable.
    box->setProtectedItems({0, 2});
    auto& popup = open();
    popup.getDeleteButton().triggerClick();
    dispatchPending();
    EXPECT_FALSE(popup.getRow(0)->getDeleteButton().isVisible());
    EXPECT_TRUE(popup.getRow(1)->getDeleteButton().isVisible());
    EXPECT_FALSE(popup.getRow(2)->getDeleteButton().isVisible());
    popup.getRow(0)->getDeleteButton().triggerClick();
    dispatchPending();
    EXPECT_EQ(box->getNumItems(), 3) << "a hidden delete button deletes nothing";
    popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(closed());
}

TEST_F(EditableComboBoxTest, AddingANameSelectsItAndAnEmptyNameChangesNothing)
{
    auto& popup = open();
    popup.getAddButton().triggerClick();
    dispatchPending();
    ASSERT_EQ(popup.getMode(), tavrin::EditablePopupMenu::adding);

    // Return with an empty name keeps the popup in adding mode and adds nothing.
    popup.textEditorReturnKeyPressed(popup.getNameEditor());
    EXPECT_EQ(popup.getMode(), tavrin::EditablePopupMenu::adding);
    EXPECT_EQ(box->getNumItems(), 3);

    popup.getNameEditor().setText("Werckmeister");
    popup.textEditorReturnKeyPressed(popup.getNameEditor());
    ASSERT_TRUE(closed());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(box->getNumItems(), 4);
    // The new item gets the next id after the three existing ones, 4, and becomes the selection.
    EXPECT_EQ(box->getItemId(3), 4);
    EXPECT_EQ(box->getText(), "Werckmeister");
    EXPECT_EQ(listener.added, juce::StringArray("Werckmeister"));
}

TEST_F(EditableComboBoxTest, AClickOnTheBoxClosesThePopupWithoutReopeningIt)
{
    box->setSelectedItemIndex(1, juce::dontSendNotification);
    open();
    // A click on the box while the popup is open must only close it: the show count staying at 1
    // proves no second popup was requested, and the selection is unchanged.
    click(box->getScreenBounds().getCentre());
    ASSERT_TRUE(closed());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(box->getPopup(), nullptr);
    EXPECT_EQ(listener.shows, 1);
    EXPECT_EQ(box->getSelectedItemIndex(), 1);

    // A click elsewhere closes it at once; a click on a row chooses it.
    open();
    // Window point (250, 10) lies right of and above the box, which spans x 20 to 180 and y 20 to
    // 44.
    click(window.getScreenPosition() + juce::Point<int>(250, 10));
    ASSERT_TRUE(closed());

    box->setPopupHeight(-1); // every row in view
    auto& popup = open();
    click(popup.getRow(2)->getLabel().getScreenBounds().getCentre());
    ASSERT_TRUE(closed());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(box->getSelectedItemIndex(), 2);
}

TEST_F(EditableComboBoxTest, ABoxDeletedWithItsRequestQueuedOrItsPopupOpenLeavesNothingBehind)
{
    // The popup request is still queued when the box is destroyed, and draining the queue must not
    // build a popup for it.
    box->showPopup();
    box.reset();
    EXPECT_TRUE(runUntilIdle());

    box = std::make_unique<tavrin::EditableComboBox>();
    window.addAndMakeVisible(*box);
    box->setBounds(20, 20, 160, 24);
    box->addItem("one", 1);
    open();
    // This time a modal popup exists, and destroying the box must take it down so that no modal
    // component is left.
    box.reset();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST(ButtonDrawableAdapter, AZeroSizedButtonReportsOnePixel)
{
    juce::DrawableButton button("add", juce::DrawableButton::ImageRaw);
    // A button that has not been sized reports 1 by 1 rather than empty bounds; once sized, it
    // reports the button's own size.
    tavrin::ButtonDrawableAdapter adapter(button, &tavrin::EditableComboBox::LookAndFeelMethods::drawAddButton);
    EXPECT_EQ(adapter.getDrawableBounds(), juce::Rectangle<float>(0, 0, 1, 1));
    button.setSize(20, 10);
    EXPECT_EQ(adapter.getDrawableBounds(), juce::Rectangle<float>(0, 0, 20, 10));
}

} // namespace
