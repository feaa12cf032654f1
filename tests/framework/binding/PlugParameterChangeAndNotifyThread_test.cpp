#include "framework/binding/PlugHostParameter.h"
#include "framework/binding/PlugParameterChangeAndNotifyThread.h"

#include "tests/framework/binding/MessageThreadFixture.h"

#include <atomic>
#include <vector>

// A host thread writes a polled parameter while the polling thread reads it and the message thread
// hears of it; ThreadSanitizer checks the three meet without a data race.

namespace
{
using tavrin::PlugHostParameter;
using tavrin::PlugParameter;
using tavrin::PlugParameterChangeAndNotifyThread;
using tavrin::ScaleDescription;

struct LastHeard final : PlugParameter::Listener
{
    void plugParameterChanged(PlugParameter& parameter) override { values.push_back(parameter.getValue()); }
    std::vector<float> values;
};

class PlugParameterChangeAndNotifyThreadTest : public tavrin::test::MessageThreadFixture
{
protected:
    PlugParameterChangeAndNotifyThreadTest() { parameter->addListener(&heard); }
    ~PlugParameterChangeAndNotifyThreadTest() override { parameter->removeListener(&heard); }

    PlugParameter::Ptr parameter =
        new PlugParameter("Smoothing", 0.0f, ScaleDescription({{0.0f, 0.0f}, {100.0f, 1.0f}}, "Percent"), true);
    PlugHostParameter hostParameter{*parameter};
    LastHeard heard;
};

TEST_F(PlugParameterChangeAndNotifyThreadTest, PolledChangesReachTheListenersOnTheMessageThread)
{
    const auto unpolledReferences = parameter->getReferenceCount();
    auto poller = std::make_unique<PlugParameterChangeAndNotifyThread>(1);
    poller->addParameter(*parameter);
    poller->addParameter(*parameter);
    EXPECT_TRUE(parameter->isPolledByThread());
    ASSERT_TRUE(poller->startThread());

    // The host writes 1 % .. 100 %, with no pause, from its own thread.
    auto host = startWorker(
        [this]
        {
            for (int step = 1; step <= 100; ++step)
                hostParameter.setValue(static_cast<float>(step) / 100.0f);
        });

    ASSERT_TRUE(runUntilReady(host));
    ASSERT_TRUE(runUntil([&] { return !heard.values.empty() && heard.values.back() == 100.0f; }));

    // Ended, the thread hands the notification back to the parameter.
    poller.reset();
    EXPECT_FALSE(parameter->isPolledByThread());
    EXPECT_EQ(parameter->getReferenceCount(), unpolledReferences);

    parameter->setValue(50.0f);
    ASSERT_TRUE(runUntil([&] { return heard.values.back() == 50.0f; }));
}

TEST_F(PlugParameterChangeAndNotifyThreadTest, ThreadThatNeverRanReleasesItsParameters)
{
    const auto unpolledReferences = parameter->getReferenceCount();
    {
        PlugParameterChangeAndNotifyThread poller(1);
        poller.addParameter(*parameter);
        EXPECT_EQ(parameter->getReferenceCount(), unpolledReferences + 1);
    }
    EXPECT_FALSE(parameter->isPolledByThread());
    EXPECT_EQ(parameter->getReferenceCount(), unpolledReferences);
}
} // namespace
