// The run-time wrappers over the test host: what they forward, what they answer when the host
// lacks an interface, and the references they leave behind.

#include "hosts/aax/runtime/AAX_VAutomationDelegate.h"
#include "hosts/aax/runtime/AAX_VController.h"
#include "hosts/aax/runtime/AAX_VTransport.h"
#include "hosts/aax/runtime/AAX_VViewContainer.h"
#include "tests/support/aax-host/InstanceHost.h"

#include <gtest/gtest.h>

#include <memory>

using namespace aax_test_host;

namespace
{

// A host with the first controller and transport versions, no page table service and no
// automation. It checks what the wrappers answer when newer interfaces are absent.
InstanceHostOptions controllerOnly()
{
    InstanceHostOptions options;
    options.controllerVersion = 1;
    options.pageTableServiceVersion = 0;
    options.automation = false;
    options.transportVersion = 1;
    return options;
}

TEST(Controller, AnOlderHostAnswersWhatItHasAndCodesForTheRest)
{
    auto host = MakeHostObject<TestInstanceHost>(controllerOnly());
    // Set on the host before the wrapper exists, then read back through it.
    host->Controller().sampleRate = 44100.0f;
    AAX_VController controller(host.Get());

    float rate = 0.0f;
    EXPECT_EQ(controller.QuerySampleRate(&rate), AAX_SUCCESS);
    EXPECT_EQ(rate, 44100.0f);
    // Operations this older host lacks answer AAX_ERROR_UNIMPLEMENTED rather than failing the
    // wrapper.
    EXPECT_EQ(controller.Slot20(1), AAX_ERROR_UNIMPLEMENTED);
    bool flag = true;
    EXPECT_EQ(controller.QueryControllerFlag(&flag), AAX_ERROR_UNIMPLEMENTED);
    // Calls that return objects answer null rather than a code when the interface is missing.
    EXPECT_EQ(controller.Slot25(1, 2, 3, 4, 5), nullptr);
    EXPECT_EQ(controller.Slot27(1, 2, 3, 4, 5, 6, 7), nullptr);
}

TEST(Controller, WithoutAHostAnswersCodesAndClearsTheEightByteResult)
{
    // With a null host, forwarding calls answer AAX_ERROR_NULL_OBJECT, while Slot21 answers
    // unimplemented.
    AAX_VController controller(nullptr);
    const float data = 1.0f;
    EXPECT_EQ(controller.PostPacket(0, &data, sizeof data), AAX_ERROR_NULL_OBJECT);
    // All bits set first, so the zero afterwards proves Slot21 cleared its result even on failure.
    std::uint64_t result = ~0ull;
    EXPECT_EQ(controller.Slot21(&result), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(controller.ReportLatency(5), AAX_ERROR_NULL_OBJECT);
}

TEST(Controller, ForwardsToTheNewestHostInterfaces)
{
    auto host = MakeHostObject<TestInstanceHost>();
    host->Controller().controllerFlag = true;
    host->Controller().inputLayout = 1 << 16;
    AAX_VController controller(host.Get());

    std::int32_t layout = 0;
    EXPECT_EQ(controller.QueryInputLayout(&layout), AAX_SUCCESS);
    EXPECT_EQ(layout, 1 << 16);
    bool flag = false;
    EXPECT_EQ(controller.QueryControllerFlag(&flag), AAX_SUCCESS);
    EXPECT_TRUE(flag);
    EXPECT_EQ(controller.ReportLatency(1024), AAX_SUCCESS);
    // The latency reaches the host's controller, which keeps the last value reported.
    EXPECT_EQ(host->Controller().Latency(), 1024);
    // Slot 11 is slot 12 with two zero values: the test host answers the sum of what arrived.
    EXPECT_EQ(controller.Slot11(5), 5);
    // Traced: 5 + 6 + 7 = 18 here, and 5 + 0 + 0 = 5 for Slot11 above.
    EXPECT_EQ(controller.Slot12(5, 6, 7), 18);
    std::uint64_t result = 0;
    EXPECT_EQ(controller.Slot21(&result), AAX_SUCCESS);
    EXPECT_EQ(result, 0x0102030405060708ull);
}

TEST(Controller, PageTablesAreWrappedWhenTheServiceFillsThemAndReleasedWhenItRefuses)
{
    // Compared after the block, so every table, wrapper and host inside, including refused calls,
    // must have released its host objects.
    const std::int32_t before = LiveHostObjects();
    {
        auto host = MakeHostObject<TestInstanceHost>();
        AAX_VController controller(host.Get());
        // Owned by unique_ptr, so each table is destroyed inside the block, before the count
        // check.
        std::unique_ptr<AAX_IPageTable> table(controller.Slot25(1, 0, 0, 0, 0));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Slot10(9), 9);                    // reaches the host table's second interface
        EXPECT_EQ(controller.Slot26(0, 0, 0, 0), nullptr); // refused by the service
        std::unique_ptr<AAX_IPageTable> second(controller.Slot28(2, 0, 0, 0, 0));
        EXPECT_NE(second, nullptr);
        // Two fills, from Slot25 and Slot28. The refused Slot26 is not among them.
        EXPECT_EQ(host->PageTableService().filled, 2);

        InstanceHostOptions noFactory;
        // Without a factory the wrapper has no table to hand the service, so Slot25 answers null.
        noFactory.factory = false;
        auto bareHost = MakeHostObject<TestInstanceHost>(noFactory);
        AAX_VController bare(bareHost.Get());
        EXPECT_EQ(bare.Slot25(1, 0, 0, 0, 0), nullptr); // the service gets no table to fill
    }
    EXPECT_EQ(LiveHostObjects(), before);
}

TEST(Automation, ForwardsByIdentifierOrAnswersNullObject)
{
    auto host = MakeHostObject<TestInstanceHost>();
    AAX_VAutomationDelegate automation(host.Get());
    EXPECT_EQ(automation.RegisterParameter("Gain"), AAX_SUCCESS);
    // The four calls reach the host's automation in order, so the value change is the third
    // recorded call.
    EXPECT_EQ(automation.BeginTouch("Gain"), AAX_SUCCESS);
    EXPECT_EQ(automation.RequestValueChange("Gain", 0.25), AAX_SUCCESS);
    EXPECT_EQ(automation.EndTouch("Gain"), AAX_SUCCESS);
    const auto calls = host->Automation().Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].kind, AutomationCall::Kind::Request);
    EXPECT_EQ(calls[2].parameterId, "Gain");
    EXPECT_EQ(calls[2].value, 0.25);

    AAX_VAutomationDelegate missing(nullptr);
    // A null host answers AAX_ERROR_NULL_OBJECT for each call.
    EXPECT_EQ(missing.RequestValueChange("Gain", 0.5), AAX_ERROR_NULL_OBJECT);
}

