/*
 * Connects a juce::Label to the converter base class. The base turns each binding value into text
 * and hands it to setComponentValue. The label's edited text is passed back through
 * componentValueChanged. Every text written to the label uses dontSendNotification, so setting the
 * text never comes back as an edit. The label is held by weak reference and checked on each use.
 */
#include "framework/binding/LabelProvider.h"

#include "framework/binding/ComponentNames.h"
#include "framework/binding/StringConverter.h"

namespace tavrin::DataBinding
{

template <typename T>
LabelProvider<T>::LabelProvider(juce::Label& shown)
    : ProviderWithValueConverter<T, std::string, LabelProvider<T>>(
          nameOrComponentId(shown), "Label", ValueChangeSourceType::Component, new StringConverter<T>(true)),
      component(&shown),
      removeHelper(this, component)
{
    // Together these make the label rewrite its text after every entry: the old value after a
    // failed parse, the corrected value after a correction, or the accepted value reformatted.
    this->setRevertOnFailedConversion(true)->setApplyCorrection(true)->setReformatAfterSet(true);
    shown.addListener(this);
}

template <typename T>
LabelProvider<T>::~LabelProvider()
{
    if (auto* shown = label())
        shown->removeListener(this);
}

template <typename T>
bool LabelProvider<T>::componentDiffers(const T&, const std::string& text)
{
    const auto* shown = label();
    // Without a label there is nothing to update, so no difference is reported. getText(false)
    // compares the label's stored text.
    return shown != nullptr && shown->getText(false).toStdString() != text;
}

template <typename T>
void LabelProvider<T>::setComponentValue(const ValueChangedEvent<T>&, const std::string& text)
{
    show(text);
}

template <typename T>
void LabelProvider<T>::labelTextChanged(juce::Label* changed)
{
    // Only the label this provider was built for is forwarded.
    if (auto* shown = label(); shown != nullptr && changed == shown)
        this->componentValueChanged(shown->getText(false).toStdString());
}

template <typename T>
void LabelProvider<T>::show(const std::string& text)
{
    if (auto* shown = label())
        shown->setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
}

template class LabelProvider<int>;
template class LabelProvider<float>;

} // namespace tavrin::DataBinding
