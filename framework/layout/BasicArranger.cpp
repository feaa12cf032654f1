/*
 * Lays out a section's children in a single stack. Each public call works on a copy of the child
 * list, into which insertSpacers adds temporary spacer sections owned by a local OwnedArray, so
 * spacers live for that call only. arrange resolves relative sizes, reads the combined
 * constraints, and clamps the area to them. It then grows each item's size along the axis from its
 * minimum, sets bounds on the real children, and restores their declared sizes.
 */
#include "framework/layout/BasicArranger.h"

#include "framework/layout/Section.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace tavrin::Layout
{
namespace
{
// Growth hands out one pixel per visit. Once no candidate can be passed over any more (each is above
// a positive minimum, or has none), whole cycles in which every candidate grows by one are the same
// as adding those pixels at once; this keeps an area of 999999 pixels from taking a million visits.
void skipWholeCycles(const std::vector<bool>& candidate, const std::vector<SizeRange>& ranges, std::vector<int>& sizes,
                     std::int64_t target, std::int64_t& sum)
{
    std::int64_t growing = 0;
    std::int64_t room = std::numeric_limits<std::int64_t>::max();
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        if (!candidate[i])
            continue;
        // An item still held at a positive minimum may be passed over by the per-visit loop, so
        // growing everyone in bulk would change who grows; leave it to the loop.
        if (ranges[i].min > 0 && sizes[i] <= ranges[i].min)
            return;
        ++growing;
        // Headroom is taken in 64 bits, so a large maximum minus a size cannot overflow.
        room = std::min<std::int64_t>(room, std::int64_t{ranges[i].max} - sizes[i]);
    }

    // Example: three free items at 20 with maximum 100, target 300 and sum 60 give room 80 and
    // (300 - 60) / 3 = 80, so all reach 100 and the sum reaches 300 in one step.
    const auto cycles = std::min(room, (target - sum) / std::max<std::int64_t>(growing, 1));
    if (growing == 0 || cycles < 1)
        return;

    for (size_t i = 0; i < sizes.size(); ++i)
        if (candidate[i])
            sizes[i] += static_cast<int>(cycles);
    sum += cycles * growing;
}
// Cells of very long stacks would run past what an int holds; they stop at a far edge instead.
int toPosition(std::int64_t coordinate)
{
    // Half of INT_MAX leaves room to add a size of up to 999999 to a position without overflowing
    // an int.
    constexpr std::int64_t farEdge = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(coordinate, -farEdge, farEdge));
}
} // namespace

BasicArranger::BasicArranger(std::pair<int, int> verticalAndRelativeSizeMode, std::pair<int, int> childSpacerSize,
                             int placement)
    : vertical(verticalAndRelativeSizeMode.first),
      relativeSizeMode(verticalAndRelativeSizeMode.second),
      childSpacerMinSize(childSpacerSize.first),
      childSpacerMaxSize(childSpacerSize.second),
      childSpacerPlacement(placement)
{
}

BasicArranger::BasicArranger(const Settings& settings)
    : BasicArranger({settings.vertical, settings.relativeSizeMode},
                    {settings.childSpacerMinSize, settings.childSpacerMaxSize}, settings.childSpacerPlacement)
{
}

void BasicArranger::setChildSpacerSize(int min, int max)
{
    childSpacerMinSize = min;
    // Example: (20, 10) gives a spacer of exactly 20.
    childSpacerMaxSize = std::max(min, max);
}

Section* BasicArranger::makeSpacer(juce::OwnedArray<Section>& spacers) const
{
    auto* spacer = spacers.add(new Section({}));
    spacer->setArranger(nullptr);

    // A negative minimum becomes 0, and both limits are capped at noSizeLimit.
    const int min = std::clamp(childSpacerMinSize, 0, noSizeLimit);
    const int max = std::min(childSpacerMaxSize, noSizeLimit);
    // The size is set only along the stacking axis; across it the spacer asks for nothing.
    if (vertical != 0)
    {
        spacer->setMinSize(0, min);
        spacer->setMaxSize(0, max);
    }
    else
    {
        spacer->setMinSize(min, 0);
        spacer->setMaxSize(max, 0);
    }
    spacer->setMergeContent(vertical != 0);
    // Its preferred size: a square of the minimum, kept within 0..999999 like the minimum itself.
    spacer->setBounds({0, 0, min, min});
    return spacer;
}

