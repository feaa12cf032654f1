/*
 * Draws the debugging overlay for a section tree. The constructor adds the overlay to its target,
 * and a timer keeps it at the target's size and repaints it until the weak reference to the target
 * goes null. Each paint lists the sections in pre-order and gives any new section a random colour
 * seeded from the clock. It then outlines the visible ones and reports the last hovered section in
 * the list through drawReport and describeSection.
 */
#include "framework/layout/LayoutInspector.h"

namespace tavrin::Layout
{
namespace
{
constexpr int refreshIntervalMs = 100;

juce::String formatExtent(int value)
{
    // A width or height equal to noSizeLimit is written as "~".
    return value == noSizeLimit ? juce::String("~") : juce::String(value);
}

void listPreOrder(Section& section, juce::Array<Section*>& list)
{
    // Pre-order puts parents before children, so the last hovered section found in paint is the
    // innermost one.
    list.add(&section);
    for (auto* child : section.getChildren())
        listPreOrder(*child, list);
}
} // namespace

juce::String formatSectionRect(int x, int y, int width, int height)
{
    return juce::String(x) + ", " + juce::String(y) + ", " + formatExtent(width) + ", " + formatExtent(height);
}

juce::StringArray describeSection(const Section& section)
{
    const auto bounds = section.getBounds();
    const auto preferred = section.getPreferredSize();
    const auto limits = section.getSizeConstraints();
    return {section.getPath(),
            formatSectionRect(bounds.getX(), bounds.getY(), preferred.getWidth(), preferred.getHeight()) + " | min " +
                formatSectionRect(0, 0, limits.minWidth, limits.minHeight) + " | max " +
                formatSectionRect(0, 0, limits.maxWidth, limits.maxHeight)};
}

LayoutInspector::LayoutInspector(Section& root, juce::Component& targetComponent)
    : inspectedRoot(&root),
      target(&targetComponent),
      mousePosition([] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt(); }),
      clock([] { return juce::Time::currentTimeMillis(); })
{
    // The overlay lets clicks pass through itself but still passes them to its children, so the
    // toggle stays usable.
    setInterceptsMouseClicks(false, true);
    addAndMakeVisible(enableToggle);
    enableToggle.setBounds(0, 0, 120, 24);
    targetComponent.addAndMakeVisible(this);
    setBounds(targetComponent.getLocalBounds());
    startTimer(refreshIntervalMs);
}

LayoutInspector::~LayoutInspector()
{
    stopTimer();
}

void LayoutInspector::timerCallback()
{
    // The weak reference goes null when the target is deleted; stopping the timer then makes
    // isFollowingTarget return false.
    if (auto* t = target.get())
    {
        setBounds(0, 0, t->getWidth(), t->getHeight());
        repaint();
    }
    else
    {
        stopTimer();
    }
}

void LayoutInspector::paint(juce::Graphics& g)
{
    if (!enableToggle.getToggleState() || inspectedRoot == nullptr)
        return;

    juce::Array<Section*> sections;
    listPreOrder(*inspectedRoot, sections);
    const auto origin = getScreenPosition();
    const auto mouse = mousePosition();
    // A new seed is taken on every paint, but colours are cached per section pointer, so only
    // sections seen for the first time draw from it.
    juce::Random random(clock());
    const auto rootPosition = inspectedRoot->getBounds().getPosition();
    const Section* reported = nullptr;

    for (auto* section : sections)
    {
        if (!sectionColours.contains(section))
        {
            // Saturation lies in [0.5, 1), and brightness and alpha are full.
            const float saturation = 0.5f + 0.5f * random.nextFloat();
            const float hue = random.nextFloat();
            sectionColours.set(section, juce::Colour(hue, saturation, 1.0f, 1.0f));
        }

        if (!section->isEffectivelyVisible())
            continue;

        // Each outline uses the preferred size, placed relative to the root's position, which puts
        // it in overlay coordinates.
        const auto rect = section->getPreferredSize().withPosition(section->getBounds().getPosition() - rootPosition);
        // Adding the overlay's screen position lets the outline be compared with the screen mouse
        // position.
        const bool hovered = (rect + origin).contains(mouse);
        g.setColour(sectionColours[section]);
        g.drawRect(rect, hovered ? 3 : 1);
        if (hovered)
            reported = section;
    }

    if (reported != nullptr)
        drawReport(g, *reported, origin, mouse);
}

void LayoutInspector::drawReport(juce::Graphics& g, const Section& section, juce::Point<int> origin,
                                 juce::Point<int> mouse)
{
    const auto lines = describeSection(section);
    const auto font = g.getCurrentFont();
    juce::String text;
    int width = 0;
    for (const auto& line : lines)
    {
        text += line + "\n";
        width = std::max(width, static_cast<int>(std::ceil(font.getStringWidthFloat(line))));
    }
    const int height = static_cast<int>(font.getHeight() * static_cast<float>(lines.size()));

    // The box starts just above the pointer, with its width and height capped at the overlay's
    // size. For example, text 300 wide in a 200-wide overlay gives a 200-wide box.
    juce::Rectangle<int> box(mouse.x - origin.x, mouse.y - origin.y - height, std::min(width, getWidth()),
                             std::min(height, getHeight()));
    // The box is then moved so it lies fully inside the overlay, pinned at 0 if it would start
    // above or left of the overlay.
    box.setPosition(std::max(0, std::min(box.getX(), getWidth() - box.getWidth())),
                    std::max(0, std::min(box.getY(), getHeight() - box.getHeight())));

    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(128)));
    g.fillRect(box);
    g.setColour(juce::Colours::white);
    // Text is drawn from a baseline one ascent below the box's top edge.
    g.drawMultiLineText(text, box.getX(), box.getY() + static_cast<int>(font.getAscent()), getWidth(),
                        juce::Justification::left, 0.0f);
}

} // namespace tavrin::Layout
