/*
 * An about panel that lays out four buttons over a titled background and acts on their clicks: it
 * opens the user guide or the product web page, copies system information, or closes. Product
 * details come from the look and feel when that is a tvrLookAndFeel. When the local manual cannot
 * be opened, the panel shows a dialog it owns, and the answer may open the manual URL instead.
 */
#include "framework/ui/InformationsPanel.h"

#include "framework/ui/BasePeer.h"
#include "framework/ui/DocumentOpener.h"
#include "framework/ui/SystemInformation.h"
#include "framework/ui/TitleLayout.h"
#include "framework/ui/TvrLookAndFeel.h"

namespace tavrin
{

InformationsPanel::InformationsPanel(const juce::String& name, const juce::String& version, juce::Component* owner)
    : Panel({0, 0, 300, 300}, true, owner),
      productName(name),
      productVersion(version),
      background(createTitleLayout("About", name))
{
    closesOnDoubleClick = true;

    for (auto* button : {&userGuideButton, &webPageButton, &copySystemInfoButton, &closeButton})
    {
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(0xffcdcdcd));
        button->addListener(this);
        addAndMakeVisible(button);
    }
}

InformationsPanel::~InformationsPanel()
{
    // Destroys the failure dialog explicitly at the start of destruction, while the panel passed
    // to it is still whole.
    manualFailureDialog.reset();
}

void InformationsPanel::resized()
{
    background.setBounds(getLocalBounds());

    constexpr int buttonHeight = 21;
    // This is the height left after a 10 px margin and 200 px of fixed content, never negative.
    // Each of the first three buttons gets a quarter of it, and the width leaves 30 px at each
    // side.
    const int available = juce::jmax(0, juce::jmax(0, getHeight() - 10) - 200);
    const int share = static_cast<int>(available * 0.25);
    const int width = juce::jmax(0, getWidth() - 60);

    // For example, a height of 300 gives available 90 and share 22. The first three slots start at
    // 110, 132 and 154, and the close button's 24 px slot starts at 176, centred at y 177. Integer
    // rounding leaves the remainder to the close button.
    int top = 110;
    int rest = available;
    for (auto* button : {&userGuideButton, &webPageButton, &copySystemInfoButton})
    {
        const int take = juce::jmin(rest, share);
        button->setBounds(30, top + (take - buttonHeight) / 2, width, buttonHeight);
        top += take;
        rest -= take;
    }
    closeButton.setBounds(30, top + (rest - buttonHeight) / 2, width, buttonHeight);
}

void InformationsPanel::paint(juce::Graphics& g)
{
    // With any other look and feel nothing is painted.
    if (auto* lookAndFeel = dynamic_cast<tvrLookAndFeel*>(&getLookAndFeel()))
    {
        lookAndFeel->fillPanelBackground(g, getWidth(), getHeight());
        lookAndFeel->drawPanelOutline(g, getWidth(), getHeight());
        lookAndFeel->drawUnityBackground(g, background, true);
    }
}

void InformationsPanel::buttonClicked(juce::Button* button)
{
    // Stays default-constructed when the look and feel is not a tvrLookAndFeel.
    ProductInformation information;
    if (auto* lookAndFeel = dynamic_cast<tvrLookAndFeel*>(&getLookAndFeel()))
        information = lookAndFeel->getProductInformation();

    if (button == &webPageButton)
    {
        // An empty configured page falls back to the default address, and the panel closes only if
        // the page opened.
        const auto address = information.productWebPage.isNotEmpty() ? information.productWebPage
                                                                     : juce::String(defaultProductWebAddress);
        if (openWebPage(address))
            exitModalState(0);
    }
    else if (button == &userGuideButton)
    {
        openUserGuide(information.localManualPath, information.manualUrl);
    }
    else if (button == &copySystemInfoButton)
    {
        copySystemInfo();
    }
    else if (button == &closeButton)
    {
        exitModalState(0);
    }
}

void InformationsPanel::openUserGuide(const juce::String& localManualPath, const juce::String& manualUrl)
{
    if (openLocalDocument(localManualPath))
    {
        exitModalState(0);
        return;
    }

    // Avoids stacking a second failure dialog while one is still showing.
    if (manualFailureDialog != nullptr && manualFailureDialog->isCurrentlyModal())
        return;

    manualFailureDialog = std::make_unique<Dialog>(
        "Open user manual",
        juce::String("Could not open user manual.\nPlease download the manual from our website\n") +
            defaultProductWebAddress + ".",
        2, this);
    manualFailureDialog->addButton("Open website", 1);
    manualFailureDialog->addButton("Cancel", 0);

    // The panel owns the dialog; the answer arrives once the dialog's modal state has ended.
    manualFailureDialog->runModal({},
                                  [panel = juce::Component::SafePointer<InformationsPanel>(this), manualUrl](int code)
                                  {
                                      // The SafePointer makes the answer do nothing once the panel
                                      // is gone. Code 1 is the Open website button.
                                      if (panel == nullptr || code != 1)
                                          return;
                                      if (openWebPage(manualUrl))
                                          panel->exitModalState(0);
                                  });
}

void InformationsPanel::copySystemInfo()
{
    // Copying needs the target component to be a BasePeer; without one the failure message is
    // shown.
    auto* peer = dynamic_cast<BasePeer*>(getTargetComponent());
    const bool copied =
        peer != nullptr && copySystemInfoToClipboard({productName, productVersion}, peer->getAudioProcessor());

    Dialog::showMessage("Copy system information",
                        copied ? "System information was copied to clipboard."
                               : "System information could not be copied to clipboard.",
                        copied ? 0 : 2, this);
}

} // namespace tavrin