TEST(Transport, FirstVersionAloneLeavesTheLaterOperationsUnimplemented)
{
    auto host = MakeHostObject<TestInstanceHost>(controllerOnly());
    // controllerOnly gives transport version 1: tempo works, while the stopped position and time
    // code answer unimplemented.
    host->Transport().tempo = 93.5;
    AAX_VTransport transport(host.Get());
    double tempo = 0.0;
    EXPECT_EQ(transport.QueryTempo(&tempo), AAX_SUCCESS);
    EXPECT_EQ(tempo, 93.5);
    std::int64_t position = 0;
    EXPECT_EQ(transport.QueryStoppedSamplePosition(&position), AAX_ERROR_UNIMPLEMENTED);
    std::int32_t rate = 0;
    EXPECT_EQ(transport.QueryTimeCode(&rate, &position), AAX_ERROR_UNIMPLEMENTED);

    AAX_VTransport none(nullptr);
    EXPECT_EQ(none.QueryTempo(&tempo), AAX_ERROR_NULL_OBJECT);
}

TEST(ViewContainer, AMissingViewIsNoWindowAndAcceptsResizing)
{
    // A null view reports kind 0 and no handle and accepts a size as success, but answers
    // unimplemented for modifier keys and mouse calls.
    AAX_VViewContainer view(nullptr);
    EXPECT_EQ(view.Kind(), 0);
    EXPECT_EQ(view.NativeHandle(), nullptr);
    const float size[2] = {300.0f, 200.0f};
    EXPECT_EQ(view.SetViewSize(size), AAX_SUCCESS);
    std::uint32_t modifiers = 0;
    EXPECT_EQ(view.QueryModifierKeys(&modifiers), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(view.ParameterMouseDown("Gain", 0), AAX_ERROR_UNIMPLEMENTED);
}

TEST(ViewContainer, ForwardsToTheHostViewAndReleasesItWhenDestroyed)
{
    int window = 0;
    auto view = MakeHostObject<TestView>(aaxViewKindNative, &window);
    view->modifiers = 0x5;
    {
        AAX_VViewContainer container(view.Get());
        EXPECT_EQ(view->References(), 3); // ours and the two interfaces'
        EXPECT_EQ(container.Kind(), aaxViewKindNative);
        EXPECT_EQ(container.NativeHandle(), &window);
        const float size[2] = {640.0f, 480.0f};
        EXPECT_EQ(container.SetViewSize(size), AAX_SUCCESS);
        std::uint32_t modifiers = 0;
        EXPECT_EQ(container.QueryModifierKeys(&modifiers), AAX_SUCCESS);
        EXPECT_EQ(modifiers, 0x5u);
        EXPECT_EQ(container.ParameterMouseUp("Gain", 1), AAX_SUCCESS);
    }
    // Once the container is destroyed only the test's own reference remains. The view has recorded
    // the size and the mouse-up that were forwarded.
    EXPECT_EQ(view->References(), 1);
    ASSERT_EQ(view->Sizes().size(), 1u);
    EXPECT_EQ(view->Sizes()[0], std::make_pair(640.0f, 480.0f));
    ASSERT_EQ(view->MouseEvents().size(), 1u);
    EXPECT_EQ(view->MouseEvents()[0].kind, MouseEvent::Kind::Up);
}

TEST(RuntimeWrappers, ReleaseEveryHostReferenceTheyTook)
{
    auto host = MakeHostObject<TestInstanceHost>();
    // Taken after the host is made, so only the wrappers' own references take part in the
    // comparison.
    const int controllerRefs = host->Controller().References();
    const int automationRefs = host->Automation().References();
    const int transportRefs = host->Transport().References();
    const int factoryRefs = host->Factory().References();
    {
        AAX_VController controller(host.Get());
        AAX_VAutomationDelegate automation(host.Get());
        AAX_VTransport transport(host.Get());
        // The controller wrapper must hold a reference while alive, so the equality afterwards
        // shows it was given back.
        EXPECT_GT(host->Controller().References(), controllerRefs);
    }
    EXPECT_EQ(host->Controller().References(), controllerRefs);
    EXPECT_EQ(host->Automation().References(), automationRefs);
    EXPECT_EQ(host->Transport().References(), transportRefs);
    EXPECT_EQ(host->Factory().References(), factoryRefs);
}

} // namespace
