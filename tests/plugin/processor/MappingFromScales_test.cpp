/*
 * Checks that deriving a 12-class map from an input and an output scale pattern gives the expected
 * target and active flag for every class. It also checks that updating the manager from the
 * model's selected scales stores that map and notifies once, or leaves the map alone when no scale
 * applies. The derivation tests are table-driven over pairs of scale-list indices. mappingOf
 * builds both the starting map and the expected map, and the derived map is compared with the
 * expected one class by class.
 */
#include "plugin/processor/MappingFromScales.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/MappingRecorder.h"

#include <array>
#include <initializer_list>

namespace
{
using tavrin::melvora::deriveMappingFromScales;
using tavrin::melvora::MappingManager;
using tavrin::melvora::ScaleList;
using tavrin::melvora::StateModel;
using tavrin::melvora::updateMappingFromScales;
using Mapping = MappingManager::Mapping;
using Targets = std::array<int, 12>;

// Scale-list indices.
constexpr int major = 0, minor = 5, harmonic = 7, chromatic = 10, none = -1;

constexpr Targets identity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// A start whose targets are all moved, so that kept targets show.
constexpr Targets shifted{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
constexpr std::initializer_list<int> majorDegrees{0, 2, 4, 5, 7, 9, 11};
constexpr std::initializer_list<int> allClasses{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Builds a map whose targets are copied index by index and whose active classes are exactly those
// listed.
Mapping mappingOf(const Targets& targets, std::initializer_list<int> active)
{
    Mapping m;
    for (int i = 0; i < 12; ++i)
    {
        m.setTarget(i, targets[static_cast<std::size_t>(i)]);
        // A new Mapping starts with every class active, so every class is switched off first;
        // otherwise unlisted classes would stay active.
        m.setActive(i, false);
    }
    for (const int i : active)
        m.setActive(i, true);
    return m;
}

// input and output are scale-list indices, with -1 meaning no scale; name becomes the test's
// suffix.
struct ScaleCase
{
    const char* name;
    int input, output;
    Targets startTargets;
    std::initializer_list<int> startActive;
    Targets expectedTargets;
    std::initializer_list<int> expectedActive;
};

// Worked example for MajorToMinor: E (4) goes to 3, A (9) to 8 and B (11) to 10, while classes
// outside the major degrees keep their start targets. The expected activity follows the input
// scale's degrees, or every class when the input is chromatic. When neither scale is set, even the
// start's activity {1, 6} is kept.
const ScaleCase scaleCases[] = {
    {"NewProcessor", major, major, identity, allClasses, identity, majorDegrees},
    {"MajorToMinor", major, minor, identity, allClasses, {0, 1, 2, 3, 3, 5, 6, 7, 8, 8, 10, 10}, majorDegrees},
    {"ChromaticToMajor", chromatic, major, shifted, {}, {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11}, allClasses},
    {"MajorToHarmonic", major, harmonic, identity, allClasses, {0, 1, 2, 3, 3, 5, 6, 7, 8, 8, 10, 11}, majorDegrees},
    // 7 and 12 degrees: the input degrees stay where they are, the other classes keep their targets.
    {"MajorToChromatic", major, chromatic, shifted, allClasses, {0, 2, 2, 4, 4, 5, 7, 7, 9, 9, 11, 11}, majorDegrees},
    {"ChromaticToChromatic", chromatic, chromatic, shifted, {}, identity, allClasses},
    // An empty output keeps the input degrees' targets.
    {"MajorToNone", major, none, shifted, {1}, shifted, majorDegrees},
    {"NoneToMajor", none, major, shifted, allClasses, {0, 2, 2, 4, 4, 5, 7, 7, 9, 9, 11, 11}, majorDegrees},
    {"NoneToNone", none, none, shifted, {1, 6}, shifted, {1, 6}},
};

// Empty fixture that exists only so the cases can be passed as parameters.
class MappingFromScalesCase : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(MappingFromScalesCase, DerivesTheMap)
{
    const auto& c = GetParam();
    const ScaleList scales;
    const auto derived = deriveMappingFromScales(mappingOf(c.startTargets, c.startActive), scales.patternAt(c.input),
                                                 scales.patternAt(c.output));
    const auto expected = mappingOf(c.expectedTargets, c.expectedActive);

    // Comparing class by class, rather than whole maps, makes a failure name the class that
    // differs.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(derived.getTarget(i), expected.getTarget(i)) << "target of class " << i;
        EXPECT_EQ(derived.isActive(i), expected.isActive(i)) << "activity of class " << i;
    }
}

// Turns each case's name into the test-name suffix, so every name must be unique and usable as an
// identifier.
INSTANTIATE_TEST_SUITE_P(ScalePairs, MappingFromScalesCase, ::testing::ValuesIn(scaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

class UpdateMappingFromScalesTest : public tavrin::test::MessageThreadFixture
{
protected:
    // The recorder is registered before any test body runs, so every notification is logged.
    UpdateMappingFromScalesTest() { manager.addListener(&recorder); }

    void selectScales(int input, int output)
    {
        using Source = tavrin::DataBinding::ValueChangeSourceType;
        model.inputScale.setValue(input, Source::Component);
        model.outputScale.setValue(output, Source::Component);
    }

    StateModel model;
    const ScaleList scales;
    MappingManager manager;
    // log is declared before recorder because recorder keeps a reference to it, and members are
    // initialised in declaration order.
    std::vector<tavrin::test::MappingRecorder::Call> log;
    tavrin::test::MappingRecorder recorder{"recorder", log};
};

TEST_F(UpdateMappingFromScalesTest, SetsTheDerivedMapAndTellsTheListenersOnce)
{
    selectScales(major, minor);
    updateMappingFromScales(manager, scales, model);

    const auto expected = mappingOf({0, 1, 2, 3, 3, 5, 6, 7, 8, 8, 10, 10}, majorDegrees);
    EXPECT_EQ(manager.getMapping(), expected);
    ASSERT_EQ(log.size(), 1u);
    // The manager starts from the default map, so that is what the single call reports as the old
    // map.
    EXPECT_EQ(log[0].old, Mapping());
    EXPECT_EQ(log[0].now, expected);
    EXPECT_FALSE(log[0].fromAudioThread);

    // The same scales derive the map already stored, so no listener is called.
    updateMappingFromScales(manager, scales, model); // nothing new
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(UpdateMappingFromScalesTest, NoScalesLeaveTheMapAlone)
{
    auto edited = Mapping();
    edited.setTarget(4, 9);
    manager.setMapping(edited);
    // Clearing the log leaves only the calls made by the update itself.
    log.clear();

    selectScales(none, 42); // outside the list too
    updateMappingFromScales(manager, scales, model);

    EXPECT_EQ(manager.getMapping(), edited);
    EXPECT_TRUE(log.empty());
}

} // namespace
