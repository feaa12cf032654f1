// The built Melvora.aaxplugin, loaded as an AAX host loads it: its exports, the description it
// registers, and the lifetime of the objects its creators make.

#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "tests/support/aax-host/AaxModuleLoader.h"
#include "tests/support/aax-host/TestHost.h"

#include <gtest/gtest.h>

using namespace aax_test_host;

namespace
{

// Each test gets its own loader for the built bundle, and the module is shut down after every test
// whether or not the test started it.
class MelvoraModule : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(module.Loaded()) << module.Error(); }
    void TearDown() override { module.shutdown(nullptr); }

    AaxModuleLoader module{MELVORA_AAX_BUNDLE};
};

TEST_F(MelvoraModule, RegistersOneEffectWithItsCreatorsAndProcessProcedureAndKeepsNothing)
{
    // LiveHostObjects counts every host object still alive in the process. Comparing it after the
    // scope shows that the module released every host object that registration handed it.
    const std::int32_t hostObjectsBefore = LiveHostObjects();
    {
        auto host = MakeHostObject<TestHost>();
        ASSERT_EQ(module.startup(host.Get()), 0);
        // canUnloadNow answers the number of live effect objects; startup alone creates none.
        EXPECT_EQ(module.canUnloadNow(nullptr), 0);

        IACFUnknown* definition = nullptr;
        // On failure, the message shows the last trace the host logged, which is the
        // registration's own account of what went wrong.
        ASSERT_EQ(module.registerPlugin(host.Get(), &definition), AAX_SUCCESS)
            << (host->Log().Traces().empty() ? "" : host->Log().Traces().back().text);
        ASSERT_NE(definition, nullptr);
        // The caller owns the definition reference it received, so it is released here; the checks
        // below still reach the collection through the host.
        definition->Release();

        const TestCollection* collection = host->LastCollection();
        ASSERT_NE(collection, nullptr);
        EXPECT_EQ(collection->Manufacturer(), "Tavrin");
        ASSERT_FALSE(collection->Effects().empty());
        for (const TestCollection::Effect& effect : collection->Effects())
        {
            SCOPED_TRACE(effect.id);
            EXPECT_FALSE(effect.id.empty());
            ASSERT_FALSE(effect.descriptor->Names().empty());
            EXPECT_NE(effect.descriptor->Names()[0].find("Melvora"), std::string::npos);
            EXPECT_NE(effect.descriptor->Creator(aaxCreatorEffectParameters), nullptr);
            EXPECT_NE(effect.descriptor->Creator(aaxCreatorEffectGUI), nullptr);
            ASSERT_FALSE(effect.descriptor->Components().empty());
            // Each effect has to carry at least one component whose first process procedure has a
            // process callback.
            const auto& procedures = effect.descriptor->Components()[0]->ProcessProcs();
            ASSERT_FALSE(procedures.empty());
            EXPECT_NE(procedures[0].process, nullptr);
        }

        EXPECT_EQ(module.canUnloadNow(nullptr), 0);
        // A count of 1 means only the test's own reference is left: the module kept neither the
        // host nor the collection.
        EXPECT_EQ(host->References(), 1);
        EXPECT_EQ(collection->References(), 1);
        // Shutdown happens inside the scope so that the module lets go of the host's services
        // before the host is destroyed and the counts are compared.
        module.shutdown(nullptr);
    }
    EXPECT_EQ(LiveHostObjects(), hostObjectsBefore);
}

// No startup is done here; registration and creation work without installed host services.
TEST_F(MelvoraModule, CreatedObjectsLiveUntilTheirLastRelease)
{
    auto host = MakeHostObject<TestHost>();
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(module.registerPlugin(host.Get(), &definition), AAX_SUCCESS);
    definition->Release();
    const TestEffectDescriptor& effect = *host->LastCollection()->Effects().at(0).descriptor;

    for (std::int32_t kind : {aaxCreatorEffectParameters, aaxCreatorEffectGUI})
    {
        SCOPED_TRACE(kind);
        // Creator answers a function, and calling it makes a new object.
        IACFUnknown* created = effect.Creator(kind)();
        ASSERT_NE(created, nullptr);
        // The new object counts as live from creation, even before anyone has queried it.
        EXPECT_EQ(module.canUnloadNow(nullptr), 1);
        void* unknown = nullptr;
        ASSERT_EQ(created->QueryInterface(iidUnknown, &unknown), 0);
        // The creator's object holds no reference of its own, so the query's reference is the only
        // one. Its Release answers 0, and the object is destroyed, which canUnloadNow then
        // confirms.
        EXPECT_EQ(static_cast<IACFUnknown*>(unknown)->Release(), 0u);
        EXPECT_EQ(module.canUnloadNow(nullptr), 0);
    }
}

} // namespace
