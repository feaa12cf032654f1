// The module's seven exports, found by name in the loaded bundle, and their edge cases.

#include "tests/hosts/aax/module/LoadedTestModule.h"
#include "tests/support/aax-host/TestHost.h"

#include <dlfcn.h>

#include <cstring>

using namespace aax_test_host;

namespace
{

using ModuleEntryPoints = LoadedTestModule;

TEST_F(ModuleEntryPoints, OnlyTheSevenEntryPointsAreExported)
{
    // RTLD_NOLOAD answers a handle only because the fixture has already loaded the library; it
    // never loads a second copy.
    void* library = dlopen(AaxModuleLoader::LibraryPath(MELVORA_AAX_TEST_BUNDLE).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(dlsym(library, "ACFGetSDKVersion"), nullptr);
    // Internal names are checked in plain, C++-mangled and decorated forms, so none of them may be
    // visible by any spelling.
    for (const char* hidden : {"DescribeEffects", "_Z15DescribeEffectsP15AAX_ICollection",
                               "_ZN11CACFUnknown15LiveObjectCountEv", "_ACFRegisterPlugin@8"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    // This drops only the reference that the NOLOAD open added, and the fixture's load stays.
    dlclose(library);
}

TEST_F(ModuleEntryPoints, FixedAnswers)
{
    std::uint64_t version = 0;
    EXPECT_EQ(module.getSDKVersion(&version), 0);
    const unsigned char expected[8] = {0xB4, 0xE5, 0xD5, 0x00, 0x03, 0x02, 0x00, 0x00};
    // The version is compared as raw bytes in memory, not as a number.
    EXPECT_EQ(std::memcmp(&version, expected, 8), 0);

    // The out pointer starts non-null so that the check below shows the call writes null into it.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(module.getClassFactory(nullptr, nullptr, nullptr, &factory), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(factory, nullptr);

    // The result starts at 99 so that the check shows the call overwrites it with 0.
    std::int32_t result = 99;
    EXPECT_EQ(module.registerComponent(nullptr, nullptr, &result), 0);
    EXPECT_EQ(result, 0);

    EXPECT_EQ(module.canUnloadNow(nullptr), 0);
}

TEST_F(ModuleEntryPoints, ShutdownWithoutStartupAndStartupWithoutHostChangeNothing)
{
    EXPECT_EQ(module.shutdown(nullptr), 0);
    // A null host is accepted and answers 0, but it installs no services.
    EXPECT_EQ(module.startup(nullptr), 0);
    // Nothing installed: a failing registration has nowhere to trace to, and still answers its code.
    auto host = MakeHostObject<TestHost>();
    // The environment variable makes the test module's description fail, so that registration has
    // something to trace.
    DescribeAs("fail:-20011");
    IACFUnknown* definition = nullptr;
    EXPECT_EQ(module.registerPlugin(host.Get(), &definition), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_TRUE(host->Log().Traces().empty());
}

TEST_F(ModuleEntryPoints, ASecondStartupKeepsTheFirstHostsServices)
{
    auto first = MakeHostObject<TestHost>();
    auto second = MakeHostObject<TestHost>();
    // Both startups answer 0, but only the first host's services are installed.
    EXPECT_EQ(module.startup(first.Get()), 0);
    EXPECT_EQ(module.startup(second.Get()), 0);
    DescribeAs("fail:-20011");
    IACFUnknown* definition = nullptr;
    // Registration goes through the second host, yet its failure trace reaches the first host's
    // log, so the second startup replaced nothing.
    module.registerPlugin(second.Get(), &definition);
    EXPECT_FALSE(first->Log().Traces().empty());
    EXPECT_TRUE(second->Log().Traces().empty());

    EXPECT_EQ(module.shutdown(nullptr), 0);
    // Shut down: the module holds none of the first host's services any more.
    EXPECT_EQ(first->Factory().References(), 1);
}

TEST_F(ModuleEntryPoints, AHostWithANullFactoryMakesStartupAnswerUnexpectedAndInstallNothing)
{
    HostOptions nullFactory;
    nullFactory.factory = HostOptions::Factory::NullAnswer;
    auto badHost = MakeHostObject<TestHost>(nullFactory);
    // A factory that answers null makes startup fail with acfUnexpected.
    EXPECT_EQ(module.startup(badHost.Get()), acfUnexpected);

    // The slot stayed empty: a good host can still start the module.
    auto host = MakeHostObject<TestHost>();
    EXPECT_EQ(module.startup(host.Get()), 0);
    DescribeAs("fail:-20011");
    IACFUnknown* definition = nullptr;
    module.registerPlugin(host.Get(), &definition);
    // The failure trace reaching this host shows that its startup installed its services.
    EXPECT_FALSE(host->Log().Traces().empty());
}

} // namespace
