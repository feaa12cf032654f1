/*
 * Installs the plug-in's look on each kind of control. Most operations take one of the file-scope
 * shared looks, each made by its lambda from the default draw configuration, and then set colours,
 * ranges and behaviours on the component itself. The two combo-box styles instead build a look for
 * that one box and hand it over for the box to own. A colour set on a shared look reaches every
 * control using that look, while a colour set on the component holds for that control alone.
 */
#include "plugin/editor/ControlStyles.h"

#include "framework/binding/NumericStringConverter.h"
#include "framework/ui/ButtonLookAndFeel.h"
#include "framework/ui/ComboBoxLookAndFeel.h"
#include "framework/ui/EditableComboBox.h"
#include "framework/ui/EditableComboBoxLookAndFeel.h"
#include "framework/ui/LinearSliderLookAndFeel.h"
#include "framework/ui/RotarySliderLookAndFeel.h"
#include "framework/ui/SliderMouseListeners.h"
#include "framework/ui/TextEditorLookAndFeel.h"
#include "plugin/editor/DefaultDrawConfiguration.h"
#include "plugin/editor/SharedLookAndFeel.h"

#include <climits>

namespace tavrin::melvora
{

namespace
{

// Used by several styles below: the accent for values, tracks and carets, the caption grey for
// highlights and secondary text, and a dark box colour.
const juce::Colour accentColour(0xffa5d2ff);
const juce::Colour captionColour(0xff9c9c9c);
const juce::Colour darkBoxColour(0xff2e2e2e);

// Each shared look has a name and a lambda that makes it from the default draw configuration;
// controls that apply the same one share one instance.
SharedLookAndFeel<RotarySliderLookAndFeel>
    rotaryLook("melvoraRotaryLook",
               [] { return std::make_unique<RotarySliderLookAndFeel>(defaultDrawConfiguration()); });

SharedLookAndFeel<TextEditorLookAndFeel>
    labelLook("melvoraLabelLook",
              [] { return std::make_unique<TextEditorLookAndFeel>(defaultDrawConfiguration(), juce::String()); });

SharedLookAndFeel<ButtonLookAndFeel>
    textButtonLook("melvoraTextButtonLook",
                   [] { return std::make_unique<ButtonLookAndFeel>(defaultDrawConfiguration()); });

SharedLookAndFeel<LinearSliderLookAndFeel>
    pitchCorrectLook("melvoraPitchCorrectLook",
                     []
                     {
                         LinearSliderStyle style("Pitch Correct", false, 0.0f, {}, {});
                         // No value-to-text converter is passed (nullptr), unlike the microtuning
                         // look below.
                         return std::make_unique<LinearSliderLookAndFeel>(defaultDrawConfiguration(), style, nullptr);
                     });

// Whole cents with a sign, the value drawn on the side away from the bar, which grows from the middle.
SharedLookAndFeel<LinearSliderLookAndFeel> microtuningLook("melvoraMicrotuningLook",
                                                           []
                                                           {
                                                               LinearSliderStyle style("", true, 0.5f, {}, {});
                                                               return std::make_unique<LinearSliderLookAndFeel>(
                                                                   defaultDrawConfiguration(), style,
                                                                   std::make_unique<NumericStringConverter<double>>(
                                                                       0, true, INT_MAX, true));
                                                           });

SharedLookAndFeel<ProductInformationLookAndFeel>
    productInformationLook("melvoraProductInformationLook",
                           [] { return std::make_unique<ProductInformationLookAndFeel>(defaultDrawConfiguration()); });

// Common to both combo-box styles: centred text, a repaint on mouse enter and exit so that
// hovering can be drawn, and "-" as the text while no item is selected.
void setComboBoxBehaviour(juce::ComboBox& comboBox)
{
    comboBox.setJustificationType(juce::Justification::centred);
    comboBox.setRepaintsOnMouseActivity(true);
    comboBox.setTextWhenNothingSelected("-");
}

} // namespace

// Order: the shared look first, because its mouse listener is added next; then the style, unit,
// colours, rotary angles, range and the reset-on-mouse behaviour.
void RotarySliderStyle::apply(juce::Slider& slider, const Settings& settings)
{
    // The value text box is edited in place; its colours come from the shared look.
    auto& look = rotaryLook.applyTo(slider);
    // These colours go to the one shared rotary look, so every rotary slider gets them and each
    // call sets the same values again; a transparent focused outline hides the editor's focus
    // ring.
    look.setColour(juce::Label::textWhenEditingColourId, accentColour);
    look.setColour(juce::TextEditor::highlightedTextColourId, darkBoxColour);
    look.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
    look.setColour(juce::TextEditor::highlightColourId, captionColour);
    look.setColour(juce::CaretComponent::caretColourId, accentColour);

    // With false, the look's listener hears only events on the slider itself, not on its nested
    // children such as the text box.
    slider.addMouseListener(look.getCustomMouseListener(), false);
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // The unit is kept in the slider's properties under "unit" for code that reads it from there;
    // no text suffix is set here.
    slider.getProperties().set("unit", settings.unit);

    slider.setColour(juce::Slider::backgroundColourId, darkBoxColour);
    slider.setColour(juce::Slider::trackColourId, accentColour);
    slider.setColour(juce::Slider::thumbColourId, juce::Colour(0xfff1f1f1));
    slider.setColour(juce::Slider::textBoxTextColourId, accentColour);

    // Angles are in radians, measured clockwise from twelve o'clock: 1.24π is 223.2° and 2.76π is
    // 496.8° (136.8°). That gives a 273.6° sweep that leaves an 86.4° gap centred at the bottom,
    // and true stops the knob at both ends.
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.24f, juce::MathConstants<float>::pi * 2.76f, true);
    // An interval of 0, the Settings default, lets the value move continuously; setRange also
    // clamps the current value into the new range.
    slider.setRange(settings.minimum, settings.maximum, settings.interval);
    // When hasDefault is false the reset listener gets nullopt, and defaultValue is ignored even
    // if it was set.
    attachResetSliderMouseListener(slider,
                                   settings.hasDefault ? std::optional<double>(settings.defaultValue) : std::nullopt);
}

