// Result names, checked results, exceptions and reports to the host's services.

#include "hosts/aax/results/AAX_CheckedResult.h"
#include "hosts/aax/results/AAX_Exception.h"
#include "hosts/aax/results/AAX_HostReporting.h"
#include "hosts/aax/results/AAX_VHostServices.h"
#include "tests/support/aax-host/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace aax_test_host;

namespace
{

// Installs host services over a test host for one test, and removes them afterwards.
class InstalledServices
{
public:
    // Installed only once mServices exists. The destructor uninstalls before the member is
    // destroyed, since members die after the destructor body.
    explicit InstalledServices(TestHost& host) : mServices(std::make_unique<AAX_VHostServices>(&host))
    {
        AAX_InstallHostServices(mServices.get());
    }
    ~InstalledServices() { AAX_InstallHostServices(nullptr); }

private:
    std::unique_ptr<AAX_VHostServices> mServices;
};

// One table row: a code and the exact text AAX_ResultName must return for it.
struct NameCase
{
    AAX_Result code;
    const char* name;
};

class ResultNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ResultNames, NameTheCodeOrAnswerUnknown)
{
    EXPECT_STREQ(AAX_ResultName(GetParam().code), GetParam().name);
}

// Unknown rows sit next to named ones: -20029 between -20028 and -20030, -20047 past -20046,
// -20000 past -20001, and the positive 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultNames,
    ::testing::Values(NameCase{0, "AAX_SUCCESS"}, NameCase{-20001, "AAX_ERROR_INVALID_PARAMETER_ID"},
                      NameCase{-20023, "AAX_RESULT_ADD_FIELD_UNSUPPORTED_FIELD_TYPE"},
                      NameCase{-20028, "AAX_RESULT_NEW_PACKET_POSTED"},
                      NameCase{-20030, "AAX_ERROR_PLUGIN_NULL_PARAMETER"},
                      NameCase{-20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW"}, NameCase{-20029, "<unknown error code>"},
                      NameCase{-20047, "<unknown error code>"}, NameCase{1, "<unknown error code>"},
                      NameCase{-20000, "<unknown error code>"}));

TEST(ResultNameWithCode, AppendsTheCodeInDecimal)
{
    // The decimal code follows the name in parentheses, whether or not the code is known.
    EXPECT_EQ(AAX_ResultNameWithCode(0), "AAX_SUCCESS (0)");
    EXPECT_EQ(AAX_ResultNameWithCode(5), "<unknown error code> (5)");
    EXPECT_EQ(AAX_ResultNameWithCode(-20004), "AAX_ERROR_NULL_OBJECT (-20004)");
}

TEST(ExceptionMessage, ComposesDescriptionFunctionAndLine)
{
    EXPECT_EQ(AAX::Exception::Any("broken", "f", "12").What(), "broken func:f line:12");
    // An empty function drops the func: part while the line stays. With neither given, only the
    // description remains.
    EXPECT_EQ(AAX::Exception::Any("broken", "", "12").What(), "broken line:12");
    EXPECT_EQ(AAX::Exception::Any("broken").What(), "broken");
}

TEST(CheckedResult, AcceptsSuccessSilentlyAndThrowsAnyOtherCodeAfterTracingIt)
{
    auto host = MakeHostObject<TestHost>();
    InstalledServices services(*host);

    AAX_CheckedResult result;
    // Assigning success neither throws nor traces.
    EXPECT_NO_THROW(result = AAX_SUCCESS);
    EXPECT_TRUE(host->Log().Traces().empty());

    try
    {
        // Assigning a failure code traces to the installed services, then throws, so FAIL runs
        // only if nothing is thrown.
        result = AAX_ERROR_UNKNOWN_EXCEPTION;
        FAIL() << "no exception";
    }
    catch (const AAX::Exception::ResultError& error)
    {
        EXPECT_EQ(error.Result(), AAX_ERROR_UNKNOWN_EXCEPTION);
        // A ResultError thrown by assignment carries no function or line, so What is just the name
        // with its code.
        EXPECT_TRUE(error.Function().empty());
        EXPECT_TRUE(error.Line().empty());
        EXPECT_EQ(error.What(), "AAX_ERROR_UNKNOWN_EXCEPTION (-20042)");
    }
    const auto traces = host->Log().Traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].priority, 0x4000000);
    EXPECT_EQ(traces[0].text, "AAX_CheckedResult - throwing AAX_ERROR_UNKNOWN_EXCEPTION (-20042)");
    // Usable after the throw.
    EXPECT_EQ(result.Current(), AAX_SUCCESS);
    EXPECT_EQ(result.LastError(), AAX_ERROR_UNKNOWN_EXCEPTION);
    // Constructing from a failure code throws just as assigning one does.
    EXPECT_THROW(AAX_CheckedResult{AAX_ERROR_NULL_OBJECT}, AAX::Exception::ResultError);
}

