/*
 * Tests outputScaleRootFor and updateOutputScaleRoot. outputScaleRootFor moves a root pitch class
 * by a transposition that is rounded half to even, then wraps the result into 0..11.
 * updateOutputScaleRoot posts that result to the model's output root rather than setting it, so
 * its test needs the message-thread fixture to see the value arrive.
 */
#include "plugin/processor/OutputScaleRoot.h"

#include "tests/framework/binding/MessageThreadFixture.h"

#include <limits>

namespace
{
using tavrin::melvora::outputScaleRootFor;
using tavrin::melvora::StateModel;
using tavrin::melvora::updateOutputScaleRoot;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// Worked cases: 2.5 rounds to 2, and 11 + 2 = 13 wraps to 1. Also, -1.5 rounds to -2, so 0 - 2
// wraps to 10, and -7.4 rounds to -7, so 2 - 7 = -5 wraps to 7.
TEST(OutputScaleRoot, IsTheInputRootMovedByTheTranspositionRoundedHalvesToEven)
{
    const struct
    {
        float transpose;
        int inputRoot;
        int outputRoot;
    } cases[] = {
        {2.5f, 11, 1},  {-0.5f, 0, 0},   {-1.0f, 0, 11}, {0.5f, 0, 0},  {1.5f, 0, 2},
        {3.5f, 0, 4},   {-1.5f, 0, 10},  {0.49f, 3, 3},  {0.51f, 3, 4}, {24.0f, 5, 5},
        {-24.0f, 0, 0}, {-13.0f, 0, 11}, {7.0f, 7, 2},   {-7.4f, 2, 7}, {0.0f, 11, 11},
    };

    for (const auto& c : cases)
        EXPECT_EQ(outputScaleRootFor(c.transpose, c.inputRoot), c.outputRoot)
            << "transpose " << c.transpose << ", root " << c.inputRoot;
}

TEST(OutputScaleRoot, OutlandishInputsStayInTheOctave)
{
    // NaN, both infinities, huge floats and the extreme ints must still give a class in 0..11.
    for (const float transpose : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f})
        for (const int root : {0, 11, -1, 25, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        {
            const auto result = outputScaleRootFor(transpose, root);
            EXPECT_TRUE(result >= 0 && result < 12) << transpose << ", " << root << " gave " << result;
        }

    // A NaN transposition leaves the root where it is, so 4 stays 4.
    EXPECT_EQ(outputScaleRootFor(std::numeric_limits<float>::quiet_NaN(), 4), 4);
}

class UpdateOutputScaleRootTest : public tavrin::test::MessageThreadFixture
{
protected:
    StateModel model;
};

TEST_F(UpdateOutputScaleRootTest, PostsTheNewRoot)
{
    model.transpose.setValue(2.5f, Source::HostParameter);
    model.inputScaleRoot.setValue(11, Source::HostParameter);

    updateOutputScaleRoot(model);
    EXPECT_EQ(model.outputScaleRoot.getValue(), 0); // posted, not set
    // runUntil pumps the message thread until the posted value lands. That value is 11 moved by
    // round(2.5) = 2, which wraps to 1.
    ASSERT_TRUE(runUntil([&] { return model.outputScaleRoot.getValue() == 1; }));
}

} // namespace
