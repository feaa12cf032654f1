#include "framework/ui/Dialog.h"

#include "framework/ui/LineBreaks.h"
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

// The room that the look's icon takes beside the heading.
int iconRoom(const Dialog& dialog, juce::LookAndFeel& lookAndFeel)
{
    if (auto* look = dynamic_cast<tvrLookAndFeel*>(&lookAndFeel))
        return (look->getDialogIcon(dialog).getWidth() + 1) / 2 + 10;
    return 0;
}

// Wide enough for the heading, beside its icon, and the message, each in its own font on lines of up
// to 1000 px; never below 200.
int idealWidth(const juce::String& title, const juce::String& message, juce::LookAndFeel& lookAndFeel, int iconWidth)
{
    juce::AttributedString heading;
    heading.append(title, robotoLight(lookAndFeel, 18.0f));
    juce::AttributedString body;
    body.append(message, robotoLight(lookAndFeel, 15.0f));
    const float widest =
        juce::jmax(layOut(heading, 1000.0f - static_cast<float>(iconWidth)).getWidth() + static_cast<float>(iconWidth),
                   layOut(body, 1000.0f).getWidth());
    return juce::jmax(200, static_cast<int>(std::ceil(widest)));
}

// The size a dialog is made at. Over an owner, 200 x 100; a window of its own as wide as its text
// wants, until it is shown and fitted to the screen (sizeOnScreen).
juce::Rectangle<int> openingBounds(const juce::String& title, const juce::String& message, juce::Component* owner)
{
    if (owner != nullptr)
        return {0, 0, 200, 100};
    return {0, 0, idealWidth(title, message, juce::LookAndFeel::getDefaultLookAndFeel(), 0) + 2 * sideMargin, 100};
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

    setBounds(-sideMargin, -topMargin,
              idealWidth(title, message, lookAndFeel, iconRoom(*this, lookAndFeel)) + 2 * sideMargin,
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

    messageLayout = layOutMessage(innerWidth);
    repaint();

    // A dialog on the desktop counts in its own scale (its editor's on the screen), a display's work
    // area in the desktop's: at twice the size, half the work area fills it.
    const float scale = getDesktopScaleFactor() / juce::Component::getDesktopScaleFactor();
    const auto topLeft = (getPosition().toFloat() * scale).roundToInt();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft))
        setBounds(getX(), getY(), juce::jmin(getWidth(), static_cast<int>(display->userArea.getWidth() / scale)),
                  juce::jmin(heightToShowAll(getWidth()), static_cast<int>(display->userArea.getHeight() / scale)));
}

juce::TextLayout Dialog::layOutMessage(int innerWidth) const
{
    if (messageText.getNumAttributes() == 0)
        return {};
    // JUCE breaks lines at spaces only: a path wider than the dialog would be cut at both edges.
    const auto& attribute = messageText.getAttribute(0);
    juce::AttributedString lines;
    lines.setJustification(messageText.getJustification());
    lines.append(breakIntoLines(messageText.getText(), attribute.font, static_cast<float>(innerWidth)), attribute.font,
                 attribute.colour);
    return layOut(lines, static_cast<float>(innerWidth));
}

int Dialog::heightToShowAll(int width) const
{
    const int innerWidth = juce::jmax(0, width - 2 * sideMargin);
    auto heading = titleText;
    heading.setJustification(juce::Justification::topLeft);
    const auto headingLayout =
        layOut(heading, static_cast<float>(juce::jmax(0, innerWidth - iconRoom(*this, getLookAndFeel()))));
    return static_cast<int>(headingLayout.getHeight() + layOutMessage(innerWidth).getHeight() + 30.0f) + 40;
}

juce::Point<int> Dialog::sizeOnScreen(juce::Point<int>, juce::Point<int> most) const
{
    auto& lookAndFeel = getLookAndFeel();
    const int wanted =
        idealWidth(titleText.getText(), messageText.getText(), lookAndFeel, iconRoom(*this, lookAndFeel)) +
        2 * sideMargin;
    const int width = juce::jmin(wanted, most.x);
    return {width, juce::jmin(heightToShowAll(width), most.y)};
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