TEST(HostReporting, WithoutHostServicesDoesNothingAndNeverReadsItsArguments)
{
    // Uninstalling first keeps this test independent of services another test may have left
    // installed.
    AAX_InstallHostServices(nullptr);
    // A %s of an invalid address would crash if it were formatted.
    EXPECT_EQ(AAX_TraceToHost(aaxTracePriorityFailure, "%s", reinterpret_cast<const char*>(1)), AAX_SUCCESS);
    // Asserts are likewise dropped and answer success.
    EXPECT_EQ(AAX_ReportAssertToHost("file", 1, "message"), AAX_SUCCESS);
}

TEST(HostReporting, ReachesTheHostFormattedAndCutTo511Bytes)
{
    auto host = MakeHostObject<TestHost>();
    InstalledServices services(*host);

    EXPECT_EQ(AAX_TraceToHost(aaxTracePriorityFailure, "%d-%s", 42, "x"), AAX_SUCCESS);
    // 600 bytes exceed the limit, so this trace arrives as its first 511 bytes.
    const std::string longText(600, 'a');
    AAX_TraceToHost(aaxTracePriorityFailure, "%s", longText.c_str());
    // The assert lands in the host's assert log, not its traces, which is why the trace count
    // below stays at two.
    AAX_ReportAssertToHost("source.cpp", 89, "0 != value", 1);

    const auto traces = host->Log().Traces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].text, "42-x");
    EXPECT_EQ(traces[0].priority, 0x8000000);
    EXPECT_EQ(traces[1].text, std::string(511, 'a'));
    const auto asserts = host->Log().Asserts();
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_EQ(asserts[0].file, "source.cpp");
    EXPECT_EQ(asserts[0].line, 89);
    EXPECT_EQ(asserts[0].message, "0 != value");
    EXPECT_EQ(asserts[0].flags, 1);
}

TEST(HostServices, AnswerCodesForWhatTheHostLacksAndReleaseWhatTheyHold)
{
    // Counted before the block, so every host object made inside must be gone after it.
    const std::int32_t before = LiveHostObjects();
    {
        HostOptions refused;
        // With a refusing factory the services hold no interfaces, so trace and assert answer
        // AAX_ERROR_NULL_OBJECT instead of throwing.
        refused.factory = HostOptions::Factory::Refused;
        auto host = MakeHostObject<TestHost>(refused);
        AAX_VHostServices services(host.Get());
        EXPECT_EQ(services.Trace(1, "t"), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ(services.Assert("f", 1, "m", 1), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ(services.FurtherService(1, 2, 3), AAX_ERROR_UNIMPLEMENTED);

        AAX_VHostServices none(nullptr);
        EXPECT_EQ(none.Trace(1, "t"), AAX_ERROR_NULL_OBJECT);

        HostOptions nullFactory;
        nullFactory.factory = HostOptions::Factory::NullAnswer;
        auto badHost = MakeHostObject<TestHost>(nullFactory);
        try
        {
            // A factory answering null makes construction throw the bare AcfResult acfNullFactory
            // rather than leave a half-built object.
            AAX_VHostServices thrown(badHost.Get());
            FAIL() << "no exception";
        }
        catch (AcfResult code)
        {
            EXPECT_EQ(code, acfNullFactory);
        }

        auto goodHost = MakeHostObject<TestHost>();
        auto services2 = std::make_unique<AAX_VHostServices>(goodHost.Get());
        EXPECT_EQ(services2->Trace(1, "t"), AAX_SUCCESS);
        // Destroyed while goodHost still lives, so the count below shows only what the services
        // gave back.
        services2.reset();
        // Only the host's own objects remain: the services' three interfaces were released.
        EXPECT_EQ(goodHost->Factory().References(), 1);
    }
    // Every host made in the block, whether refused, null-factory or good, has been destroyed.
    EXPECT_EQ(LiveHostObjects(), before);
}

} // namespace
