/*
 * Tests `ComponentFactory`, which builds configured JUCE components, stores each under its name
 * and owns them. Storing under a name already in use deletes the earlier component at once. `find`
 * looks a name up, optionally only as a given type, and destroying the factory deletes all it
 * holds. Also tested are `LabelMouseListener`'s Shift double-click reset, `SimpleImageButton`'s
 * shading per button state, and the pixels of borders and backgrounds. Each render is added to a
 * `RenderSheet` under a caption. Every test runs on the `MessageThreadFixture`.
 */
#include "plugin/editor/ComponentFactory.h"
#include "plugin/editor/LabelMouseListener.h"
#include "plugin/editor/SimpleImageButton.h"

#include "framework/ui/Palette.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
using tavrin::melvora::ComponentFactory;
using tavrin::melvora::LabelMouseListener;
using tavrin::melvora::SimpleImageButton;
using ComponentFactoryTest = tavrin::test::MessageThreadFixture;

// A double click (click count 2, not dragged) at (1, 1) with the given modifiers. Both the event
// component and the originator are `component`, which is what the listener acts on.
juce::MouseEvent doubleClickOnLabel(juce::Component& component, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, juce::Time(), {1.0f, 1.0f}, juce::Time(), 2, false);
}

TEST_F(ComponentFactoryTest, StoringUnderANameInUseDeletesTheEarlierComponentAtOnce)
{
    ComponentFactory factory;
    // A `SafePointer` turns null when its component is deleted, so the deletion can be checked
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> first(&factory.createTextButton("Name", "first"));
    // Reusing "Name" must delete the text button before this call returns, which is what the next
    // check sees.
    auto& second = factory.createLabel("Name", "second", juce::Justification::centred, 14.0f, juce::Colours::white);

    EXPECT_EQ(first.getComponent(), nullptr);
    EXPECT_EQ(factory.find("Name"), &second);

    // Storing the stored component again keeps it.
    auto* same = &second;
    // The `unique_ptr` wraps the pointer the factory already owns. The test expects the label
    // afterwards still found and still holding "second", so storing it again must not delete it.
    factory.add("Name", std::unique_ptr<juce::Label>(same));
    EXPECT_EQ(factory.find("Name"), &second);
    EXPECT_EQ(second.getText(), "second");
}

TEST_F(ComponentFactoryTest, FindsByNameTypedOrNotAndDeletesEverythingWithIt)
{
    // These pointers outlive the factory's inner scope. After the scope each must be null, showing
    // the factory deleted every component it made.
    juce::Array<juce::Component::SafePointer<juce::Component>> made;
    {
        ComponentFactory factory;
        made.add(&factory.createRotarySlider("SensitivitySlider", "%", 0.0, 100.0, 50.0));
        made.add(&factory.createTextButton("KeyDetectionStartButton", "Learn key"));
        made.add(&factory.createComboBox("InputScaleComboBox", 1, {}, 14.0f, juce::Colour(0xffa5d2ff)));
        made.add(
            &factory.createLabel("InputScaleLabel", "In", juce::Justification::right, 15.0f, juce::Colour(0xff9c9c9c)));
        made.add(&factory.createRoundedBorder("ContentBorder", false, 0));

        // `find<T>` returns the component only when it is a `T`. A text button is also found as
        // its base `juce::Button`, while a wrong type or an unknown name gives `nullptr`.
        EXPECT_EQ(factory.find<juce::Slider>("SensitivitySlider"), made[0].getComponent());
        EXPECT_EQ(factory.find<juce::TextButton>("KeyDetectionStartButton"), made[1].getComponent());
        EXPECT_EQ(factory.find<juce::Button>("KeyDetectionStartButton"), made[1].getComponent());
        EXPECT_EQ(factory.find<juce::ComboBox>("InputScaleComboBox"), made[2].getComponent());
        EXPECT_EQ(factory.find<juce::Label>("InputScaleLabel"), made[3].getComponent());
        EXPECT_EQ(factory.find("ContentBorder"), made[4].getComponent());

        EXPECT_EQ(factory.find<juce::Label>("SensitivitySlider"), nullptr);
        EXPECT_EQ(factory.find<juce::ImageComponent>("ContentBorder"), nullptr);
        EXPECT_EQ(factory.find("sensitivityslider"), nullptr); // names are case-sensitive
        EXPECT_EQ(factory.find<juce::Slider>("Missing"), nullptr);
    }
    for (const auto& component : made)
        EXPECT_EQ(component.getComponent(), nullptr);
    EXPECT_TRUE(runUntilIdle());
}

