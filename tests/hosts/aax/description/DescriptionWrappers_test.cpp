// The description-time wrappers over the test host: property maps, component and effect
// descriptors, the collection, and what each leaves of the host's references.

#include "hosts/aax/description/AAX_VCollection.h"
#include "hosts/aax/description/AAX_VComponentDescriptor.h"
#include "hosts/aax/description/AAX_VPropertyMap.h"
#include "hosts/aax/results/AAX_HostReporting.h"
#include "hosts/aax/results/AAX_VHostServices.h"
#include "tests/support/aax-host/TestHost.h"

#include <gtest/gtest.h>

#include <memory>

using namespace aax_test_host;

namespace
{

// A host without the description-host marker: the layout table expects it to refuse some property
// values, and it offers the collection no description host.
HostOptions withoutMarker()
{
    HostOptions options;
    options.descriptionHost = false;
    return options;
}

// Picks the component-descriptor interface the host offers: versions 1 and 2 take the manual path
// of registering process procedures one by one, while version 3 takes the whole map.
HostOptions componentVersion(int version)
{
    HostOptions options;
    options.componentDescriptorVersion = version;
    return options;
}

// Only stored and compared as a pointer, never called.
const void* const someProcedure = reinterpret_cast<const void*>(0x1234);

// One row of the layout table: a property id, a value, and whether a host without the marker
// accepts that pair.
struct LayoutCase
{
    AAX_EProperty id;
    std::uint32_t value;
    bool passesWithoutMarker;
};

class PropertyMapLayoutCheck : public ::testing::TestWithParam<LayoutCase>
{
};

// Without the marker, a refused pair makes AddProperty return AAX_ERROR_PROPERTY_UNDEFINED and
// leaves nothing for GetProperty to find; with the marker, every row is stored and read back
// unchanged.
TEST_P(PropertyMapLayoutCheck, RefusesUnknownLayoutsOnlyForOlderHosts)
{
    const LayoutCase& c = GetParam();
    const auto value = static_cast<AAX_CPropertyValue>(c.value);

    auto oldHost = MakeHostObject<TestHost>(withoutMarker());
    auto oldMap = AAX_VPropertyMap::Create(oldHost.Get());
    ASSERT_NE(oldMap, nullptr);
    EXPECT_EQ(oldMap->AddProperty(c.id, value), c.passesWithoutMarker ? AAX_SUCCESS : AAX_ERROR_PROPERTY_UNDEFINED);
    AAX_CPropertyValue stored = 0;
    EXPECT_EQ(oldMap->GetProperty(c.id, &stored), c.passesWithoutMarker);

    auto newHost = MakeHostObject<TestHost>();
    auto newMap = AAX_VPropertyMap::Create(newHost.Get());
    EXPECT_EQ(newMap->AddProperty(c.id, value), AAX_SUCCESS);
    ASSERT_TRUE(newMap->GetProperty(c.id, &stored));
    EXPECT_EQ(stored, value);
}

// Rows pair the same id with values that differ in only one part: for id 51, 0x000C0002 passes and
// 0x000D0002 fails; for id 52, 0xFFFF0000 passes and 0xFFFE0000 fails.
INSTANTIATE_TEST_SUITE_P(Table, PropertyMapLayoutCheck,
                         ::testing::Values(LayoutCase{51, 0x000C0002u, true}, LayoutCase{51, 0x000D0002u, false},
                                           LayoutCase{52, 0xFF9C0000u, true}, LayoutCase{52, 0xFFFF0000u, true},
                                           LayoutCase{52, 0xFFFE0000u, false}, LayoutCase{51, 0x00000000u, true},
                                           LayoutCase{53, 0x7FFF0000u, true}));

// Create returns null for a null host or a refused factory query; a factory that answers null
// still yields a wrapper, but it has no host object and each call returns a fixed code.
TEST(PropertyMap, CreatedOnlyWhenTheHostAnswersItsFactoryQuery)
{
    EXPECT_EQ(AAX_VPropertyMap::Create(nullptr), nullptr);
    HostOptions refused;
    refused.factory = HostOptions::Factory::Refused;
    auto refusingHost = MakeHostObject<TestHost>(refused);
    EXPECT_EQ(AAX_VPropertyMap::Create(refusingHost.Get()), nullptr);

    HostOptions nullFactory;
    nullFactory.factory = HostOptions::Factory::NullAnswer;
    auto nullHost = MakeHostObject<TestHost>(nullFactory);
    auto empty = AAX_VPropertyMap::Create(nullHost.Get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->HostObject(), nullptr);
    EXPECT_EQ(empty->AddProperty(60, 1), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(empty->Slot7(1, 2, 3), AAX_ERROR_UNIMPLEMENTED);
    // Returns false even with a null out pointer, because the empty wrapper never reaches a host
    // object.
    EXPECT_FALSE(empty->GetProperty(60, nullptr));
}

// A version-1 host map is still wrapped and used, but slots 7 and 8 answer as unimplemented rather
// than reaching the host.
TEST(PropertyMap, HandsTheHostItsNewestInterface)
{
    HostOptions version1;
    version1.propertyMapVersion = 1;
    auto host = MakeHostObject<TestHost>(version1);
    auto map = AAX_VPropertyMap::Create(host.Get());
    ASSERT_NE(map->HostObject(), nullptr);
    EXPECT_EQ(map->Slot7(1, 2, 3), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_FALSE(map->Slot8(1, 2, 3));
    // From returns the test host's own map behind a host object, or null if it is not one.
    ASSERT_NE(TestPropertyMap::From(map->HostObject()), nullptr);

    map->AddPointerProperty(36, "text");
    const void* pointer = nullptr;
    ASSERT_TRUE(map->GetPointerProperty(36, &pointer));
    EXPECT_STREQ(static_cast<const char*>(pointer), "text");
}

// Of ids 9, 10, 401 and 402 (values id*2), only 10 and 401 are copied, so the range is inclusive
// at both ends; pointer property 200 is copied as well.
TEST(ComponentDescriptor, DuplicateCopiesIdentifiers10To401)
{
    auto host = MakeHostObject<TestHost>();
    AAX_VComponentDescriptor component(host.Get());
    AAX_IPropertyMap* source = component.NewPropertyMap();
    for (AAX_EProperty id : {9, 10, 401, 402})
        source->AddProperty(id, id * 2);
    source->AddPointerProperty(200, someProcedure);

    AAX_IPropertyMap* copy = component.DuplicatePropertyMap(source);
    ASSERT_NE(copy, nullptr);
    const TestPropertyMap* copied = TestPropertyMap::From(copy->HostObject());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Properties(),
              (std::map<std::int32_t, AcfPropertyValue>{
                  {10, 20}, {200, reinterpret_cast<AcfPropertyValue>(someProcedure)}, {401, 802}}));
}

// One row for registering process procedures by hand on a version-1 host.
struct ManualCase
{
    const char* name;
    bool native;
    // Capacity -1 passes a null array along with that capacity.
    std::int32_t capacity; // -1: no array
    AAX_Result expected;
    // The expected first entries of a four-slot array prefilled with 0xEEEEEEEE, so untouched
    // slots stay visible.
    std::vector<std::uint32_t> written; // the array's entries afterwards
};

class ManualProcessProcs : public ::testing::TestWithParam<ManualCase>
{
};

TEST_P(ManualProcessProcs, RegisterWhatTheMapNamesAndFillTheArray)
{
    const ManualCase& c = GetParam();
    auto host = MakeHostObject<TestHost>(componentVersion(1));
    AAX_VComponentDescriptor component(host.Get());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    if (c.native)
    {
        map->AddProperty(aax_property::nativeProcessPresent, 1);
        map->AddPointerProperty(aax_property::AAX_eProperty_NativeProcessProc, someProcedure);
    }
    // Prefilled with a marker value, then cut to the expected length so that only the prefix the
    // row cares about is compared.
    std::vector<std::uint32_t> ids(4, 0xEEEEEEEEu);
    EXPECT_EQ(component.AddProcessProcs(map, c.capacity < 0 ? nullptr : ids.data(), c.capacity), c.expected);
    ids.resize(c.written.size());
    EXPECT_EQ(ids, c.written);

    const auto* hostComponent =
        dynamic_cast<TestComponentDescriptor*>(static_cast<IHostComponentDescriptor1*>(component.HostObject()));
    ASSERT_NE(hostComponent, nullptr);
    ASSERT_EQ(hostComponent->ProcessProcs().size(), c.native ? 1u : 0u);
    if (c.native)
    {
        EXPECT_EQ(hostComponent->ProcessProcs()[0].process, someProcedure);
    }
}

// With the native flag and procedure, room for two gets id 1 and a closing 0, while room for one
// overflows and writes nothing; with nothing registered, one slot takes just the closing 0, and
// zero slots overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, ManualProcessProcs,
    ::testing::Values(ManualCase{"NativeRoomForTwo", true, 2, AAX_SUCCESS, {1, 0}},
                      ManualCase{"NativeRoomForOne", true, 1, AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, {0xEEEEEEEEu}},
                      ManualCase{"NativeNoArray", true, -1, AAX_SUCCESS, {}},
                      ManualCase{"NothingRoomForOne", false, 1, AAX_SUCCESS, {0, 0xEEEEEEEEu}},
                      ManualCase{"NothingNoRoom", false, 0, AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, {0xEEEEEEEEu}}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer length of 512 is dropped only from the property copy registered with the host; the
// caller's map still holds it.
TEST(ComponentDescriptor, NativeBufferLengthIsLeftOutOfTheRegisteredCopyOnly)
{
    auto host = MakeHostObject<TestHost>(componentVersion(1));
    AAX_VComponentDescriptor component(host.Get());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddProperty(aax_property::nativeProcessPresent, 1);
    map->AddPointerProperty(aax_property::AAX_eProperty_NativeProcessProc, someProcedure);
    map->AddProperty(aax_property::nativeAudioBufferLength, 512);

    std::uint32_t ids[2] = {};
    ASSERT_EQ(component.AddProcessProcs(map, ids, 2), AAX_SUCCESS);
    const auto* hostComponent =
        dynamic_cast<TestComponentDescriptor*>(static_cast<IHostComponentDescriptor1*>(component.HostObject()));
    ASSERT_EQ(hostComponent->ProcessProcs().size(), 1u);
    const auto& registered = hostComponent->ProcessProcs()[0].properties;
    EXPECT_FALSE(registered.contains(aax_property::nativeAudioBufferLength));
    EXPECT_TRUE(registered.contains(aax_property::AAX_eProperty_NativeProcessProc));
    AAX_CPropertyValue length = 0;
    EXPECT_TRUE(map->GetProperty(aax_property::nativeAudioBufferLength, &length));
    EXPECT_EQ(length, 512);
}

// Host services are installed so that traces reach the host's log, and removed while the host and
// services still exist.
TEST(ComponentDescriptor, MissingProcedureNamesAreTracedAndRegistrationGoesOn)
{
    auto host = MakeHostObject<TestHost>(componentVersion(2));
    AAX_VHostServices services(host.Get());
    AAX_InstallHostServices(&services);
    AAX_VComponentDescriptor component(host.Get());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    // Both flags are set, but neither procedure pointer nor the file name is present, so each
    // missing value is traced and registration still succeeds.
    map->AddProperty(aax_property::nativeProcessPresent, 1);
    map->AddProperty(aax_property::tiProcessPresent, 1);
    std::uint32_t ids[3] = {9, 9, 9};
    EXPECT_EQ(component.AddProcessProcs(map, ids, 3), AAX_SUCCESS);
    AAX_InstallHostServices(nullptr);

    // Ids 1 and 2 come from the two registrations, and 0 closes the list in the third slot.
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    EXPECT_EQ(ids[2], 0u);
    const auto traces = host->Log().Traces();
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(
        traces[0].text,
        "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc");
    EXPECT_EQ(traces[1].text,
              "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");
    EXPECT_EQ(traces[2].text,
              "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");
    // Every trace from this path carries the same priority.
    for (const auto& trace : traces)
        EXPECT_EQ(trace.priority, 0x8000000);
}

// A version-3 host gets the map itself, so the test host's own rule applies: here property 36
// alone is enough to register one procedure.
TEST(ComponentDescriptor, NewestHostInterfaceTakesTheWholeMap)
{
    auto host = MakeHostObject<TestHost>(componentVersion(3));
    AAX_VComponentDescriptor component(host.Get());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddPointerProperty(aax_property::AAX_eProperty_NativeProcessProc, someProcedure);
    std::uint32_t ids[2] = {};
    // The test host registers from property 36 alone, where the manual path would want 13 or 14.
    ASSERT_EQ(component.AddProcessProcs(map, ids, 2), AAX_SUCCESS);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(component.AddProcessProcs(nullptr, ids, 2), AAX_ERROR_NULL_OBJECT); // the host refuses a null map
}

// With a null host, each call returns a fixed code without reaching a host; the property-map
// factory returns null.
TEST(ComponentDescriptor, WithoutAHostEveryOperationAnswersItsMissingCode)
{
    AAX_VComponentDescriptor component(nullptr);
    EXPECT_EQ(component.Slot1(), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(component.Slot11(1, 2), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(component.NewPropertyMap(), nullptr);
    EXPECT_EQ(component.AddNativeProcessProc(nullptr, nullptr, nullptr, nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(component.AddProcessProcs(nullptr, nullptr, 0), AAX_ERROR_NULL_OBJECT);
}

// Deleting the collection deletes every wrapper made through it and drops their host references;
// the host keeps only the objects it recorded through AddEffect and AddComponent, and they go away
// with it.
TEST(Collection, DestroyingItDeletesEveryWrapperAndReleasesEveryHostReference)
{
    const std::int32_t before = LiveHostObjects();
    {
        auto host = MakeHostObject<TestHost>();
        {
            AAX_VCollection collection(host.Get());
            collection.NewPropertyMap();
            AAX_IEffectDescriptor* effect = collection.NewDescriptor();
            effect->NewPropertyMap();
            AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
            component->DuplicatePropertyMap(component->NewPropertyMap());
            EXPECT_EQ(effect->AddComponent(component), AAX_SUCCESS);
            EXPECT_EQ(collection.AddEffect("id", effect), AAX_SUCCESS);
            // A null effect is refused with AAX_ERROR_NULL_OBJECT and is not recorded, as the
            // single recorded effect below shows.
            EXPECT_EQ(collection.AddEffect("id", nullptr), AAX_ERROR_NULL_OBJECT);
            // While the collection lives, its wrappers hold host references beyond the test's own.
            EXPECT_GT(host->References(), 1);
        }
        // The host keeps what it recorded (the collection, the effect and its component); nothing else.
        EXPECT_EQ(host->References(), 1);
        // Each recorded object is held once, by the host alone.
        const TestCollection* recorded = host->LastCollection();
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->References(), 1);
        ASSERT_EQ(recorded->Effects().size(), 1u);
        EXPECT_EQ(recorded->Effects()[0].descriptor->References(), 1);
        EXPECT_EQ(recorded->Effects()[0].descriptor->Components().at(0)->References(), 1);
    }
    EXPECT_EQ(LiveHostObjects(), before);
}

// A null factory answer makes each constructor throw an AcfResult, and the host's count returns to
// the test's single reference, so no reference is kept by the failed construction.
TEST(Collection, AHostWithANullFactoryMakesConstructionThrowWithoutKeepingAReference)
{
    HostOptions nullFactory;
    nullFactory.factory = HostOptions::Factory::NullAnswer;
    auto host = MakeHostObject<TestHost>(nullFactory);
    EXPECT_THROW(AAX_VCollection{host.Get()}, AcfResult);
    EXPECT_THROW(AAX_VEffectDescriptor{host.Get()}, AcfResult);
    EXPECT_THROW(AAX_VComponentDescriptor{host.Get()}, AcfResult);
    EXPECT_EQ(host->References(), 1);
}

// The feature info and its property map belong to the caller and are deleted through unique_ptr;
// the wrappers' host objects are all gone once the host's scope ends.
TEST(Collection, DescriptionHostAndFeaturesBelongToTheCaller)
{
    const AcfUid feature = acfUid("729DD3E6-D3DC-484C-9169-F064A012601D");
    const std::int32_t before = LiveHostObjects();
    {
        auto host = MakeHostObject<TestHost>();
        // The host knows this feature at support level 2, so SupportLevel reports 2 and the
        // feature's property map holds property 1 with value 2.
        host->DescriptionHost().KnowFeature(feature, 2);
        AAX_VCollection collection(host.Get());
        ASSERT_NE(collection.DescriptionHost(), nullptr);
        EXPECT_NE(collection.HostDefinition(), nullptr);

        std::unique_ptr<const AAX_IFeatureInfo> info(collection.DescriptionHost()->AcquireFeatureProperties(feature));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->FeatureID(), feature);
        std::int32_t level = 0;
        EXPECT_EQ(info->SupportLevel(&level), AAX_SUCCESS);
        EXPECT_EQ(level, 2);
        std::unique_ptr<const AAX_IPropertyMap> properties(
            const_cast<AAX_IFeatureInfo*>(info.get())->AcquireProperties());
        ASSERT_NE(properties, nullptr);
        AAX_CPropertyValue value = 0;
        EXPECT_TRUE(properties->GetProperty(1, &value));
        EXPECT_EQ(value, 2);

        // An id the host does not know gives null, not an empty info.
        EXPECT_EQ(
            collection.DescriptionHost()->AcquireFeatureProperties(acfUid("00000000-0000-0000-0000-000000000001")),
            nullptr);

        auto oldHost = MakeHostObject<TestHost>(withoutMarker());
        AAX_VCollection oldCollection(oldHost.Get());
        // A host without the marker gives the collection no description host.
        EXPECT_EQ(oldCollection.DescriptionHost(), nullptr);
    }
    EXPECT_EQ(LiveHostObjects(), before);
}

} // namespace
