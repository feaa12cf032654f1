#pragma once

// The test host's unknown as the module's exports receive it: the component factory that makes
// the host's services, collections, descriptors, property maps and page tables; the description
// host with one feature; and the log of what the module reported. The factory keeps a reference to
// every collection it made, so that tests read the registration afterwards.

#include "tests/support/aax-host/DescriptionObjects.h"
#include "tests/support/aax-host/HostLog.h"
#include "tests/support/aax-host/HostObject.h"
#include "tests/support/aax-host/HostOptions.h"

#include <memory>
#include <vector>

namespace aax_test_host
{

class TestPageTable final : public HostObject<IHostPageTable2>
{
public:
    TestPageTable();

    AcfResult Slot3() override { return 0; }
    AcfResult Slot4(AcfWord) override { return 0; }
    AcfResult Slot5(AcfWord) override { return 0; }
    AcfResult Slot6(AcfWord) override { return 0; }
    AcfResult Slot7(AcfWord) override { return 0; }
    AcfResult Slot8(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot9(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot10(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot11(AcfWord, AcfWord, AcfWord) override { return 0; }
    // Answers its first value: a page table's content is nothing this system reads.
    AcfResult Slot12(AcfWord a) override { return static_cast<AcfResult>(a); }
    AcfResult Slot13(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot14(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot15(AcfWord, AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot16(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot17() override { return 0; }
    AcfResult Slot18(AcfWord) override { return 0; }
    AcfResult Slot19(AcfWord, AcfWord, AcfWord) override { return 0; }
};

class TestHostServices final : public HostObject<IHostAssertion>
{
public:
    explicit TestHostServices(std::shared_ptr<HostLog> log);

    AcfResult Slot3(AcfWord) override { return 0; }
    AcfResult Trace(std::int32_t priority, const char* text) override;
    AcfResult Slot5(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Assert(const char* file, std::int32_t line, const char* message, std::int32_t flags) override;

private:
    std::shared_ptr<HostLog> mLog;
};

class TestComponentFactory final : public HostObject<IHostComponentFactory>
{
public:
    TestComponentFactory(const HostOptions& options, std::shared_ptr<HostLog> log);

    AcfResult CreateInstance(const AcfUid& classId, IACFUnknown* outer, const AcfUid& iid, void** out) override;

    const std::vector<HostRef<TestCollection>>& Collections() const { return mCollections; }
    int Created() const { return mCreated; }

private:
    template <typename Object>
    AcfResult Hand(HostRef<Object> object, const AcfUid& iid, void** out);

    HostOptions mOptions;
    std::shared_ptr<HostLog> mLog;
    std::vector<HostRef<TestCollection>> mCollections;
    int mCreated = 0;
};

class TestFeature final : public HostObject<IHostFeatureInfo>
{
public:
    explicit TestFeature(std::int32_t supportLevel);

    AcfResult SupportLevel(std::int32_t* outLevel) override;
    AcfResult AcquireProperties(IACFUnknown** outPropertyMap) override;

private:
    std::int32_t mSupportLevel;
};

class TestDescriptionHost final : public HostObject<IHostDescriptionHost>
{
public:
    TestDescriptionHost();

    AcfResult AcquireFeatureProperties(const AcfUid& featureId, IACFUnknown** outFeature) override;

    // The one feature the host knows, answered with the support level given.
    void KnowFeature(const AcfUid& featureId, std::int32_t supportLevel);

private:
    std::vector<std::pair<AcfUid, std::int32_t>> mFeatures;
};

class TestDefinition final : public HostObject<IHostDefinition>
{
};

class TestHost final : public HostObject<IACFUnknown>
{
public:
    explicit TestHost(const HostOptions& options = {});

    const HostLog& Log() const { return *mLog; }
    TestComponentFactory& Factory() { return *mFactory; }
    TestDescriptionHost& DescriptionHost() { return *mDescriptionHost; }
    // The collection of the newest registration, or null.
    const TestCollection* LastCollection() const;

private:
    std::shared_ptr<HostLog> mLog;
    HostRef<TestComponentFactory> mFactory;
    HostRef<TestDescriptionHost> mDescriptionHost;
    HostRef<TestDefinition> mDefinition;
};

} // namespace aax_test_host
