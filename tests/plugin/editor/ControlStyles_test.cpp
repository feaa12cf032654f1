/*
 * Checks the plug-in's control styles by reading what they leave on real JUCE controls. Each
 * style's apply sets colours on the control or on a look-and-feel, plus behaviours such as slider
 * style, rotary angles, fonts and connected edges; the tests read these back. Shared looks are
 * tracked through a weak reference across message dispatches to show they are deleted one dispatch
 * after their last user goes. Render tests draw styled controls into a RenderSheet and check
 * chosen pixels against the colours set. The message-thread fixture supplies runUntilIdle, which
 * the lifetime test needs to dispatch deferred deletions.
 */
#include "plugin/editor/ButtonStyles.h"
#include "plugin/editor/ControlStyles.h"
#include "plugin/editor/DefaultDrawConfiguration.h"

#include "framework/ui/EditableComboBox.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

#include <functional>

namespace
{
using namespace tavrin::melvora;
using ControlStylesTest = tavrin::test::MessageThreadFixture;

TEST(DefaultDrawConfigurationTest, ChangesFillShadowsAndShadowWidthOnlyAndGivesEachCallerItsOwnStack)
{
    // A default-constructed Configuration is the library's baseline: the disabled colours must
    // still equal it, so only the enabled values below are overridden.
    const tavrin::DrawHelpers::Configuration library;
    auto stack = defaultDrawConfiguration();
    // Exactly one configuration is expected on the stack, so back() is that entry.
    ASSERT_EQ(stack.size(), 1u);
    const auto& enabled = stack.back().enabled;

    EXPECT_EQ(enabled.fillColour.getARGB(), 0xff363636u);
    EXPECT_EQ(enabled.topShadowColour.getARGB(), 0x99171817u);
    EXPECT_EQ(enabled.sideShadowColour.getARGB(), 0x33171817u);
    EXPECT_EQ(enabled.shadowWidth, 6.0f);

    EXPECT_EQ(enabled.outlineColour.getARGB(), 0xff666666u);
    EXPECT_EQ(enabled.highlightedOutlineColour.getARGB(), 0xffa5a5a5u);
    EXPECT_EQ(enabled.onOutlineColour.getARGB(), 0xfff1f1f1u);
    EXPECT_EQ(enabled.cornerSize, 4.0f);
    EXPECT_EQ(enabled.outlineThickness, 1.0f);
    EXPECT_EQ(stack.back().disabled.fillColour, library.disabled.fillColour);
    EXPECT_EQ(stack.back().disabled.outlineColour, library.disabled.outlineColour);

    // The stack returned is a value: painting this copy red must leave the next call's fill at
    // 0xff363636.
    stack.back().enabled.fillColour = juce::Colours::red;
    EXPECT_EQ(defaultDrawConfiguration().back().enabled.fillColour.getARGB(), 0xff363636u);
}

// Every styled control of one kind, made once for the colour table.
struct StyledControls
{
    // Every style is applied once here, so the colour table and the behaviour test both read
    // controls styled exactly as the editor styles them.
    StyledControls()
    {
        // The last field decides whether a defaultValue property is stored; the double-apply test
        // below shows that false leaves it void even after an earlier true.
        RotarySliderStyle::apply(knob, {"%", 0.0, 100.0, 1.0, 50.0, true});
        LabelStyle::apply(editableLabel, juce::Justification::centred, 14.0f, juce::Colour(0xffa5d2ff), true);
        LabelStyle::apply(plainLabel, juce::Justification::right, 15.0f, juce::Colour(0xff9c9c9c), false);
        ComboBoxStyle::apply(comboBox, juce::Button::ConnectedOnLeft, {}, 14.0f, juce::Colour(0xffa5d2ff));
        PresetComboBoxStyle::apply(presetBox, {}, 14.0f);
        TextButtonStyle::apply(textButton);
        PitchCorrectSliderStyle::apply(pitchCorrect);
        MicrotuningSliderStyle::apply(microtuning, true);
        UpDownButtonsStyle::apply(up, down);
    }