// Every label gets the look, a zero border, the font, the colour and the justification; only
// editable labels go on to the editor colours after the early return.
void LabelStyle::apply(juce::Label& label, juce::Justification justification, float fontHeight, juce::Colour colour,
                       bool editable)
{
    labelLook.applyTo(label);

    // With a zero border the text uses the label's whole bounds, so the layout section's size is
    // the text area.
    if (!label.getBorderSize().isEmpty())
        label.setBorderSize(juce::BorderSize<int>(0));

    label.setFont(juce::Font("Roboto", "Regular", fontHeight));
    label.setColour(juce::Label::textColourId, colour);
    label.setJustificationType(justification);

    if (!editable)
        return;

    // The in-place editor is the label's child and finds these on its parent.
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    label.setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    label.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
    label.setColour(juce::TextEditor::highlightColourId, captionColour);
    label.setColour(juce::TextEditor::textColourId, colour);
    // Selected text is always dark grey on the caption-grey highlight, whatever colour the label's
    // own text has.
    label.setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xff363636));
    label.setColour(juce::CaretComponent::caretColourId, colour);
}

// Each call builds a new look for this box, giving it the box, its connected edges and its text
// insets, and the box then owns that look.
void ComboBoxStyle::apply(juce::ComboBox& comboBox, int connectedEdgeFlags, juce::BorderSize<int> textInsets,
                          float fontHeight, juce::Colour colour)
{
    auto look =
        std::make_unique<ComboBoxLookAndFeel>(defaultDrawConfiguration(), comboBox, connectedEdgeFlags, textInsets);
    // Configured while still held here, because after the move below look no longer points at it.
    look->setComboBoxFont(juce::Font("Roboto", "Regular", fontHeight));
    setComponentOwnedLookAndFeel(comboBox, std::move(look));

    // Text and popup entries use the caller's colour, highlighted entries keep that colour on a
    // caption-grey band, and the menu background is opaque black.
    comboBox.setColour(juce::ComboBox::textColourId, colour);
    comboBox.setColour(juce::PopupMenu::textColourId, colour);
    comboBox.setColour(juce::PopupMenu::highlightedTextColourId, colour);
    comboBox.setColour(juce::PopupMenu::highlightedBackgroundColourId, captionColour);
    comboBox.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff000000));
    setComboBoxBehaviour(comboBox);
}