void BasicArranger::insertSpacers(juce::Array<Section*>& items, juce::OwnedArray<Section>& spacers) const
{
    const int n = items.size();

    // Order matters here. The trailing spacer is appended past the original indices and the
    // leading one is inserted last, so indices 1 to n-1 in the loop still name the original items.
    if ((childSpacerPlacement & after) != 0)
        items.add(makeSpacer(spacers));

    // Walking backwards keeps the earlier indices valid while inserting. A spacer goes before each
    // non-collapsed item except the first: A, B (collapsed), C gives A, B, spacer, C.
    if ((childSpacerPlacement & inBetween) != 0)
        for (int i = n - 1; i >= 1; --i)
            if (items[i]->getEffectiveVisibility() != collapsed)
                items.insert(i, makeSpacer(spacers));

    if ((childSpacerPlacement & before) != 0)
        items.insert(0, makeSpacer(spacers));
}

SizeConstraints BasicArranger::getSizeConstraints(juce::Array<Section*> children) const
{
    juce::OwnedArray<Section> spacers;
    // Spacers count towards the combined limits just like children.
    insertSpacers(children, spacers);

    auto sum = SizeConstraints::zero();
    for (auto* item : children)
        sum.accumulate(vertical != 0, item->getSizeConstraints());
    return sum;
}

juce::Rectangle<int> BasicArranger::getContentBounds(juce::Array<Section*> children) const
{
    juce::OwnedArray<Section> spacers;
    insertSpacers(children, spacers);

    // The union of the stacked rectangles, summed in 64 bits and kept within 999999 pixels.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    for (auto* item : children)
    {
        if (item->getEffectiveVisibility() == collapsed)
            continue;

        const auto size = item->getPreferredSize();
        if (size.isEmpty())
            continue;

        // Each item starts where the previous ones end along the axis, with no gap, so left and
        // top stay 0. Example: horizontal, preferred sizes 30x10 then 50x20 give {0, 0, 80, 20}.
        const std::int64_t x = vertical != 0 ? 0 : right - left;
        const std::int64_t y = vertical != 0 ? bottom - top : 0;
        const std::int64_t r = x + size.getWidth();
        const std::int64_t b = y + size.getHeight();
        left = empty ? x : std::min(left, x);
        top = empty ? y : std::min(top, y);
        right = empty ? r : std::max(right, r);
        bottom = empty ? b : std::max(bottom, b);
        empty = false;
    }
    const auto extent = [](std::int64_t from, std::int64_t to)
    { return static_cast<int>(std::min<std::int64_t>(to - from, noSizeLimit)); };
    return {static_cast<int>(left), static_cast<int>(top), extent(left, right), extent(top, bottom)};
}

