#pragma once

// The about panel, 300 x 300: the product's title and footer, then four buttons: the manual, the
// maker's site, the system information put on the clipboard, and Close. The manual, the manual's web address and the
// web page come from the product information of the tvrLookAndFeel in effect. It deletes itself when dismissed (Close,
// Escape, a double click, a click outside, a successful launch). Message thread only.

#include "framework/ui/Dialog.h"
#include "framework/ui/UnityBackgroundComponent.h"

#include <memory>

namespace tavrin
{

class InformationsPanel : public Panel, public juce::Button::Listener
{
public:
    static constexpr const char* defaultProductWebAddress = "https://www.tavrin.com";

    InformationsPanel(const juce::String& productName, const juce::String& productVersion, juce::Component* owner);
    ~InformationsPanel() override;

    juce::TextButton& getUserGuideButton() { return userGuideButton; }
    juce::TextButton& getWebPageButton() { return webPageButton; }
    juce::TextButton& getCopySystemInfoButton() { return copySystemInfoButton; }
    juce::TextButton& getCloseButton() { return closeButton; }
    // The dialog offering the manual's web address while it is open; null otherwise.
    Dialog* getManualFailureDialog() const { return manualFailureDialog.get(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void openUserGuide(const juce::String& localManualPath, const juce::String& manualUrl);
    void copySystemInfo();

    juce::TextButton userGuideButton{"Open user guide"};
    juce::TextButton webPageButton{"Visit Tavrin online"};
    juce::TextButton copySystemInfoButton{"Copy system info to clipboard"};
    juce::TextButton closeButton{"Close"};
    juce::String productName;
    juce::String productVersion;
    UnityBackgroundComponent background;
    std::unique_ptr<Dialog> manualFailureDialog;

    JUCE_DECLARE_NON_COPYABLE(InformationsPanel)
};

} // namespace tavrin
