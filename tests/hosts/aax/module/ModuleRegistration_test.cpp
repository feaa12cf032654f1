// Registration through the loaded module: the description the host receives, every way the
// description can fail, and the host references that registration leaves behind.

#include "tests/hosts/aax/module/LoadedTestModule.h"
#include "tests/support/aax-host/TestHost.h"

using namespace aax_test_host;

namespace
{

using ModuleRegistration = LoadedTestModule;

// This is a sentinel pointer that is never dereferenced. A test sets the out pointer to it and can
// then tell whether registerPlugin wrote it.
IACFUnknown* const untouched = reinterpret_cast<IACFUnknown*>(0x5A5A);

TEST_F(ModuleRegistration, HandsTheHostTheDescribedEffectAndItsPluginDefinition)
{
    auto host = MakeHostObject<TestHost>();
    // The live count before registration is the baseline; registration must leave it unchanged.
    const std::int32_t liveBefore = module.canUnloadNow(nullptr);
    IACFUnknown* definition = untouched;
    ASSERT_EQ(module.registerPlugin(host.Get(), &definition), AAX_SUCCESS);

    const TestCollection* collection = host->LastCollection();
    ASSERT_NE(collection, nullptr);
    // The definition handed out is the same object the collection recorded, not a separate copy.
    EXPECT_EQ(definition, collection->PluginDefinition());
    EXPECT_EQ(collection->Manufacturer(), test_gain::manufacturer);
    EXPECT_EQ(collection->Packages(), std::vector<std::string>{test_gain::package});
    EXPECT_EQ(collection->Version(), test_gain::version);
    ASSERT_EQ(collection->Effects().size(), 1u);
    EXPECT_EQ(collection->Effects()[0].id, test_gain::effectId);

    const TestEffectDescriptor& effect = *collection->Effects()[0].descriptor;
    EXPECT_EQ(effect.Names(), std::vector<std::string>{test_gain::name});
    EXPECT_EQ(effect.Category(), test_gain::category);
    EXPECT_NE(effect.Creator(0), nullptr);
    // The test effect registers only the creator of kind 0; kind 1 answers null.
    EXPECT_EQ(effect.Creator(1), nullptr);
    ASSERT_EQ(effect.Components().size(), 1u);
    const TestComponentDescriptor& component = *effect.Components()[0];
    // The component describes exactly five fields. Field 0 is an audio input, and field 3 is a
    // data-in port one float wide.
    ASSERT_EQ(component.Fields().size(), 5u);
    EXPECT_EQ(component.Fields()[0].kind, FieldRecord::Kind::AudioIn);
    EXPECT_EQ(component.Fields()[3].kind, FieldRecord::Kind::DataInPort);
    EXPECT_EQ(component.Fields()[3].size, sizeof(float));
    ASSERT_EQ(component.ProcessProcs().size(), 1u);
    EXPECT_NE(component.ProcessProcs()[0].process, nullptr);
    EXPECT_NE(component.ProcessProcs()[0].initialisation, nullptr);

    // Registration creates no component object, and keeps nothing of the host's.
    EXPECT_EQ(module.canUnloadNow(nullptr), liveBefore);
    EXPECT_EQ(host->References(), 1);
    EXPECT_EQ(collection->References(), 1);
    EXPECT_EQ(effect.References(), 1);
    // The definition is released last, after the reference checks, because it is the collection's
    // own recorded object.
    definition->Release();
}

// Each row gives a description mode (null keeps the normal description), host options, the
// expected result, the expected final trace and the expected value of the out pointer.
struct FailureCase
{
    const char* name;
    const char* mode;
    HostOptions options;
    AAX_Result expected;
    const char* trace;       // the registration's own trace
    IACFUnknown* definition; // what the out pointer holds afterwards
};

// Each helper builds options for a host that lacks one thing: its plug-in definition, a working
// factory, or its collection.
HostOptions withoutPluginDefinition()
{
    HostOptions options;
    options.pluginDefinition = false;
    return options;
}

HostOptions withNullFactory()
{
    HostOptions options;
    options.factory = HostOptions::Factory::NullAnswer;
    return options;
}

HostOptions withoutCollection()
{
    HostOptions options;
    options.collection = false;
    return options;
}

class ModuleRegistrationFailures : public LoadedTestModule, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ModuleRegistrationFailures, AnswerTheirCodeTraceItAndKeepNothing)
{
    const FailureCase& c = GetParam();
    const std::int32_t hostObjectsBefore = LiveHostObjects();
    {
        // Traces go to a separate, well-formed services host, so they are still recorded when the
        // registering host is built without parts.
        auto services = MakeHostObject<TestHost>();
        ASSERT_EQ(module.startup(services.Get()), 0);
        auto host = MakeHostObject<TestHost>(c.options);
        if (c.mode != nullptr)
            DescribeAs(c.mode);
        IACFUnknown* definition = untouched;
        EXPECT_EQ(module.registerPlugin(host.Get(), &definition), c.expected);
        // Per the table, the out pointer keeps the sentinel when the description fails or throws,
        // or when the factory answers null. It becomes null when the host has no plug-in
        // definition or no collection.
        EXPECT_EQ(definition, c.definition);
        EXPECT_EQ(module.canUnloadNow(nullptr), 0);

        const auto traces = services->Log().Traces();
        ASSERT_FALSE(traces.empty());
        // Only the last trace is checked, because other traces can come before it; the
        // checked-result trace does so in the refused-description case.
        EXPECT_EQ(traces.back().priority, 0x8000000);
        EXPECT_EQ(traces.back().text, c.trace);
        // Shutdown comes inside the scope so that the services host is released before the live
        // host objects are counted again.
        module.shutdown(nullptr);
    }
    EXPECT_EQ(LiveHostObjects(), hostObjectsBefore);
}