// Like ComboBoxStyle, but with the editable-box look and no connected edges (0). The colours for
// its text editor, scroll bar and add and delete buttons are set on the owned look rather than on
// the box.
void PresetComboBoxStyle::apply(juce::ComboBox& comboBox, juce::BorderSize<int> textInsets, float fontHeight)
{
    auto look = std::make_unique<EditableComboBoxLookAndFeel>(defaultDrawConfiguration(), comboBox, 0, textInsets);
    look->setComboBoxFont(juce::Font("Roboto", "Regular", fontHeight));
    look->setColour(juce::TextEditor::textColourId, juce::Colour(0xffd8d8d8));
    look->setColour(juce::TextEditor::highlightedTextColourId, accentColour);
    look->setColour(juce::TextEditor::highlightColourId, juce::Colour(0xff737373));
    look->setColour(juce::CaretComponent::caretColourId, accentColour);
    look->setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xff363636));
    look->setColour(EditableComboBox::deleteHighlightColourId, juce::Colour(0xffb35075));
    look->setColour(EditableComboBox::addButtonColourId, accentColour);
    look->setColour(EditableComboBox::deleteButtonColourId, juce::Colour(0xffb35075));
    setComponentOwnedLookAndFeel(comboBox, std::move(look));

    // The box's own text is always the accent colour; there is no colour parameter here, unlike
    // ComboBoxStyle.
    comboBox.setColour(juce::ComboBox::textColourId, accentColour);
    comboBox.setColour(juce::PopupMenu::textColourId, captionColour);
    comboBox.setColour(juce::PopupMenu::highlightedTextColourId, captionColour);
    comboBox.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff363636));
    comboBox.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff000000));
    setComboBoxBehaviour(comboBox);
}

// Only the off-state text colour is set on the button; everything else comes from the shared look.
void TextButtonStyle::apply(juce::TextButton& button)
{
    textButtonLook.applyTo(button);
    button.setColour(juce::TextButton::textColourOffId, juce::Colour(0xffd8d8d8));
}

void DialogStyle::apply(juce::Component& dialog)
{
    // Uses the same instance as every text button, so a colour set on that look also reaches
    // dialogs.
    textButtonLook.applyTo(dialog);
}

void PitchCorrectSliderStyle::apply(juce::Slider& slider)
{
    pitchCorrectLook.applyTo(slider);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setColour(juce::Slider::textBoxTextColourId, captionColour);
    slider.setColour(juce::Slider::trackColourId, accentColour);
    slider.setColour(juce::Slider::thumbColourId, juce::Colour(0xffffffff));
}

// The track colour is left to setEnabledColour, so this call and any later toggle choose from the
// same two colours.
void MicrotuningSliderStyle::apply(juce::Slider& slider, bool enabled)
{
    microtuningLook.applyTo(slider);
    slider.setTextValueSuffix(" ct");
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setColour(juce::Slider::textBoxTextColourId, captionColour);
    slider.setColour(juce::Slider::thumbColourId, juce::Colour(0xffffffff));
    setEnabledColour(slider, enabled);
}

void MicrotuningSliderStyle::setEnabledColour(juce::Slider& slider, bool enabled)
{
    // The slider is not disabled here: only the track switches between accent blue and dark grey.
    slider.setColour(juce::Slider::trackColourId, enabled ? accentColour : juce::Colour(0xff4d4d4d));
}

void ProductInformationButtonsStyle::apply(juce::Button& preferences, juce::Button& help)
{
    // Connected edges are set on each button: preferences is joined on its right and help on its
    // left, and both then take the one shared look.
    preferences.setConnectedEdges(juce::Button::ConnectedOnRight);
    help.setConnectedEdges(juce::Button::ConnectedOnLeft);
    productInformationLook.applyTo(preferences);
    productInformationLook.applyTo(help);
}

} // namespace tavrin::melvora
