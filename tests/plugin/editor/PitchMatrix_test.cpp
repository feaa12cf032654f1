#include "plugin/editor/PitchMatrix.h"
#include "plugin/editor/PitchMatrixRootProvider.h"
#include "plugin/processor/MapPointParameter.h"

#include "framework/ui/Palette.h"
#include "plugin/processor/SelectedViews.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"
#include "tests/plugin/processor/MappingRecorder.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{
using tavrin::melvora::MappingManager;
using tavrin::melvora::MapPointParameter;
using tavrin::melvora::PitchMatrix;
using tavrin::melvora::PitchMatrixRootProvider;
using tavrin::melvora::StateModel;
namespace SelectedViews = tavrin::melvora::SelectedViews;

struct MappingCounter : MappingManager::Listener
{
    void mappingChanged(const MappingManager::Mapping&, const MappingManager::Mapping&, bool) override { ++calls; }
    int calls = 0;
};

class PitchMatrixTest : public tavrin::test::MessageThreadFixture
{
protected:
    PitchMatrixTest()
    {
        matrix.setBounds(0, 0, 373, 373);
        mappings.addListener(&counter);
        matrix.onRepaint = [this](juce::Component& c) { repainted.insert(describe(c)); };
        EXPECT_TRUE(runUntilIdle()); // the providers' first values post repaints of their own
        repainted.clear();
    }

    ~PitchMatrixTest() override { mappings.removeListener(&counter); }

    static std::string describe(juce::Component& c)
    {
        if (auto* cell = dynamic_cast<PitchMatrix::CellComponent*>(&c))
            return "cell " + std::to_string(cell->getInput()) + "|" + std::to_string(cell->getOutput());
        if (auto* key = dynamic_cast<PitchMatrix::KeyboardCellComponent*>(&c))
            return std::string(key->getKind() == PitchMatrix::inputKey ? "in " : "out ") +
                   std::to_string(key->getIndex());
        return "matrix";
    }

    // What the repaints posted so far touched.
    std::set<std::string> takeRepainted()
    {
        EXPECT_TRUE(runUntilIdle());
        auto result = repainted;
        repainted.clear();
        return result;
    }

    static juce::MouseEvent releaseOn(juce::Component& component)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, {}, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &component, &component, juce::Time(), {1.0f, 1.0f}, juce::Time(), 1, false);
    }

    void setMap(int input, bool active, int target)
    {
        auto m = mappings.getMapping();
        m.setActive(input, active);
        m.setTarget(input, target);
        mappings.setMapping(m);
    }

    MappingManager mappings;
    StateModel state;
    std::array<float, 12> chroma{};
    PitchMatrix matrix{mappings, [this] { return chroma; }, state.selectedView, state};
    MappingCounter counter;
    std::set<std::string> repainted;
};

TEST_F(PitchMatrixTest, EditRules)
{
    // Class 4 active on 7: its lit cell switches it off and keeps the target; its key switches it on.
    setMap(4, true, 7);
    counter.calls = 0;
    matrix.cellClicked(4, 7);
    EXPECT_FALSE(mappings.getMapping().isActive(4));
    EXPECT_EQ(mappings.getMapping().getTarget(4), 7);
    matrix.findKey(PitchMatrix::inputKey, 4)->mouseUp(releaseOn(*matrix.findKey(PitchMatrix::inputKey, 4)));
    EXPECT_TRUE(mappings.getMapping().isActive(4));
    EXPECT_EQ(mappings.getMapping().getTarget(4), 7);
    EXPECT_EQ(counter.calls, 2);

    // Class 2 inactive: one press switches it on with the pressed target, in one notification.
    setMap(2, false, 2);
    counter.calls = 0;
    matrix.cellClicked(2, 9);
    EXPECT_TRUE(mappings.getMapping().isActive(2));
    EXPECT_EQ(mappings.getMapping().getTarget(2), 9);
    EXPECT_EQ(counter.calls, 1);

    // Another cell of an active class moves its target; the bit stays.
    matrix.cellClicked(2, 5);
    EXPECT_TRUE(mappings.getMapping().isActive(2));
    EXPECT_EQ(mappings.getMapping().getTarget(2), 5);

    // Outside 0..11: nothing changes, nobody is told.
    const auto before = mappings.getMapping();
    counter.calls = 0;
    for (const auto& [input, output] : {std::pair{12, 3}, {-1, 0}, {3, 12}, {3, -1}})
        matrix.cellClicked(input, output);
    EXPECT_TRUE(mappings.getMapping() == before);
    EXPECT_EQ(counter.calls, 0);

    // An out-of-range target still switches an inactive class on, with its target kept.
    setMap(6, false, 1);
    matrix.cellClicked(6, 12);
    EXPECT_TRUE(mappings.getMapping().isActive(6));
    EXPECT_EQ(mappings.getMapping().getTarget(6), 1);
}