// Each row is named from its name field. For example, "throw-std" expects
// AAX_ERROR_UNKNOWN_EXCEPTION with the exception's own message traced, while "throw-int" and a
// null factory both trace "unknown".
INSTANTIATE_TEST_SUITE_P(
    Table, ModuleRegistrationFailures,
    ::testing::Values(FailureCase{"DescriptionRefuses",
                                  "fail:-20011",
                                  {},
                                  AAX_ERROR_NOT_INITIALIZED,
                                  "AAXRegisterPlugin exception caught: AAX_ERROR_NOT_INITIALIZED (-20011)",
                                  untouched},
                      FailureCase{"NoPluginDefinition", nullptr, withoutPluginDefinition(), AAX_ERROR_NULL_OBJECT,
                                  "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)", nullptr},
                      FailureCase{"NoHostCollection", nullptr, withoutCollection(), AAX_ERROR_NULL_OBJECT,
                                  "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)", nullptr},
                      FailureCase{"StandardException",
                                  "throw-std",
                                  {},
                                  AAX_ERROR_UNKNOWN_EXCEPTION,
                                  "AAXRegisterPlugin exception caught: description failed",
                                  untouched},
                      FailureCase{"OtherException",
                                  "throw-int",
                                  {},
                                  AAX_ERROR_UNKNOWN_EXCEPTION,
                                  "AAXRegisterPlugin exception caught: unknown",
                                  untouched},
                      FailureCase{"NullFactory", nullptr, withNullFactory(), AAX_ERROR_UNKNOWN_EXCEPTION,
                                  "AAXRegisterPlugin exception caught: unknown", untouched}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleRegistration, ARefusedDescriptionIsTracedByTheCheckedResultFirst)
{
    // This test starts the module with the same host it registers through, so all the traces land
    // in one log.
    auto host = MakeHostObject<TestHost>();
    ASSERT_EQ(module.startup(host.Get()), 0);
    DescribeAs("fail:-20011");
    IACFUnknown* definition = untouched;
    EXPECT_EQ(module.registerPlugin(host.Get(), &definition), AAX_ERROR_NOT_INITIALIZED);
    const auto traces = host->Log().Traces();
    // The refusal is traced exactly twice: first by the checked result, then by the registration's
    // own trace, which comes last.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].priority, 0x4000000);
    EXPECT_EQ(traces[0].text, "AAX_CheckedResult - throwing AAX_ERROR_NOT_INITIALIZED (-20011)");
}

TEST_F(ModuleRegistration, ANullOutPointerIsRefusedInsteadOfWrittenThrough)
{
    auto host = MakeHostObject<TestHost>();
    EXPECT_EQ(module.registerPlugin(host.Get(), nullptr), AAX_ERROR_NULL_ARGUMENT);
    // Even when refused, registration must not keep a reference to the host.
    EXPECT_EQ(host->References(), 1);
}

struct HostVersionCase
{
    const char* name;
    HostOptions options;
};

// The options lower the effect descriptor, component descriptor and property map versions, and set
// or clear the description-host marker.
HostOptions olderHost(int effectVersion, int componentVersion, int mapVersion, bool marker)
{
    HostOptions options;
    options.effectDescriptorVersion = effectVersion;
    options.componentDescriptorVersion = componentVersion;
    options.propertyMapVersion = mapVersion;
    options.descriptionHost = marker;
    return options;
}

class ModuleRegistrationHosts : public LoadedTestModule, public ::testing::WithParamInterface<HostVersionCase>
{
};

// Older hosts take the same effect (the procedures registered one by one) and end up holding only
// what they recorded.
TEST_P(ModuleRegistrationHosts, RegisterTheEffectAndLeaveNoReferenceBehind)
{
    const std::int32_t hostObjectsBefore = LiveHostObjects();
    {
        auto host = MakeHostObject<TestHost>(GetParam().options);
        IACFUnknown* definition = nullptr;
        ASSERT_EQ(module.registerPlugin(host.Get(), &definition), AAX_SUCCESS);
        const TestCollection* collection = host->LastCollection();
        ASSERT_NE(collection, nullptr);
        ASSERT_EQ(collection->Effects().size(), 1u);
        const auto& component = *collection->Effects()[0].descriptor->Components().at(0);
        ASSERT_EQ(component.ProcessProcs().size(), 1u);
        EXPECT_NE(component.ProcessProcs()[0].process, nullptr);
        definition->Release();

        // A second registration on the same host, with the description switched to its "new-only"
        // mode, must succeed for every host version too.
        DescribeAs("new-only");
        ASSERT_EQ(module.registerPlugin(host.Get(), &definition), AAX_SUCCESS);
        definition->Release();
    }
    EXPECT_EQ(LiveHostObjects(), hostObjectsBefore);
}

// The rows are the default newest host, a host at version 1 throughout without the marker, and a
// host at version 2 with the marker.
INSTANTIATE_TEST_SUITE_P(Table, ModuleRegistrationHosts,
                         ::testing::Values(HostVersionCase{"Newest", {}},
                                           HostVersionCase{"Oldest", olderHost(1, 1, 1, false)},
                                           HostVersionCase{"ComponentTwo", olderHost(2, 2, 2, true)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