void BasicArranger::arrange(juce::Array<Section*> children, juce::Rectangle<int> area) const
{
    // With no children nothing is resolved or placed, not even spacers.
    if (children.isEmpty())
        return;

    const bool isVertical = vertical != 0;
    auto items = children;
    juce::OwnedArray<Section> spacers;
    insertSpacers(items, spacers);
    const int n = items.size();

    auto relativeArea = area;
    // Example: a height of 300 and two items without a relative height whose limits are 50 and 100
    // leave 150 for the relative ones; the free area never drops below 0.
    if (relativeSizeMode == 1)
    {
        for (auto* item : items)
        {
            if (item->hasRelativeSize(isVertical))
                continue;
            const auto min = item->getSizeConstraints().getLimit(isVertical, false);
            if (isVertical)
                relativeArea.setHeight(std::max(0, relativeArea.getHeight() - min));
            else
                relativeArea.setWidth(std::max(0, relativeArea.getWidth() - min));
        }
    }

    for (auto* item : items)
        item->resolveRelativeSizes(relativeArea);

    // Read after resolving, so the constraints include the resolved relative sizes;
    // getSizeConstraints inserts its own spacers into the children.
    const auto total = getSizeConstraints(children);
    const auto target = [&total, &area](bool isHeight)
    {
        const auto available = isHeight ? area.getHeight() : area.getWidth();
        const auto range = total.working(isHeight);
        // Example: a working range of 100 to 400 gives 100 for 50 available, 250 for 250 and 400
        // for 600; a target above the area makes the items overflow it.
        return available < range.min ? range.min : std::min(available, range.max);
    };
    const int targetWidth = target(false);
    const int targetHeight = target(true);
    const std::int64_t mainTarget = isVertical ? targetHeight : targetWidth;

    std::vector<SizeConstraints> limits;
    std::vector<int> mainSizes;
    std::vector<SizeRange> mainRanges;
    std::int64_t sum = 0;
    for (auto* item : items)
    {
        limits.push_back(item->getSizeConstraints());
        mainRanges.push_back(limits.back().working(isVertical));
        mainSizes.push_back(mainRanges.back().min);
        sum += mainSizes.back();
    }

    // Growth: one pixel per visit, in a cycle; ends when the target is met or nobody can grow.
    std::vector<bool> candidate(static_cast<size_t>(n), true);
    int candidates = n;
    // Starting at n makes the first visit item 1, or item 0 when there is only one item.
    int k = n;
    while (sum < mainTarget && candidates > 0)
    {
        skipWholeCycles(candidate, mainRanges, mainSizes, mainTarget, sum);
        if (sum >= mainTarget)
            break;

        k = (k + 1) % n;
        const auto ku = static_cast<size_t>(k);
        if (!candidate[ku])
            continue;

        const int s = mainSizes[ku];
        // An item still at its positive minimum waits while no other item is at least as large.
        // Example: with minimums 10 and 30 and a target of 50, the 30 waits while the 10 grows to
        // 20.
        if (mainRanges[ku].min > 0 && s <= mainRanges[ku].min && candidates > 1)
        {
            bool anotherAsLarge = false;
            for (size_t j = 0; j < mainSizes.size() && !anotherAsLarge; ++j)
                anotherAsLarge = j != ku && mainSizes[j] >= s;
            if (!anotherAsLarge)
                continue;
        }

        if (s < mainRanges[ku].max)
        {
            ++mainSizes[ku];
            ++sum;
        }
        else
        {
            // An item met at its maximum leaves the cycle for good.
            candidate[ku] = false;
            --candidates;
        }
    }

    std::int64_t offset = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto iu = static_cast<size_t>(i);
        const auto& c = limits[iu];
        // Across the axis an item takes the clamped target, up to its maximum; along the axis it
        // takes its grown size.
        int width = isVertical ? std::min(c.maxWidth, targetWidth) : mainSizes[iu];
        int height = isVertical ? mainSizes[iu] : std::min(c.maxHeight, targetHeight);
        std::int64_t x = area.getX() + (isVertical ? 0 : offset);
        std::int64_t y = area.getY() + (isVertical ? offset : 0);

        const int justification = items[i]->getJustification();
        // Along the axis the room equals the item's own size, so justification only moves items
        // across the axis, where a child larger than the area gets a negative shift. Centring wins
        // over right or bottom when both bits are set.
        const std::int64_t roomWidth = isVertical ? area.getWidth() : width;
        const std::int64_t roomHeight = isVertical ? height : area.getHeight();
        if ((justification & juce::Justification::horizontallyCentred) != 0)
            x += (roomWidth - width) / 2;
        else if ((justification & juce::Justification::right) != 0)
            x += roomWidth - width;
        if ((justification & juce::Justification::verticallyCentred) != 0)
            y += (roomHeight - height) / 2;
        else if ((justification & juce::Justification::bottom) != 0)
            y += roomHeight - height;

        // Spacers still advance the offset but receive no bounds; they are deleted when this call
        // returns.
        offset += mainSizes[iu];
        if (!spacers.contains(items[i]))
            items[i]->setBounds({toPosition(x), toPosition(y), width, height});
    }

    // Only the real children have sizes to restore; the spacers go away with the local array.
    for (auto* child : children)
        child->restoreDeclaredSizes();
}

} // namespace tavrin::Layout
