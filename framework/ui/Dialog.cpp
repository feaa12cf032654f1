#include "framework/ui/Dialog.h"

#include "framework/ui/TvrLookAndFeel.h"

#include <cmath>

namespace tavrin
{

namespace
{
constexpr float unlimitedHeight = 10000000.0f;
constexpr int sideMargin = 20;
constexpr int topMargin = 10;

// Roboto Light from the look in effect, so that the text measures the same wherever it is laid out.
juce::Font robotoLight(juce::LookAndFeel& lookAndFeel, float height)
{
    const juce::Font named("Roboto", "Light", height);
    if (auto face = lookAndFeel.getTypefaceForFont(named))
        return juce::Font(face).withHeight(height);
    return named;
}

juce::TextLayout layOut(const juce::AttributedString& text, float maxWidth)
{
    juce::TextLayout layout;
    layout.createLayout(text, maxWidth, unlimitedHeight);
    return layout;
}

int codeOf(const juce::Component& button)
{
    return button.getComponentID().getIntValue();
}

// Wide enough for the heading and message on lines of up to 1000 px, never below 200.
int idealWidth(const juce::String& title, const juce::String& message, juce::LookAndFeel& lookAndFeel)
{
    juce::AttributedString measured;
    measured.append(title + "\n" + message, robotoLight(lookAndFeel, 18.0f));
    return juce::jmax(200, static_cast<int>(layOut(measured, 1000.0f).getWidth()));
}

// The size a dialog opens at when it is centred over an area or its owner. Over an owner, 200 x 100.
// A window of its own is as wide as its text wants: a word wider than its lines (a path in a reason)
// would be cut at both edges.
juce::Rectangle<int> openingBounds(const juce::String& title, const juce::String& message, juce::Component* owner)
{
    if (owner != nullptr)
        return {0, 0, 200, 100};
    return {0, 0, idealWidth(title, message, juce::LookAndFeel::getDefaultLookAndFeel()) + 2 * sideMargin, 100};
}
} // namespace

Dialog::Dialog(const juce::String& title, const juce::String& message, int dialogKind, juce::Component* owner)
    : Panel(openingBounds(title, message, owner), false, owner),
      kind(dialogKind)
{
    setName("Dialog");
    auto& lookAndFeel = getLookAndFeel();

    titleText.setJustification(juce::Justification::centredTop);
    titleText.setWordWrap(juce::AttributedString::byWord);
    titleText.append(title, robotoLight(lookAndFeel, 18.0f), juce::Colour(0xfff1f1f1));

    if (message.isNotEmpty())
    {
        messageText.setJustification(juce::Justification::centred);
        messageText.append(message, robotoLight(lookAndFeel, 15.0f), juce::Colour(0xffcdcdcd));
    }

    setBounds(-sideMargin, -topMargin, idealWidth(title, message, lookAndFeel) + 2 * sideMargin,
              getHeight() + 2 * topMargin);
}

Dialog::~Dialog()
{
    buttons.clear();
}

juce::TextButton* Dialog::addButton(const juce::String& text, int code)
{
    auto* button = buttons.add(new juce::TextButton(text));
    button->setComponentID(juce::String(code));
    button->addListener(this);
    button->setColour(juce::TextButton::textColourOffId, juce::Colour(0xfff1f1f1));
    addAndMakeVisible(button);
    return button;
}

Dialog* Dialog::showMessage(const juce::String& title, const juce::String& message, int kind, juce::Component* owner)
{
    auto* dialog = new Dialog(title, message, kind, owner);
    if (kind == 0 || kind == 2)
        dialog->addButton("OK", 1);
    dialog->showOnMessageThread();
    return dialog;
}

void Dialog::resized()
{
    const int innerWidth = juce::jmax(0, getWidth() - 2 * sideMargin);
    const int innerHeight = juce::jmax(0, getHeight() - 2 * topMargin);
    const int rowHeight = juce::jmin(21, innerHeight);
    const int rowY = innerHeight - rowHeight + topMargin;

    if (!buttons.isEmpty())
    {
        const int count = buttons.size();
        const int slot = static_cast<int>(std::nearbyint(static_cast<double>(innerWidth) / count)); // half to even
        int buttonWidth = 60;
        for (auto* button : buttons)
            buttonWidth = juce::jmax(buttonWidth, getLookAndFeel().getTextButtonWidthToFitText(*button, rowHeight));

        int x = sideMargin;
        int remaining = innerWidth;
        for (auto* button : buttons)
        {
            const int take = juce::jmin(remaining, slot);
            button->setBounds(x + (take - buttonWidth) / 2 + 5, rowY, juce::jmax(0, buttonWidth - 10), rowHeight);
            x += take;
            remaining -= take;
        }
    }

    messageLayout = layOut(messageText, static_cast<float>(innerWidth));
    repaint();

    int iconWidth = 0;
    if (auto* lookAndFeel = dynamic_cast<tvrLookAndFeel*>(&getLookAndFeel()))
        iconWidth = lookAndFeel->getDialogIcon(*this).getWidth();
    const int headingWidth = juce::jmax(0, innerWidth - static_cast<int>(iconWidth * 0.5) - 3);

    auto heading = titleText;
    heading.setJustification(juce::Justification::topLeft);
    const auto headingLayout = layOut(heading, static_cast<float>(headingWidth));
    const int needed = static_cast<int>(headingLayout.getHeight() + messageLayout.getHeight() + 30.0f);

    // A dialog on the desktop counts in its own scale (its editor's on the screen), a display's work
    // area in the desktop's: at twice the size, half the work area fills it.
    const float scale = getDesktopScaleFactor() / juce::Component::getDesktopScaleFactor();
    const auto topLeft = (getPosition().toFloat() * scale).roundToInt();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft))
        setBounds(getX(), getY(), juce::jmin(getWidth(), static_cast<int>(display->userArea.getWidth() / scale)),
                  juce::jmin(needed + 40, static_cast<int>(display->userArea.getHeight() / scale)));
}

void Dialog::paint(juce::Graphics& g)
{
    // The panel's background under any look, with its corners as its window can show them.
    Panel::paint(g);

    auto* lookAndFeel = dynamic_cast<tvrLookAndFeel*>(&getLookAndFeel());
    if (lookAndFeel == nullptr)
        return;

    const auto headingArea = lookAndFeel->drawDialogMessage(g, *this, titleText);

    // A dialog without buttons (closed by Escape only) still shows its message, down to the margin.
    const float top = headingArea.getBottom();
    const float bottom = buttons.isEmpty() ? static_cast<float>(getHeight() - topMargin)
                                           : static_cast<float>(buttons.getFirst()->getY());
    messageLayout.draw(g, {0.0f, top, static_cast<float>(getWidth()), juce::jmax(0.0f, bottom - top)});
}

void Dialog::parentHierarchyChanged()
{
    int smallest = -1;
    for (auto* button : buttons)
        smallest = button == buttons.getFirst() ? codeOf(*button) : juce::jmin(smallest, codeOf(*button));

    if (auto* button = findChildWithID(juce::String(smallest)))
    {
        button->toFront(false);
        if (button->isShowing())
            button->grabKeyboardFocus();
    }
}

void Dialog::buttonClicked(juce::Button* button)
{
    closeWithResult(codeOf(*button));
}

} // namespace tavrin