TEST_F(ComponentFactoryTest, MakersApplyTheirSettings)
{
    ComponentFactory factory;

    // The slider steps by 1. The default value and the unit are not set on the slider itself but
    // kept in its properties under "defaultValue" and "unit".
    auto& knob = factory.createRotarySlider("TransientsSlider", "%", 0.0, 150.0, 100.0);
    EXPECT_EQ(knob.getName(), "TransientsSlider");
    EXPECT_EQ(knob.getMinimum(), 0.0);
    EXPECT_EQ(knob.getMaximum(), 150.0);
    EXPECT_EQ(knob.getInterval(), 1.0);
    EXPECT_EQ(static_cast<double>(knob.getProperties()["defaultValue"]), 100.0);
    EXPECT_EQ(knob.getProperties()["unit"].toString(), "%");

    // The switch is named by its "On" text, not by the first argument "Switch". Its corner radius
    // of 4 and shadow width of 5 sit in its properties.
    auto& toggle = factory.createToggleSwitch("Switch", "On", "Off");
    EXPECT_EQ(toggle.getName(), "On");
    EXPECT_EQ(toggle.findColour(0x200100).getARGB(), 0xffa5d2ffu);
    EXPECT_EQ(static_cast<double>(toggle.getProperties()[tvr::roundedOutlineCornerRadiusInPx]), 4.0);
    EXPECT_EQ(static_cast<double>(toggle.getProperties()[tvr::ShadowWidthInPxId]), 5.0);

    auto& button = factory.createTextButton("Button", "Learn key");
    EXPECT_EQ(button.getButtonText(), "Learn key");

    // Backgrounds and plain labels let clicks through to their children.
    bool selfClicks = true, childClicks = false;
    // The two flags start opposite to the expected result (true, false), so passing shows they
    // were actually written.
    factory.createRoundedBackground("Group", juce::Colour(0xff2e2e2e), 8)
        .getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_FALSE(selfClicks);
    EXPECT_TRUE(childClicks);
    factory.createLabel("Plain", "In", juce::Justification::right, 15.0f, juce::Colours::grey)
        .getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_FALSE(selfClicks);
    EXPECT_TRUE(childClicks);
    // An editable label (the extra `true` and reset value 0.0) takes clicks itself so that it can
    // get the double click.
    factory.createLabel("Editable", "", juce::Justification::centred, 14.0f, juce::Colours::grey, true, 0.0)
        .getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_TRUE(selfClicks);
}