    // Members are declared after the constructor but built before its body runs, so apply always
    // gets fully constructed controls.
    juce::Slider knob, pitchCorrect, microtuning;
    juce::Label editableLabel, plainLabel;
    juce::ComboBox comboBox, presetBox;
    juce::TextButton textButton, up, down;
};

TEST_F(ControlStylesTest, ColourTable)
{
    // A fresh set per test, so no colour set by another test can leak into this table.
    StyledControls controls;
    struct Case
    {
        // Printed on failure to name the control being checked.
        const char* what;
        juce::Component* component;
        bool onTheLook; // set on the component's look-and-feel rather than on the component
        int colourId;
        juce::uint32 argb;
    };
    using juce::ComboBox, juce::Label, juce::PopupMenu, juce::Slider, juce::TextButton, juce::TextEditor;
    using Caret = juce::CaretComponent;
    using Editable = tavrin::EditableComboBox;
    auto* knob = &controls.knob;
    auto* editable = &controls.editableLabel;
    auto* combo = &controls.comboBox;
    auto* preset = &controls.presetBox;
    auto* microtuning = &controls.microtuning;

    // Rows read from the look cover the colours of the editors the control opens, such as the
    // knob's text box, which do not read from the control itself.
    const Case cases[] = {
        {"knob", knob, false, Slider::backgroundColourId, 0xff2e2e2e},
        {"knob", knob, false, Slider::trackColourId, 0xffa5d2ff},
        {"knob", knob, false, Slider::thumbColourId, 0xfff1f1f1},
        {"knob", knob, false, Slider::textBoxTextColourId, 0xffa5d2ff},
        {"knob look", knob, true, Label::textWhenEditingColourId, 0xffa5d2ff},
        {"knob look", knob, true, TextEditor::highlightedTextColourId, 0xff2e2e2e},
        {"knob look", knob, true, TextEditor::focusedOutlineColourId, 0x00000000},
        {"knob look", knob, true, TextEditor::highlightColourId, 0xff9c9c9c},
        {"knob look", knob, true, Caret::caretColourId, 0xffa5d2ff},
        {"editable label", editable, false, Label::textColourId, 0xffa5d2ff},
        {"editable label", editable, false, TextEditor::backgroundColourId, 0x00000000},
        {"editable label", editable, false, TextEditor::outlineColourId, 0x00000000},
        {"editable label", editable, false, TextEditor::focusedOutlineColourId, 0x00000000},
        {"editable label", editable, false, TextEditor::highlightColourId, 0xff9c9c9c},
        {"editable label", editable, false, TextEditor::textColourId, 0xffa5d2ff},
        {"editable label", editable, false, TextEditor::highlightedTextColourId, 0xff363636},
        {"editable label", editable, false, Caret::caretColourId, 0xffa5d2ff},
        {"plain label", &controls.plainLabel, false, Label::textColourId, 0xff9c9c9c},
        {"combo box", combo, false, ComboBox::textColourId, 0xffa5d2ff},
        {"combo box", combo, false, PopupMenu::textColourId, 0xffa5d2ff},
        {"combo box", combo, false, PopupMenu::highlightedTextColourId, 0xffa5d2ff},
        {"combo box", combo, false, PopupMenu::highlightedBackgroundColourId, 0xff9c9c9c},
        {"combo box", combo, false, PopupMenu::backgroundColourId, 0xff000000},
        {"preset box look", preset, true, TextEditor::textColourId, 0xffd8d8d8},
        {"preset box look", preset, true, TextEditor::highlightedTextColourId, 0xffa5d2ff},
        {"preset box look", preset, true, TextEditor::highlightColourId, 0xff737373},
        {"preset box look", preset, true, Caret::caretColourId, 0xffa5d2ff},
        {"preset box look", preset, true, juce::ScrollBar::thumbColourId, 0xff363636},
        {"preset box look", preset, true, Editable::deleteHighlightColourId, 0xffb35075},
        {"preset box look", preset, true, Editable::addButtonColourId, 0xffa5d2ff},
        {"preset box look", preset, true, Editable::deleteButtonColourId, 0xffb35075},
        {"preset box", preset, false, ComboBox::textColourId, 0xffa5d2ff},
        {"preset box", preset, false, PopupMenu::textColourId, 0xff9c9c9c},
        {"preset box", preset, false, PopupMenu::highlightedTextColourId, 0xff9c9c9c},
        {"preset box", preset, false, PopupMenu::highlightedBackgroundColourId, 0xff363636},
        {"preset box", preset, false, PopupMenu::backgroundColourId, 0xff000000},
        {"text button", &controls.textButton, false, TextButton::textColourOffId, 0xffd8d8d8},
        {"pitch correct", &controls.pitchCorrect, false, Slider::textBoxTextColourId, 0xff9c9c9c},
        {"pitch correct", &controls.pitchCorrect, false, Slider::trackColourId, 0xffa5d2ff},
        {"pitch correct", &controls.pitchCorrect, false, Slider::thumbColourId, 0xffffffff},
        {"microtuning", microtuning, false, Slider::textBoxTextColourId, 0xff9c9c9c},
        {"microtuning", microtuning, false, Slider::thumbColourId, 0xffffffff},
        {"microtuning", microtuning, false, Slider::trackColourId, 0xffa5d2ff},
        // ff737373 darkened by 0.4: each channel times 1 / 1.4, truncated (115 / 1.4 = 82.1).
        {"up", &controls.up, false, TextButton::buttonColourId, 0xff525252},
        {"up", &controls.up, false, TextButton::buttonOnColourId, 0xff737373},
        {"down", &controls.down, false, TextButton::buttonColourId, 0xff525252},
        {"down", &controls.down, false, TextButton::buttonOnColourId, 0xff737373},
    };

    // Each row is checked in two ways: the colour must be set explicitly, and it must have the
    // expected value.
    for (const auto& c : cases)
    {
        auto& look = c.component->getLookAndFeel();
        // Checking isColourSpecified first stops a row passing because a JUCE default happens to
        // equal the expected value.
        const bool specified =
            c.onTheLook ? look.isColourSpecified(c.colourId) : c.component->isColourSpecified(c.colourId);
        // The id is printed in hex so a failing row can be found among rows that share a name.
        EXPECT_TRUE(specified) << c.what << std::hex << " id " << c.colourId;
        const auto colour = c.onTheLook ? look.findColour(c.colourId) : c.component->findColour(c.colourId);
        EXPECT_EQ(colour.getARGB(), c.argb) << c.what << std::hex << " id " << c.colourId;
    }
}

// Checks the settings that styles make beyond colours, on the same once-styled controls.
TEST_F(ControlStylesTest, BehavioursBesideTheColours)
{
    StyledControls controls;

    EXPECT_EQ(controls.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    const auto rotary = controls.knob.getRotaryParameters();
    EXPECT_NEAR(rotary.startAngleRadians, 3.8955750, 1e-5);
    EXPECT_NEAR(rotary.endAngleRadians, 8.6707964, 1e-5);
    EXPECT_TRUE(rotary.stopAtEnd);
    // The unit and default value go into the component's property set, where other code can read
    // them by name.
    EXPECT_EQ(controls.knob.getProperties()["unit"].toString(), "%");
    EXPECT_EQ(static_cast<double>(controls.knob.getProperties()["defaultValue"]), 50.0);
    // The third field of the knob's settings, 1.0, becomes the step interval.
    EXPECT_EQ(controls.knob.getInterval(), 1.0);

    EXPECT_EQ(controls.plainLabel.getFont().getHeight(), 15.0f);
    EXPECT_EQ(controls.plainLabel.getFont().getTypefaceName(), "Roboto");
    EXPECT_EQ(controls.plainLabel.getJustificationType(), juce::Justification::right);
    EXPECT_EQ(controls.plainLabel.getBorderSize(), juce::BorderSize<int>(0));

    // The plain combo box and the preset box share the placeholder text and centred justification.
    for (auto* box : {&controls.comboBox, &controls.presetBox})
    {
        EXPECT_EQ(box->getTextWhenNothingSelected(), "-");
        EXPECT_EQ(box->getJustificationType(), juce::Justification::centred);
    }
    // Each combo box has a look of its own.
    juce::ComboBox other;
    // Edge flags 0 and white text, unlike the shared set, show that even a differently styled box
    // gets its own look.
    ComboBoxStyle::apply(other, 0, {}, 14.0f, juce::Colours::white);
    // Comparing addresses shows the looks are distinct objects, unlike the shared knob look tested
    // below.
    EXPECT_NE(&other.getLookAndFeel(), &controls.comboBox.getLookAndFeel());

    EXPECT_EQ(controls.pitchCorrect.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ(controls.microtuning.getTextValueSuffix(), " ct");
    EXPECT_EQ(controls.up.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom);
    EXPECT_EQ(controls.down.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);
}

TEST_F(ControlStylesTest, SwitchingAMicrotuningSliderOffChangesOnlyItsTrackColour)
{
    juce::Slider slider;
    MicrotuningSliderStyle::apply(slider, true);
    // Text and thumb colours are recorded before switching off, so the test can show that they do
    // not change.
    const auto textColour = slider.findColour(juce::Slider::textBoxTextColourId);
    const auto thumbColour = slider.findColour(juce::Slider::thumbColourId);

    // With false, the track is set to 0xff4d4d4d and nothing else changes.
    MicrotuningSliderStyle::setEnabledColour(slider, false);
    EXPECT_EQ(slider.findColour(juce::Slider::trackColourId).getARGB(), 0xff4d4d4du);
    EXPECT_EQ(slider.findColour(juce::Slider::textBoxTextColourId), textColour);
    EXPECT_EQ(slider.findColour(juce::Slider::thumbColourId), thumbColour);

    // Switching back restores the same track colour the colour table expects.
    MicrotuningSliderStyle::setEnabledColour(slider, true);
    EXPECT_EQ(slider.findColour(juce::Slider::trackColourId).getARGB(), 0xffa5d2ffu);
}

// Shared looks are made on first use and deleted once their last user is gone, after it.
TEST_F(ControlStylesTest, ASharedLookLivesFromItsFirstUserToOneDispatchAfterItsLast)
{
    struct Kind
    {
        const char* name;
        // Each factory returns an owned base-class pointer, so the loop can destroy users one at a
        // time with reset.
        std::function<std::unique_ptr<juce::Component>()> make;
    };
    const Kind kinds[] = {
        {"knob",
         []
         {
             auto s = std::make_unique<juce::Slider>();
             RotarySliderStyle::apply(*s, {"ms", 0.0, 300.0, 1.0, 46.0, true});
             return std::unique_ptr<juce::Component>(std::move(s));
         }},
        {"label",
         []
         {
             auto l = std::make_unique<juce::Label>();
             LabelStyle::apply(*l, juce::Justification::centred, 14.0f, juce::Colours::white, false);
             return std::unique_ptr<juce::Component>(std::move(l));
         }},
        {"view selector",
         []
         {
             auto b = std::make_unique<juce::TextButton>();
             // other1 and other2 are destroyed when the lambda returns, so the returned button is
             // the only user left from this call.
             juce::TextButton other1, other2;
             ViewSelectorStyle::apply({b.get(), &other1, &other2});
             return std::unique_ptr<juce::Component>(std::move(b));
         }},
    };

    for (const auto& kind : kinds)
    {
        // Two users of one kind are needed to show that deleting one leaves the shared look alive.
        auto first = kind.make();
        auto second = kind.make();
        EXPECT_EQ(&first->getLookAndFeel(), &second->getLookAndFeel()) << kind.name;
        // The weak reference turns null when the look is deleted, so deletion is seen without
        // keeping a dangling pointer.
        juce::WeakReference<juce::LookAndFeel> look(&first->getLookAndFeel());

        first.reset();
        // Pending messages are dispatched so that any deferred deletion triggered by the first
        // reset has run before the check.
        ASSERT_TRUE(runUntilIdle());
        EXPECT_NE(look.get(), nullptr) << kind.name << ": deleted while a user is left";

        second.reset();
        // Checked before dispatch: the look must outlive the destructor of its last user and be
        // deleted only later.
        EXPECT_NE(look.get(), nullptr) << kind.name << ": deleted while its last user was being deleted";
        ASSERT_TRUE(runUntilIdle());
        // After one round of dispatch, the look with no users must be gone.
        EXPECT_EQ(look.get(), nullptr) << kind.name << ": kept after its last user";

        auto third = kind.make();
        // A user made after deletion gets a newly made shared look, not the JUCE default look.
        EXPECT_NE(&third->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << kind.name;
    }
    // The third user is destroyed at the end of each iteration; this dispatches the deletion of
    // its look before the fixture is torn down.
    ASSERT_TRUE(runUntilIdle());
}

// The knob look is shared across different ranges and defaults, and reapplying a style to the same
// slider keeps that sharing.
TEST_F(ControlStylesTest, TwoKnobsShareOneLookAndStylingTwiceChangesNothing)
{
    juce::Slider a, b;
    RotarySliderStyle::apply(a, {"%", 0.0, 100.0, 1.0, 50.0, true});
    RotarySliderStyle::apply(b, {"%", 0.0, 150.0, 1.0, 100.0, true});
    RotarySliderStyle::apply(b, {"%", 0.0, 150.0, 1.0, 100.0, false});
    EXPECT_EQ(&a.getLookAndFeel(), &b.getLookAndFeel());
    // The second apply to b passed false, so the defaultValue stored by the first apply is now
    // void.
    EXPECT_TRUE(b.getProperties()["defaultValue"].isVoid());
}

// Worked from the icon area 16 x 13: the inset 1.6 is a tenth of 16, width 12.8 is 0.8 of it, and
// the simple bar's 2.6 is a fifth of the height 13. For advanced, 11.2 is 0.7 of 16, and the
// second bar starts at 13.92 (0.87 of 16) and is 2.08 wide.
TEST(ViewSelectorIconTest, IconsFillTheAreaInsetByFractionsOfTheWidth)
{
    // A 25 x 23 button (a third of the 75-pixel selector): icon area x 4.5, y 5, 16 x 13.
    const float x0 = 4.5f, y0 = 5.0f, ih = 13.0f;
    using R = juce::Rectangle<float>;
    struct Case
    {
        const char* view;
        int edges;
        juce::Array<R> expected;
    };
    const Case cases[] = {
        {"simple", juce::Button::ConnectedOnRight, {R(x0 + 1.6f, y0, 12.8f, 2.6f)}},
        {"normal", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, {R(x0 + 1.6f, y0, 12.8f, ih)}},
        {"advanced", juce::Button::ConnectedOnLeft, {R(x0, y0, 11.2f, ih), R(x0 + 13.92f, y0, 2.08f, ih)}},
    };

    for (const auto& c : cases)
    {
        // A static function of size and edge flags, so the geometry can be checked without a
        // component or a render.
        const auto got = ViewSelectorStyle::ViewSelectorLookAndFeel::iconRectangles(25.0f, 23.0f, c.edges);
        ASSERT_EQ(got.size(), c.expected.size()) << c.view;
        for (int i = 0; i < got.size(); ++i)
        {
            // Compared within 1e-4 because the fractions of 16 are not exact in float.
            EXPECT_NEAR(got[i].getX(), c.expected[i].getX(), 1e-4f) << c.view;
            EXPECT_NEAR(got[i].getY(), c.expected[i].getY(), 1e-4f) << c.view;
            EXPECT_NEAR(got[i].getWidth(), c.expected[i].getWidth(), 1e-4f) << c.view;
            EXPECT_NEAR(got[i].getHeight(), c.expected[i].getHeight(), 1e-4f) << c.view;
        }
    }

    // Too narrow for the insets: nothing negative.
    const auto tiny = ViewSelectorStyle::ViewSelectorLookAndFeel::iconRectangles(10.0f, 2.0f, 0);
    // Edge flags 0 still give one rectangle; only its height is checked, and it must not go
    // negative.
    ASSERT_EQ(tiny.size(), 1);
    EXPECT_GE(tiny[0].getHeight(), 0.0f);
}

// The selector's edge flags depend on each button's position in the row, and its icon is drawn in
// the state's outline colour.
TEST_F(ControlStylesTest, SelectorIconTakesTheOutlineColourOfItsState)
{
    juce::TextButton simple, normal, advanced;
    ViewSelectorStyle::apply({&simple, &normal, &advanced});
    EXPECT_EQ(simple.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ(normal.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    EXPECT_EQ(advanced.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);

    // A longer row joins every inner button on both sides; a single button stands alone.
    juce::TextButton first, second, third, fourth, alone;
    // The row may have any length: only the ends lose a joined side.
    ViewSelectorStyle::apply({&first, &second, &third, &fourth});
    EXPECT_EQ(first.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    for (const auto* inner : {&second, &third})
        EXPECT_EQ(inner->getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    EXPECT_EQ(fourth.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    ViewSelectorStyle::apply({&alone});
    // A row of one has no neighbour, so no edges are joined.
    EXPECT_EQ(alone.getConnectedEdgeFlags(), 0);

    tavrin::test::RenderSheet sheet("editor-view-selector");
    // 25 x 23 matches the icon geometry traced in the icon-rectangle test.
    for (auto* b : {&simple, &normal, &advanced})
        b->setBounds(0, 0, 25, 23);

    // Inside the normal icon (x 6.1 .. 18.9, y 5 .. 18).
    const auto off = sheet.add("normal, off", tavrin::test::renderComponent(normal));
    // 0xff666666 is the default configuration's outlineColour, checked in the first test.
    EXPECT_EQ(off.getPixelAt(12, 12).getARGB(), 0xff666666u);
    normal.setToggleState(true, juce::dontSendNotification);
    const auto on = sheet.add("normal, on", tavrin::test::renderComponent(normal));
    // Toggled on, the icon takes onOutlineColour, 0xfff1f1f1.
    EXPECT_EQ(on.getPixelAt(12, 12).getARGB(), 0xfff1f1f1u);
    // Below the icon the box's fill shows.
    EXPECT_EQ(on.getPixelAt(12, 20).getARGB(), 0xff363636u);

    sheet.add("simple", tavrin::test::renderComponent(simple));
    sheet.add("advanced", tavrin::test::renderComponent(advanced));
}

// The arrow's direction is shown by its width per row, and its hover state by the fill near the
// joined corner.
TEST_F(ControlStylesTest, ArrowButtonsPointAwayFromTheirSharedEdgeAndLightUpUnderThePointer)
{
    juce::TextButton up, down;
    UpDownButtonsStyle::apply(up, down);
    up.setBounds(0, 0, 12, 10);
    down.setBounds(0, 0, 12, 10);
    tavrin::test::RenderSheet sheet("editor-up-down");

    // Width of the arrow (pixels unlike the fill) in the given row.
    const auto arrowWidth = [](const juce::Image& image, int row, juce::uint32 fill)
    {
        int count = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, row).getARGB() != fill ? 1 : 0;
        return count;
    };

    const auto upImage = sheet.add("up", tavrin::test::renderComponent(up));
    const auto downImage = sheet.add("down", tavrin::test::renderComponent(down));
    // Right of the arrow, next to the square corner where the two buttons meet.
    EXPECT_EQ(upImage.getPixelAt(10, 8).getARGB(), 0xff525252u);
    EXPECT_EQ(downImage.getPixelAt(10, 1).getARGB(), 0xff525252u);
    // Narrower at row 3 than at row 6: the up arrow's tip is at the top, away from the bottom edge
    // it shares.
    EXPECT_LT(arrowWidth(upImage, 3, 0xff525252u), arrowWidth(upImage, 6, 0xff525252u));
    // The reverse for down, whose shared edge is at the top.
    EXPECT_GT(arrowWidth(downImage, 3, 0xff525252u), arrowWidth(downImage, 6, 0xff525252u));

    up.setState(juce::Button::buttonOver);
    const auto over = sheet.add("up, pointer over", tavrin::test::renderComponent(up));
    // With the pointer over it, the fill changes to buttonOnColourId, 0xff737373.
    EXPECT_EQ(over.getPixelAt(10, 8).getARGB(), 0xff737373u);
}

// Renders each styled control in a typical state for visual inspection; only the pitch-correct bar
// is asserted.
TEST_F(ControlStylesTest, SheetOfStyledControls)
{
    tavrin::test::RenderSheet sheet("editor-controls");
    StyledControls controls;

    controls.knob.setBounds(0, 0, 48, 51);
    controls.knob.setValue(70.0);
    sheet.add("knob 70 %", tavrin::test::renderComponent(controls.knob));

    // The range is set before the value; otherwise setValue would clamp 40 to the slider's
    // previous range.
    controls.pitchCorrect.setRange(0.0, 100.0);
    controls.pitchCorrect.setValue(40.0);
    controls.pitchCorrect.setBounds(0, 0, 75, 23);
    const auto bar = sheet.add("pitch correct 40", tavrin::test::renderComponent(controls.pitchCorrect));
    // A non-empty visible area shows that the bar drew something at value 40.
    EXPECT_FALSE(tavrin::test::visibleBounds(bar, bar.getBounds()).isEmpty());

    // A range around zero with a negative value shows the track drawn on the negative side.
    controls.microtuning.setRange(-100.0, 100.0);
    controls.microtuning.setValue(-30.0);
    controls.microtuning.setBounds(0, 0, 70, 20);
    sheet.add("microtuning -30, active", tavrin::test::renderComponent(controls.microtuning));
    // The same slider is rendered again with only its track colour switched to inactive.
    MicrotuningSliderStyle::setEnabledColour(controls.microtuning, false);
    sheet.add("microtuning -30, inactive", tavrin::test::renderComponent(controls.microtuning));

    controls.textButton.setButtonText("Learn key");
    controls.textButton.setBounds(0, 0, 90, 23);
    sheet.add("text button", tavrin::test::renderComponent(controls.textButton));

    controls.editableLabel.setText("+3.00 st", juce::dontSendNotification);
    controls.editableLabel.setBounds(0, 0, 60, 19);
    sheet.add("editable label", tavrin::test::renderComponent(controls.editableLabel));

    controls.comboBox.addItem("major", 1);
    controls.comboBox.setSelectedId(1, juce::dontSendNotification);
    controls.comboBox.setBounds(0, 0, 80, 23);
    sheet.add("combo box", tavrin::test::renderComponent(controls.comboBox));

    juce::TextButton preferences, help;
    ProductInformationButtonsStyle::apply(preferences, help);
    // The two product-information buttons share one look and join at their inner edges.
    EXPECT_EQ(&preferences.getLookAndFeel(), &help.getLookAndFeel());
    EXPECT_EQ(preferences.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ(help.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    preferences.setBounds(0, 0, 35, 23);
    help.setBounds(0, 0, 35, 23);
    sheet.add("preferences", tavrin::test::renderComponent(preferences));
    sheet.add("help", tavrin::test::renderComponent(help));
}

} // namespace

namespace
{

// A toggle button that brightens its fill while on and, when on, squares the corners its joined
// sides meet.
TEST_F(ControlStylesTest, MicrotuningButtonBrightensAndJoinsTheColumnBelowWhileOn)
{
    juce::TextButton button;
    MicrotuningButtonStyle::apply(button);
    // The style makes clicks toggle the state, which the on renders depend on.
    EXPECT_TRUE(button.getClickingTogglesState());
    button.setBounds(0, 0, 31, 31);
    tavrin::test::RenderSheet sheet("editor-microtuning-button");

    const auto off = sheet.add("off", tavrin::test::renderComponent(button));
    button.setState(juce::Button::buttonOver);
    sheet.add("off, pointer over", tavrin::test::renderComponent(button));
    // The state is reset to normal before toggling, so the on image shows no hover effect.
    button.setState(juce::Button::buttonNormal);
    button.setToggleState(true, juce::dontSendNotification);
    const auto on = sheet.add("on", tavrin::test::renderComponent(button));

    // Near the bottom-left corner, clear of the icon and of shadows (the left edge is joined in both
    // states): the fill, brightened by 0.2 while on (each channel 255 - (255 - 54) / 1.2, truncated).
    EXPECT_EQ(off.getPixelAt(3, 27).getARGB(), 0xff363636u);
    // Traced: (255 - 54) / 1.2 = 167.5, and 255 - 167.5 = 87.5, truncated to 87, which is 0x57.
    EXPECT_EQ(on.getPixelAt(3, 27).getARGB(), 0xff575757u);
    // Off, only the top-right corner is free, so rounded; on, the joined sides make it square.
    EXPECT_LT(off.getPixelAt(30, 0).getAlpha(), 255);
    EXPECT_EQ(on.getPixelAt(30, 0).getAlpha(), 255);

    // The icon (halved to 20 px, centred) lights up with the outline: its middle knob sits near (15, 13).
    EXPECT_GT(off.getPixelAt(15, 13).getRed(), 0x36);
    EXPECT_GT(on.getPixelAt(15, 13).getRed(), off.getPixelAt(15, 13).getRed());
}

} // namespace
