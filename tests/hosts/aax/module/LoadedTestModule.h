#pragma once

// The test module (module/), loaded once per test with dlopen; the description's behaviour is
// set through its environment variable and cleared afterwards. Each test leaves the module shut
// down, as a host does before unloading it.

#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "tests/hosts/aax/module/test-module/TestGainEffect.h"
#include "tests/support/aax-host/AaxModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>

class LoadedTestModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.Loaded()) << module.Error();
        unsetenv(test_gain::modeVariable);
    }

    void TearDown() override
    {
        module.shutdown(nullptr);
        unsetenv(test_gain::modeVariable);
    }

    static void DescribeAs(const char* mode) { setenv(test_gain::modeVariable, mode, 1); }

    aax_test_host::AaxModuleLoader module{MELVORA_AAX_TEST_BUNDLE};
};