TEST_F(PitchMatrixTest, ReleasingAnOutputKeyTogglesTheMicrotuningView)
{
    const std::pair<int, int> cases[] = {{SelectedViews::simple, SelectedViews::microtuning},
                                         {SelectedViews::normal, SelectedViews::microtuning},
                                         {SelectedViews::advanced, SelectedViews::microtuning},
                                         {SelectedViews::microtuning, SelectedViews::advanced}};
    auto* key = matrix.findKey(PitchMatrix::outputKey, 5);
    ASSERT_NE(key, nullptr);
    for (const auto& [from, to] : cases)
    {
        state.selectedView.setValue(from, tavrin::DataBinding::ValueChangeSourceType::Internal);
        key->mouseUp(releaseOn(*key));
        EXPECT_EQ(state.selectedView.getValue(), to) << "from " << from;
    }

    // The corner button is lit only in the microtuning view.
    ASSERT_NE(matrix.getMicrotuningButton(), nullptr);
    state.selectedView.setValue(SelectedViews::microtuning, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_TRUE(matrix.getMicrotuningButton()->getToggleState());
    state.selectedView.setValue(SelectedViews::advanced, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_FALSE(matrix.getMicrotuningButton()->getToggleState());
}

TEST(PitchMatrixLevelTest, SmoothingCoefficientsAndCellBrightness)
{
    EXPECT_NEAR(PitchMatrix::ChromaRepainter::riseCoefficient(), 0.2254085f, 1e-6f);
    EXPECT_NEAR(PitchMatrix::ChromaRepainter::fallCoefficient(), 0.5731823f, 1e-6f);

    struct Case
    {
        float level, peak, alpha;
    };
    // level x peak x 0.2 + 0.3, at most 1.
    const Case cases[] = {
        {0.0f, 0.0f, 0.3f}, {1.0f, 1.0f, 0.5f}, {0.5f, 2.0f, 0.5f}, {2.0f, 3.0f, 1.0f}, {3.5f, 1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(PitchMatrix::cellAlpha(c.level, c.peak), c.alpha, 1e-6f) << c.level << " " << c.peak;
}

TEST_F(PitchMatrixTest, LevelsRiseAndFallAndALitCellRepaintsOnlyWhenItsStepChanges)
{
    auto& levels = matrix.getChromaRepainter();
    const double rise = 1.0 - std::exp(-2.2 / (0.1 * 86.13281));
    const double fall = 1.0 - std::exp(-2.2 / (0.03 * 86.13281));

    // Class D (absolute 2) is relative class 2 at input root 0, mapped to 2 by default.
    chroma[2] = 0.05f;
    levels.timerCallback();
    EXPECT_NEAR(levels.getLevel(2), 12 * 0.05 * rise, 1e-5);
    EXPECT_EQ(takeRepainted(), std::set<std::string>{"cell 2|2"});

    chroma[2] = 0.0f;
    levels.timerCallback();
    EXPECT_NEAR(levels.getLevel(2), 12 * 0.05 * rise * (1.0 - fall), 1e-5);
    // 0.0577 and 0.1352 both show as step 1 (floor(sqrt(l) x 3 + 0.5) = 1): no repaint.
    EXPECT_TRUE(takeRepainted().empty());

    // Below the first step a level is exactly 0.
    for (int tick = 0; tick < 3; ++tick)
        levels.timerCallback();
    EXPECT_EQ(levels.getLevel(2), 0.0f);
    EXPECT_EQ(takeRepainted(), std::set<std::string>{"cell 2|2"});

    // An inactive class's step change repaints nothing.
    setMap(7, false, 7);
    (void)takeRepainted();
    chroma[7] = 0.5f;
    levels.timerCallback();
    EXPECT_GT(levels.getLevel(7), 0.0f);
    EXPECT_TRUE(takeRepainted().empty());

    // The input root turns absolute into relative classes: C# at root 1 is relative class 0.
    chroma = {};
    chroma[1] = 0.5f;
    matrix.setInputRoot(1);
    levels.timerCallback();
    EXPECT_GT(levels.getLevel(0), 0.0f);

    // Outside values: ignored indices; infinities and NaN count as silence (an infinite level would
    // never fall again).
    levels.updateLevel(12, 1.0f);
    levels.updateLevel(-1, 1.0f);
    EXPECT_EQ(levels.getLevel(12), 0.0f);
    EXPECT_EQ(levels.getLevel(-1), 0.0f);
    for (const float outside :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::nanf("")})
    {
        levels.updateLevel(3, outside);
        EXPECT_EQ(levels.getLevel(3), 0.0f) << outside;
    }
}

TEST_F(PitchMatrixTest, RepaintsOnlyWhatAChangeTouches)
{
    const auto column = [](int input)
    {
        std::set<std::string> cells;
        for (int o = 0; o < 12; ++o)
            cells.insert("cell " + std::to_string(input) + "|" + std::to_string(o));
        return cells;
    };

    matrix.setHighlightedCell(1, 3);
    (void)takeRepainted();
    matrix.setHighlightedCell(1, 4);
    EXPECT_EQ(takeRepainted(), (std::set<std::string>{"cell 1|3", "cell 1|4"}));

    matrix.setHighlightedCell(2, 4);
    auto expected = column(1);
    expected.merge(column(2));
    expected.insert({"in 1", "in 2"});
    EXPECT_EQ(takeRepainted(), expected);

    // Leaving a cell clears the highlight: the old column and its key.
    matrix.setHighlightedCell(-1, -1);
    expected = column(2);
    expected.insert("in 2");
    EXPECT_EQ(takeRepainted(), expected);

    // A map change: the old and new cells of each changed class, its input key, both output keys.
    setMap(5, true, 8);
    EXPECT_EQ(takeRepainted(), (std::set<std::string>{"cell 5|5", "cell 5|8", "in 5", "out 5", "out 8"}));
    setMap(5, true, 8);
    EXPECT_TRUE(takeRepainted().empty());

    // A microtuning change: its output key only.
    state.getMicrotuning(9)->setValue(12.0f, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_EQ(takeRepainted(), std::set<std::string>{"out 9"});

    // The output root: the output keys; the input root: the whole matrix.
    matrix.setOutputRoot(4);
    std::set<std::string> outputKeys;
    for (int o = 0; o < 12; ++o)
        outputKeys.insert("out " + std::to_string(o));
    EXPECT_EQ(takeRepainted(), outputKeys);
    matrix.setInputRoot(4);
    EXPECT_EQ(takeRepainted(), std::set<std::string>{"matrix"});
}

// A host automating two map points in one block sets both parameters on its own thread before the
// message loop runs: each move must reach the listeners, or the first class's cells stay stale.
TEST_F(PitchMatrixTest, TwoMapPointsMovedFromAHostThreadRepaintBothClasses)
{
    std::vector<tavrin::test::MappingRecorder::Call> log;
    tavrin::test::MappingRecorder recorder{"recorder", log};
    mappings.addListener(&recorder);
    const auto before = mappings.getMapping();

    MapPointParameter three(mappings, 3, juce::AudioProcessor::wrapperType_VST3);
    MapPointParameter five(mappings, 5, juce::AudioProcessor::wrapperType_VST3);
    auto host = startWorker(
        [&]
        {
            three.setValue(7.0f / 11.0f);
            five.setValue(9.0f / 11.0f);
        });
    host.get();

    auto first = before;
    first.setTarget(3, 7);
    auto second = first;
    second.setTarget(5, 9);
    EXPECT_EQ(mappings.getMapping(), second);

    EXPECT_EQ(takeRepainted(), (std::set<std::string>{"cell 3|3", "cell 3|7", "cell 5|5", "cell 5|9", "in 3", "in 5",
                                                      "out 3", "out 7", "out 5", "out 9"}));
    mappings.removeListener(&recorder);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].old, before);
    EXPECT_EQ(log[0].now, first);
    EXPECT_EQ(log[1].old, first);
    EXPECT_EQ(log[1].now, second);
    for (const auto& call : log)
        EXPECT_TRUE(call.fromAudioThread);
}

TEST_F(PitchMatrixTest, ShadingAndNamesFollowTheRoots)
{
    using tavrin::uiPalette;
    // Root C: column 1 (C#) is sharp, column 0 (C) is not; class 0 is lit on its diagonal cell.
    EXPECT_EQ(matrix.findCell(0, 5)->getFillColour(), uiPalette[9]);
    EXPECT_EQ(matrix.findCell(1, 5)->getFillColour(), uiPalette[10]);
    EXPECT_EQ(matrix.findCell(0, 0)->getFillColour(), uiPalette[8].withAlpha(0.3f));

    matrix.setInputRoot(3);
    EXPECT_EQ(matrix.findCell(0, 5)->getFillColour(), uiPalette[10]); // D#
    EXPECT_EQ(matrix.findKey(PitchMatrix::inputKey, 0)->getPitchName(), "D#");
    EXPECT_EQ(matrix.findKey(PitchMatrix::outputKey, 0)->getPitchName(), "C"); // the output root is still C
    matrix.setOutputRoot(11);
    EXPECT_EQ(matrix.findKey(PitchMatrix::outputKey, 1)->getPitchName(), "C");
    EXPECT_EQ(matrix.findKey(PitchMatrix::outputKey, 0)->getPitchName(), "B");

    EXPECT_EQ(matrix.findCell(12, 0), nullptr);
    EXPECT_EQ(matrix.findKey(PitchMatrix::inputKey, -1), nullptr);
}

TEST_F(PitchMatrixTest, RootProvidersFollowTheirBindingsUntilTheMatrixGoes)
{
    state.inputScaleRoot.setValue(5, tavrin::DataBinding::ValueChangeSourceType::Internal);
    auto other = std::make_unique<PitchMatrix>(mappings, nullptr, state.selectedView, state);
    juce::OwnedArray<tavrin::DataBinding::ProviderBase> providers;
    state.inputScaleRoot.addProvider(new PitchMatrixRootProvider(*other, PitchMatrixRootProvider::inputRoot),
                                     &providers, true);
    state.outputScaleRoot.addProvider(new PitchMatrixRootProvider(*other, PitchMatrixRootProvider::outputRoot),
                                      &providers, true);
    EXPECT_EQ(other->getInputRoot(), 5);

    state.inputScaleRoot.setValue(7, tavrin::DataBinding::ValueChangeSourceType::Internal);
    state.outputScaleRoot.setValue(2, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_EQ(other->getInputRoot(), 7);
    EXPECT_EQ(other->getOutputRoot(), 2);

    other.reset();
    state.inputScaleRoot.setValue(8, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_EQ(state.inputScaleRoot.getValue(), 8);
    EXPECT_TRUE(runUntilIdle());
}

TEST_F(PitchMatrixTest, Sheets)
{
    tavrin::test::RenderSheet sheet("editor-pitch-matrix");
    const auto render = [&](const char* caption)
    {
        EXPECT_TRUE(runUntilIdle());
        return sheet.add(caption, tavrin::test::renderComponent(matrix));
    };

    // The layout: keys 31 px high along the top, a 31 px key column on the right.
    auto* topKey = matrix.findKey(PitchMatrix::inputKey, 0);
    auto* rightKey = matrix.findKey(PitchMatrix::outputKey, 11);
    EXPECT_EQ(topKey->getHeight(), 31);
    EXPECT_EQ(rightKey->getWidth(), 31);
    EXPECT_EQ(matrix.getMicrotuningButton()->getWidth(), 31);

    render("default");

    matrix.setInputRoot(3);
    matrix.setOutputRoot(5);
    setMap(2, true, 9);
    setMap(6, false, 6);
    render("input root D#, output root F, class 2 on 9, class 6 off");

    matrix.setInputRoot(0);
    matrix.setOutputRoot(0);
    for (int k = 0; k < 12; ++k)
        chroma[static_cast<size_t>(k)] = 0.02f * static_cast<float>(k);
    for (int tick = 0; tick < 6; ++tick)
        matrix.getChromaRepainter().timerCallback();
    render("with levels rising from C to B");

    state.getMicrotuning(3)->setValue(12.0f, tavrin::DataBinding::ValueChangeSourceType::Internal);
    state.getMicrotuning(4)->setValue(-12.0f, tavrin::DataBinding::ValueChangeSourceType::Internal);
    const auto withCents = render("with cents: D# +12, E -12");

    // The marker strip of an output key with cents: bright at the top when raised, at the bottom
    // when lowered.
    const auto stripBrightness = [&](int outputIndex, bool top)
    {
        auto* key = matrix.findKey(PitchMatrix::outputKey, outputIndex);
        const auto area = key->getBoundsInParent();
        const int x = area.getRight() - 2;
        const int y = top ? area.getY() + 2 : area.getBottom() - 3;
        return withCents.getPixelAt(x, y).getBrightness();
    };
    EXPECT_GT(stripBrightness(3, true), stripBrightness(3, false));
    EXPECT_LT(stripBrightness(4, true), stripBrightness(4, false));
}

} // namespace