TEST_F(ComponentFactoryTest, DoubleClickOnAnEditableLabelResetsWithShiftAndEditsWithout)
{
    // Each case gives the label's settings, whether Shift is held, and what should follow. With a
    // reset value, Shift sets the text to it and sends one change. Without Shift, or with a void
    // reset value, the editor opens. A label that is not editable does neither.
    struct Case
    {
        const char* what;
        bool editable;
        juce::var resetValue;
        bool shift;
        bool editorOpens;
        bool textReset;
    };
    const Case cases[] = {
        {"reset value, Shift", true, 0.0, true, false, true},
        {"reset value, no Shift", true, 0.0, false, true, false},
        {"no reset value, Shift", true, juce::var(), true, true, false},
        {"not editable, no Shift", false, 0.0, false, false, false},
    };

    for (const auto& c : cases)
    {
        ComponentFactory factory;
        auto& label = factory.createLabel("TransposeEditor", "+7.00 st", juce::Justification::centred, 14.0f,
                                          juce::Colour(0xffa5d2ff), c.editable, c.resetValue);
        label.setBounds(0, 0, 60, 19);

        // Counts text-change notifications, so a reset is seen to be announced exactly once.
        struct Recorder : juce::Label::Listener
        {
            void labelTextChanged(juce::Label* l) override { texts.add(l->getText()); }
            juce::StringArray texts;
        } recorder;
        label.addListener(&recorder);

        // The listener is built with the same settings as the label and called directly. It finds
        // the label through the event's component.
        LabelMouseListener listener(c.editable, c.resetValue);
        listener.mouseDoubleClick(
            doubleClickOnLabel(label, c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys()));

        EXPECT_EQ(label.getCurrentTextEditor() != nullptr, c.editorOpens) << c.what;
        if (c.textReset)
        {
            EXPECT_EQ(label.getText(), juce::var(0.0).toString()) << c.what;
            EXPECT_EQ(recorder.texts.size(), 1) << c.what;
        }
        else
        {
            EXPECT_TRUE(recorder.texts.isEmpty()) << c.what;
            EXPECT_EQ(label.getText(), "+7.00 st") << c.what;
        }
        // Closes any open editor, discarding its text, before the recorder is removed and the
        // factory deletes the label.
        label.hideEditor(true);
        label.removeListener(&recorder);
    }

    // Events from something other than a label are ignored.
    juce::Component other;
    // A Shift double click on a plain component must change nothing and leave the message loop
    // able to go idle.
    LabelMouseListener(true, 0.0).mouseDoubleClick(doubleClickOnLabel(other, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE(runUntilIdle());
}

// A 10 x 10 picture of one mid grey on a button of its size.
juce::Image greySquare()
{
    // Made cleared, then filled with opaque grey 0xff808080, channel value 128.
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    image.clear(image.getBounds(), juce::Colour(0xff808080));
    return image;
}

TEST_F(ComponentFactoryTest, ImageButtonDrawsThePictureLightenedUnderThePointerAndDarkenedWhenPressed)
{
    SimpleImageButton button(greySquare(), juce::RectanglePlacement::centred, "Apply");
    button.setBounds(0, 0, 10, 10);
    EXPECT_EQ(button.getName(), "Apply");
    tavrin::test::RenderSheet sheet("editor-image-button");

    // A 20 % silhouette over grey 128: towards white 128 + 0.2 (255 - 128), towards black 0.8 x 128.
    const auto lightened = static_cast<int>(std::lround(128 + 0.2 * 127));
    const auto darkened = static_cast<int>(std::lround(0.8 * 128));
    struct Case
    {
        const char* state;
        juce::Button::ButtonState buttonState;
        int grey;
    };
    const Case cases[] = {{"at rest", juce::Button::buttonNormal, 128},
                          {"pointer over", juce::Button::buttonOver, lightened},
                          {"pressed", juce::Button::buttonDown, darkened}};

    for (const auto& c : cases)
    {
        button.setState(c.buttonState);
        const auto image = sheet.add(c.state, tavrin::test::renderComponent(button));
        const auto pixel = image.getPixelAt(5, 5);
        EXPECT_EQ(pixel.getAlpha(), 255) << c.state;
        EXPECT_NEAR(pixel.getRed(), c.grey, 2) << c.state;
        EXPECT_NEAR(pixel.getBlue(), c.grey, 2) << c.state;
    }
}

TEST_F(ComponentFactoryTest, BordersAndBackgrounds)
{
    ComponentFactory factory;
    tavrin::test::RenderSheet sheet("editor-boxes");
    // Each box is drawn at 60 x 30 and its image is both kept in the sheet and returned for pixel
    // checks.
    const auto render = [&](const char* caption, juce::Component& component)
    {
        component.setBounds(0, 0, 60, 30);
        return sheet.add(caption, tavrin::test::renderComponent(component));
    };

    // The filled border has a 0xff363636 inside at (30, 20) and a 0xff666666 outline on the last
    // row, y = 29. The outline-only border is transparent inside.
    const auto filled = render("filled border", factory.createRoundedBorder("Filled", true, 0));
    EXPECT_EQ(filled.getPixelAt(30, 20).getARGB(), 0xff363636u);
    EXPECT_EQ(filled.getPixelAt(30, 29).getARGB(), 0xff666666u); // the outline along the bottom

    const auto outline = render("outline border", factory.createRoundedBorder("Outline", false, 0));
    EXPECT_EQ(outline.getPixelAt(30, 20).getAlpha(), 0);
    EXPECT_EQ(outline.getPixelAt(30, 29).getARGB(), 0xff666666u);

    const auto rounded =
        render("background, joined below", factory.createRoundedBackground("Joined", juce::Colour(0xff2e2e2e), 8));
    EXPECT_EQ(rounded.getPixelAt(30, 15).getARGB(), 0xff2e2e2eu);
    // One pixel in from the corners: cut by the top corners' rounding, full at the joined bottom.
    EXPECT_LT(rounded.getPixelAt(1, 1).getAlpha(), 255);
    EXPECT_EQ(rounded.getPixelAt(1, 28).getARGB(), 0xff2e2e2eu);

    // With no rounding, each corner one pixel in is fully filled.
    const auto plain = render("plain background", factory.createPlainBackground("Plain", juce::Colour(0xff2e2e2e)));
    for (const auto corner : {juce::Point<int>(1, 1), {58, 1}, {1, 28}, {58, 28}})
        EXPECT_EQ(plain.getPixelAt(corner.x, corner.y).getARGB(), 0xff2e2e2eu);

    // Rendered off and then on for the sheet alone. `dontSendNotification` switches it without
    // telling listeners, and no pixels are checked.
    auto& toggle = factory.createToggleSwitch("Toggle", "On", "Off");
    toggle.setBounds(0, 0, 60, 23);
    sheet.add("toggle switch, off", tavrin::test::renderComponent(toggle));
    toggle.setToggleState(true, juce::dontSendNotification);
    sheet.add("toggle switch, on", tavrin::test::renderComponent(toggle));
}

} // namespace
