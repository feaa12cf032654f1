/*
 * Builds the host objects a module under test sees: each object's constructor calls Answer for the
 * identifiers it responds to. The component factory makes a new object for each class identifier
 * the options allow and hands it out through QueryInterface, counting each one made. It also keeps
 * every collection it makes, so tests can read the registration afterwards. TestHost owns the
 * factory, description host and definition, and answers with each as the options choose.
 */
#include "tests/support/aax-host/TestHost.h"

#include "hosts/aax/acf/HostIdentifiers.h"

namespace aax_test_host
{

TestPageTable::TestPageTable()
{
    Answer(aax_host_id::pageTable1);
    Answer(aax_host_id::pageTable2);
}

TestHostServices::TestHostServices(std::shared_ptr<HostLog> log) : mLog(std::move(log))
{
    Answer(aax_host_id::trace);
    Answer(aax_host_id::furtherServices);
    Answer(aax_host_id::assertion);
}

AcfResult TestHostServices::Trace(std::int32_t priority, const char* text)
{
    mLog->AddTrace(priority, text);
    return 0;
}

AcfResult TestHostServices::Assert(const char* file, std::int32_t line, const char* message, std::int32_t flags)
{
    mLog->AddAssert(file, line, message, flags);
    return 0;
}

TestComponentFactory::TestComponentFactory(const HostOptions& options, std::shared_ptr<HostLog> log)
    : mOptions(options),
      mLog(std::move(log))
{
    Answer(aax_host_id::componentFactory);
}

template <typename Object>
AcfResult TestComponentFactory::Hand(HostRef<Object> object, const AcfUid& iid, void** out)
{
    // The count rises for every object made, even when the query that follows fails.
    ++mCreated;
    return object->QueryInterface(iid, out); // the local reference goes when `object` does
}

AcfResult TestComponentFactory::CreateInstance(const AcfUid& classId, IACFUnknown*, const AcfUid& iid, void** out)
{
    *out = nullptr;
    namespace id = aax_host_id;
    // Host services and collections are made only when their options are set; otherwise these
    // identifiers fall through to acfNoInterface.
    if (classId == id::hostServicesClass && mOptions.hostServices)
        return Hand(MakeHostObject<TestHostServices>(mLog), iid, out);
    if (classId == id::hostCollectionClass && mOptions.collection)
    {
        auto collection = MakeHostObject<TestCollection>(mOptions.pluginDefinition);
        // The added reference goes with the pointer into mCollections, which lets LastCollection
        // read the collection after the local reference ends.
        collection->AddRef();
        mCollections.emplace_back(collection.Get());
        return Hand(std::move(collection), iid, out);
    }
    if (classId == id::effectDescriptorClass)
        return Hand(MakeHostObject<TestEffectDescriptor>(mOptions.effectDescriptorVersion), iid, out);
    if (classId == id::componentDescriptorClass)
        return Hand(MakeHostObject<TestComponentDescriptor>(mOptions.componentDescriptorVersion), iid, out);
    if (classId == id::propertyMapClass)
        return Hand(MakeHostObject<TestPropertyMap>(mOptions.propertyMapVersion), iid, out);
    if (classId == id::pageTableClass)
        return Hand(MakeHostObject<TestPageTable>(), iid, out);
    // Any other class identifier, or a disabled one, ends here with *out still null.
    return acfNoInterface;
}

TestFeature::TestFeature(std::int32_t supportLevel) : mSupportLevel(supportLevel)
{
    Answer(aax_host_id::featureInfo);
}

AcfResult TestFeature::SupportLevel(std::int32_t* outLevel)
{
    *outLevel = mSupportLevel;
    return 0;
}

AcfResult TestFeature::AcquireProperties(IACFUnknown** outPropertyMap)
{
    // The map holds the support level as property 1.
    auto map = MakeHostObject<TestPropertyMap>(3);
    map->AddProperty(1, mSupportLevel);
    *outPropertyMap = nullptr;
    return map->QueryInterface(iidUnknown, reinterpret_cast<void**>(outPropertyMap));
}

TestDescriptionHost::TestDescriptionHost()
{
    Answer(aax_host_id::descriptionHost);
}

void TestDescriptionHost::KnowFeature(const AcfUid& featureId, std::int32_t supportLevel)
{
    mFeatures.emplace_back(featureId, supportLevel);
}

AcfResult TestDescriptionHost::AcquireFeatureProperties(const AcfUid& featureId, IACFUnknown** outFeature)
{
    *outFeature = nullptr;
    // With duplicate identifiers from KnowFeature, the first one registered wins.
    for (const auto& [known, level] : mFeatures)
        if (known == featureId)
            return MakeHostObject<TestFeature>(level)->QueryInterface(iidUnknown, reinterpret_cast<void**>(outFeature));
    // An identifier never given to KnowFeature gets this result and a null feature.
    return -20041;
}

TestHost::TestHost(const HostOptions& options)
    : mLog(std::make_shared<HostLog>()),
      mFactory(MakeHostObject<TestComponentFactory>(options, mLog)),
      mDescriptionHost(MakeHostObject<TestDescriptionHost>()),
      mDefinition(MakeHostObject<TestDefinition>())
{
    // Refused leaves componentFactory unanswered at this level, while NullAnswer answers it with
    // null.
    switch (options.factory)
    {
    case HostOptions::Factory::Offered:
        AnswerWith(aax_host_id::componentFactory, mFactory.Get());
        break;
    case HostOptions::Factory::NullAnswer:
        AnswerWith(aax_host_id::componentFactory, nullptr);
        break;
    case HostOptions::Factory::Refused:
        break;
    }
    if (options.descriptionHost)
        AnswerWith(aax_host_id::descriptionHost, mDescriptionHost.Get());
    // The definition is answered whatever the options say.
    AnswerWith(aax_host_id::definition, mDefinition.Get());
}

const TestCollection* TestHost::LastCollection() const
{
    const auto& collections = mFactory->Collections();
    // The back entry is the newest because CreateInstance appends with emplace_back.
    return collections.empty() ? nullptr : collections.back().Get();
}

} // namespace aax_test_host
