#include "plugin/processor/HostParameters.h"

#include "framework/binding/ScopedOwnerConstruction.h"
#include "tests/framework/binding/MessageThreadFixture.h"

#include <cmath>
#include <iterator>
#include <utility>
#include <variant>

namespace
{
using tavrin::melvora::StateModel;

// The plain default of each host parameter's binding, by the binding's name.
struct RowDefault
{
    const char* binding;
    float value;
};

constexpr RowDefault rowDefaults[] = {
    {"Sensitivity", 50.0f}, {"Transients", 100.0f},   {"Smoothing", 46.0f}, {"PitchCorrect", 0.0f},
    {"DryWet", 100.0f},     {"InputScaleRoot", 0.0f}, {"Transpose", 0.0f},
};

class HostParameterDefaults : public tavrin::test::MessageThreadFixture
{
protected:
    // The named binding's value and default of a model, as floats; NaN for a name no row binds.
    static std::pair<float, float> valueAndDefaultOf(const StateModel& model, const char* name)
    {
        for (const auto& row : tavrin::melvora::hostParameters)
        {
            std::pair<float, float> found{NAN, NAN};
            std::visit(
                [&](auto member)
                {
                    const auto& binding = model.*member;
                    if (binding.getName() == name)
                        found = {static_cast<float>(binding.getValue()), static_cast<float>(binding.getDefaultValue())};
                },
                row.binding);

            if (!std::isnan(found.first))
                return found;
        }

        return {NAN, NAN};
    }
};

TEST_F(HostParameterDefaults, EveryRowsBindingTakesItsDefaultAsValueAndDefault)
{
    ASSERT_EQ(tavrin::melvora::hostParameterCount, std::size(rowDefaults));
    StateModel model;
    tavrin::melvora::setHostParameterDefaults(model);

    for (const auto& expected : rowDefaults)
    {
        SCOPED_TRACE(expected.binding);
        const auto [value, defaultValue] = valueAndDefaultOf(model, expected.binding);
        EXPECT_EQ(value, expected.value);
        EXPECT_EQ(defaultValue, expected.value);
    }
}

// The processor sets the defaults while it is built, which a host may do on a worker while its
// message thread waits for that worker.
TEST_F(HostParameterDefaults, AreSetOnAWorkerInsideItsOwnersConstructionScope)
{
    auto smoothing = startWorker(
        []
        {
            const tavrin::DataBinding::ScopedOwnerConstruction scope;
            StateModel workerModel;
            tavrin::melvora::setHostParameterDefaults(workerModel);
            return workerModel.smoothing.getValue();
        });

    // No dispatching here: the worker has to finish on its own.
    ASSERT_EQ(smoothing.wait_for(tavrin::test::messageTimeout), std::future_status::ready);
    EXPECT_EQ(smoothing.get(), 46.0f);
}

} // namespace
