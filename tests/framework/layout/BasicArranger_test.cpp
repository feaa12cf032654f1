/*
 * Tests BasicArranger on sections built by a Column helper: each child gets a minimum and maximum
 * along the stacking axis, the arranger lays them out in an area, and the test reads back their
 * sizes and positions. Table cases cover how spare pixels are shared, where spacers go,
 * justification across the axis, relative sizes and the reported totals. A randomized test then
 * compares many arrangements with growOnePixelAtATime, a slow reference that hands out spare
 * pixels one at a time.
 */
#include "framework/layout/BasicArranger.h"
#include "framework/layout/Section.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using tavrin::Layout::BasicArranger;
using tavrin::Layout::Section;

// A parent whose children are plain sections with the given height (or width) limits.
struct Column
{
    // The arranger keeps vertical as an int flag; 1 stacks children along y, so add() then limits
    // heights.
    explicit Column(bool vertical = true) { arranger().setVertical(vertical ? 1 : 0); }

    Section* add(int min, int max)
    {
        // Names are built from the current child count, so each child added gets a distinct name.
        auto* child = parent.addChildNamed("child" + juce::String(parent.getChildren().size()));
        const bool vertical = arranger().vertical != 0;
        // The limits go on the stacking axis; the second argument chooses the minimum (false) or
        // the maximum (true).
        child->setDimensionLimit(vertical, false, min);
        child->setDimensionLimit(vertical, true, max);
        return child;
    }

    // A new Section is expected to come with a BasicArranger, which this cast exposes to the
    // tests.
    BasicArranger& arranger() { return *dynamic_cast<BasicArranger*>(parent.getArranger()); }

    void arrange(juce::Rectangle<int> area) { arranger().arrange(parent.getChildren(), area); }

    // heights() and tops() read along y only, so they suit the vertical columns that the table
    // tests use.
    std::vector<int> heights() const
    {
        std::vector<int> result;
        for (auto* child : parent.getChildren())
            result.push_back(child->getBounds().getHeight());
        return result;
    }

    std::vector<int> tops() const
    {
        std::vector<int> result;
        for (auto* child : parent.getChildren())
            result.push_back(child->getBounds().getY());
        return result;
    }

    Section parent{"parent"};
};

TEST(BasicArranger, HandsOutExtraPixelsInTurnsFromItemOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> limits;
        int areaHeight;
        std::vector<int> heights;
    };
    // Spare pixels go in turns starting at index 1: in 'item 1 first' the minimums use 30 of 50,
    // and 20 spare pixels are 6 each plus 2 for indices 1 and 2, giving 16, 17, 17. In 'larger
    // start waits' the item still at its larger minimum of 20 waits until the other reaches 20,
    // then both grow to 30. Minimums hold even when they overflow the area, and maximums may leave
    // part of it empty.
    const Case cases[] = {
        {"fills evenly", {{10, 30}, {10, 30}, {10, 30}}, 60, {20, 20, 20}},
        {"item 1 first", {{10, 30}, {10, 30}, {10, 30}}, 50, {16, 17, 17}},
        {"larger start waits", {{20, 100}, {10, 100}}, 60, {30, 30}},
        {"too small an area", {{20, 20}, {30, 30}}, 10, {20, 30}},
        {"maximums leave room", {{5, 10}, {5, 10}}, 100, {10, 10}},
        {"fixed item never grows", {{15, 15}, {0, 999999}}, 40, {15, 25}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Column column;
        for (auto [min, max] : c.limits)
            column.add(min, max);

        column.arrange({0, 0, 100, c.areaHeight});

        EXPECT_EQ(column.heights(), c.heights);
        // Packed from the top edge without gaps.
        int y = 0;
        // Each top is the sum of the heights above it, since no spacers are set here.
        for (size_t i = 0; i < c.heights.size(); ++i)
        {
            EXPECT_EQ(column.tops()[i], y);
            y += c.heights[i];
        }
    }
}

TEST(BasicArranger, PlacesSpacersAsTheirPlacementSays)
{
    struct Case
    {
        const char* name;
        int placement;
        int spacer;
        int collapsedChild; // -1: none
        std::vector<int> tops;
        std::vector<int> heights;
    };
    // With 5-pixel spacers between three 10-pixel children the tops are 0, 15 and 30. A collapsed
    // child gets height 0; the expected tops leave one spacer when the middle child collapses and
    // two when the first one does. 'before and after' adds a 4-pixel spacer at each end instead of
    // between.
    const Case cases[] = {
        {"in between", BasicArranger::inBetween, 5, -1, {0, 15, 30}, {10, 10, 10}},
        {"middle collapsed", BasicArranger::inBetween, 5, 1, {0, 10, 15}, {10, 0, 10}},
        {"first collapsed", BasicArranger::inBetween, 5, 0, {0, 5, 20}, {0, 10, 10}},
        {"before and after", BasicArranger::before | BasicArranger::after, 4, -1, {4, 14, 24}, {10, 10, 10}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Column column;
        column.arranger().setChildSpacerSize(c.spacer, c.spacer);
        // Placement is a set of flags joined with |, as the 'before and after' case shows.
        column.arranger().setChildSpacerPlacement(c.placement);
        for (int i = 0; i < 3; ++i)
            column.add(10, 10);
        if (c.collapsedChild >= 0)
            column.parent.getChildren()[c.collapsedChild]->setVisibility(tavrin::Layout::collapsed);

        column.arrange({0, 0, 50, 200});

        EXPECT_EQ(column.tops(), c.tops);
        EXPECT_EQ(column.heights(), c.heights);
    }
}

TEST(BasicArranger, JustifiesAcrossTheAxisOnly)
{
    Column column;
    auto* centred = column.add(10, 10);
    centred->setMaxWidth(40);
    auto* right = column.add(10, 10);
    right->setMaxWidth(40).setJustification(juce::Justification::bottomRight);

    column.arrange({5, 7, 100, 100});

    // Across the axis the 40-pixel child sits at 5 + (100 - 40) / 2 = 35 by default, or at 5 + 100
    // - 40 = 65 for bottomRight. Along the axis the bottom part is ignored, so the second child
    // stays at 7 + 10 = 17.
    EXPECT_EQ(centred->getBounds(), juce::Rectangle<int>(35, 7, 40, 10));
    EXPECT_EQ(right->getBounds(), juce::Rectangle<int>(65, 17, 40, 10));
}

TEST(BasicArranger, ResolvesRelativeSizesForOneCallOnly)
{
    Column column;
    auto* half = column.add(0, 999999);
    half->setRelativeHeight(0.5f);
    const auto before = half->getConstraints();

    column.arrange({0, 0, 50, 200});

    // Half of the 200-pixel area is 100. The stored constraints must still equal the earlier copy,
    // so the resolved size is not written back into the section.
    EXPECT_EQ(half->getBounds().getHeight(), 100);
    EXPECT_EQ(half->getConstraints(), before);
}

TEST(BasicArranger, ReportsContentBoundsAndNeeds)
{
    Column column;
    const juce::Rectangle<int> sizes[] = {{0, 0, 10, 5}, {0, 0, 20, 5}, {0, 0, 0, 7}};
    for (const auto& size : sizes)
        column.parent.addChildNamed("c")->setBounds(size);
    // The expected bounds are 20 wide and 10 high, so the 0 x 7 child, which has no width, adds
    // nothing.
    EXPECT_EQ(column.arranger().getContentBounds(column.parent.getChildren()), juce::Rectangle<int>(0, 0, 20, 10));

    Column needs;
    needs.add(0, 999999)->setMinWidth(10).setMaxWidth(50);
    needs.add(0, 999999)->setMinWidth(20).setMaxWidth(30);
    const auto total = needs.arranger().getSizeConstraints(needs.parent.getChildren());
    // Across the axis the total is the largest minimum (20) and the largest maximum (50), not
    // their sums.
    EXPECT_EQ(total.minWidth, 20);
    EXPECT_EQ(total.maxWidth, 50);
}

// The growth rule one pixel at a time, as a reference: the items (children and fixed-size spacers) in
// stacking order, their (min, max) along the axis, and the target.
std::vector<int> growOnePixelAtATime(const std::vector<std::pair<int, int>>& items, int target)
{
    const int n = static_cast<int>(items.size());
    std::vector<int> sizes;
    int sum = 0;
    for (auto [min, max] : items)
    {
        sizes.push_back(min);
        sum += min;
    }
    // candidate marks items that may still grow; an item drops out the first time its turn finds
    // it at its maximum.
    std::vector<bool> candidate(items.size(), true);
    int candidates = n;
    // k starts at n, so the first turn wraps to index 1 and the turns run 1, 2, ..., n - 1, 0, 1
    // and so on; with a single item the modulus keeps k at 0.
    for (int k = n; sum < target && candidates > 0;)
    {
        k = (k + 1) % n;
        if (!candidate[k])
            continue;
        const int s = sizes[k];
        // An item with a positive minimum that has not grown past it is skipped while every other
        // item, spacers and finished items included, is strictly smaller. It waits until the
        // others reach its size, and a lone candidate is never skipped.
        bool passOver = items[k].first > 0 && s <= items[k].first && candidates > 1;
        for (int j = 0; j < n && passOver; ++j)
            passOver = j == k || sizes[j] < s;
        if (passOver)
            continue;
        // Each turn adds one pixel, so the sizes after the loop match those that any faster rule,
        // taking whole cycles at once, has to produce.
        if (s < items[k].second)
        {
            ++sizes[k];
            ++sum;
        }
        else
        {
            candidate[k] = false;
            --candidates;
        }
    }
    return sizes;
}

// Random children, spacers and areas: the sizes add up, the limits hold, every call ends, and the
// pixels go where handing them out one at a time puts them.
TEST(BasicArranger, RandomArrangementsKeepTheirLimits)
{
    // The fixed seed makes every run repeat the same 400 arrangements, so a failure can be
    // reproduced by its run number.
    std::mt19937 random(20261212);
    const auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    for (int run = 0; run < 400; ++run)
    {
        const bool vertical = draw(0, 1) == 1;
        Column column(vertical);
        const int spacer = draw(0, 6);
        column.arranger().setChildSpacerSize(spacer, spacer);
        // Values 0 to 7 cover every combination of the placement flags, 7 being 'all' in the
        // attribute tests.
        column.arranger().setChildSpacerPlacement(draw(0, 7));

        const int n = draw(1, 8);
        std::vector<std::pair<int, int>> limits;
        for (int i = 0; i < n; ++i)
        {
            const int min = draw(0, 40);
            // One child in four has no practical maximum; the others allow from 0 to 60 pixels
            // above their minimum.
            const int max = draw(0, 3) == 0 ? 999999 : min + draw(0, 60);
            limits.emplace_back(min, max);
            column.add(min, max);
        }

        // Some areas are large, so that whole cycles of growth are taken at once.
        const int extent = draw(0, 4) == 0 ? 20000 : 400;
        // Sizes can be 0, so some areas are smaller than the summed minimums and the overflow rule
        // is exercised.
        const juce::Rectangle<int> area(draw(-5, 5), draw(-5, 5), draw(0, extent), draw(0, extent));
        column.arrange(area);
        SCOPED_TRACE(run);

        const auto total = column.arranger().getSizeConstraints(column.parent.getChildren());
        const int available = vertical ? area.getHeight() : area.getWidth();
        const int mainTotal = vertical ? total.minHeight : total.minWidth;
        const int mainMax = vertical ? total.maxHeight : total.maxWidth;
        // Every child's limits hold, and the cells (spacers included) take the target exactly.
        const int expectedEnd = available < mainTotal ? mainTotal : std::min(available, mainMax);

        const int placement = column.arranger().childSpacerPlacement;
        // One spacer between each pair of the n children if inBetween is set, plus one at each end
        // that before or after asks for.
        const int spacers = ((placement & BasicArranger::inBetween) != 0 ? n - 1 : 0) +
                            ((placement & BasicArranger::before) != 0 ? 1 : 0) +
                            ((placement & BasicArranger::after) != 0 ? 1 : 0);
        int used = spacers * spacer;
        for (int i = 0; i < n; ++i)
        {
            const auto b = column.parent.getChildren()[i]->getBounds();
            const int size = vertical ? b.getHeight() : b.getWidth();
            EXPECT_GE(size, limits[static_cast<size_t>(i)].first);
            EXPECT_LE(size, limits[static_cast<size_t>(i)].second);
            // Across the axis every child takes the area's full extent.
            EXPECT_EQ(vertical ? b.getWidth() : b.getHeight(), vertical ? area.getWidth() : area.getHeight());
            used += size;
        }
        EXPECT_EQ(used, expectedEnd);

        // Spacers enter the reference as fixed-size items in stacking order, so they take turns
        // and count in the skip rule exactly like children.
        std::vector<std::pair<int, int>> items;
        std::vector<bool> isSpacer;
        const auto addItem = [&](std::pair<int, int> range, bool spacerItem)
        {
            items.push_back(range);
            isSpacer.push_back(spacerItem);
        };
        if ((placement & BasicArranger::before) != 0)
            addItem({spacer, spacer}, true);
        for (int i = 0; i < n; ++i)
        {
            if (i > 0 && (placement & BasicArranger::inBetween) != 0)
                addItem({spacer, spacer}, true);
            addItem(limits[static_cast<size_t>(i)], false);
        }
        if ((placement & BasicArranger::after) != 0)
            addItem({spacer, spacer}, true);
        // Only the children's sizes are compared; the spacers in the reference keep their fixed
        // size.
        const auto reference = growOnePixelAtATime(items, expectedEnd);
        std::vector<int> childSizes;
        for (size_t i = 0; i < items.size(); ++i)
            if (!isSpacer[i])
                childSizes.push_back(reference[i]);
        std::vector<int> actual;
        for (auto* child : column.parent.getChildren())
            actual.push_back(vertical ? child->getBounds().getHeight() : child->getBounds().getWidth());
        EXPECT_EQ(actual, childSizes);
    }
}

} // namespace
