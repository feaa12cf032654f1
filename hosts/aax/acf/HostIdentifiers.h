/*
 * Holds the host identifiers as compile-time constants. Each is parsed by acfUid while compiling,
 * so a text not in 8-4-4-4-12 hex form fails the build, and each is compared by all 16 bytes.
 * Interface identifiers are passed to QueryInterface, as AcfRef::Query and HostFactory's
 * constructor do. Class identifiers go to HostFactory::Create as its classId, together with an
 * interface identifier as its iid.
 */
#pragma once

// Identifiers of the host's objects: classes that the host's component factory creates, and the
// interfaces that the module asks of host objects. A later version of an interface extends the
// earlier one (HostInterfaces.h).

#include "hosts/aax/acf/AcfUid.h"

namespace aax_host_id
{
// Interfaces.
inline constexpr AcfUid componentFactory = acfUid("382B6A96-7FD0-11D6-BCFE-00306542A024");
// Being inline constexpr, each identifier is one object shared by every unit that includes this
// header.
inline constexpr AcfUid pluginDefinition = acfUid("00EEF015-7FD0-11D6-8485-00306542A024");
inline constexpr AcfUid trace = acfUid("96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA");
inline constexpr AcfUid furtherServices = acfUid("A207EE9E-B442-11E4-A71E-12E3F512A338");
inline constexpr AcfUid assertion = acfUid("12BEA399-9A4F-4353-8098-3916FA71898D");
inline constexpr AcfUid hostCollection = acfUid("96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA");
// The numbered names are separate identifiers, each queried on its own. A host that refuses one
// leaves AcfRef::Query holding null for that one only.
inline constexpr AcfUid effectDescriptor1 = acfUid("96D42C2D-EBBC-41EF-D1CB-499442E40FDA");
inline constexpr AcfUid effectDescriptor2 = acfUid("41ECCC52-416B-4072-84BD-40B05210A74C");
inline constexpr AcfUid componentDescriptor1 = acfUid("96E42C2D-E2BC-51EF-61C7-48994AEB0CDA");
inline constexpr AcfUid componentDescriptor2 = acfUid("1895259E-AAA9-4F0F-A985-149837B76F89");
inline constexpr AcfUid componentDescriptor3 = acfUid("979CFCD4-2BCB-43AE-9CD0-2D0ECD2ADCD5");
inline constexpr AcfUid propertyMap1 = acfUid("96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE");
inline constexpr AcfUid propertyMap2 = acfUid("7177DF80-7C9C-11E2-B92A-0800200C9A66");
inline constexpr AcfUid propertyMap3 = acfUid("6D4AB208-D34B-4368-B4F1-58BC243F45C9");
inline constexpr AcfUid descriptionHost = acfUid("E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5"); // also the newer-host marker
inline constexpr AcfUid definition = acfUid("E51741F1-7FCF-11D6-AAC3-00306542A024");
inline constexpr AcfUid featureInfo = acfUid("24545609-A7C4-44D4-ABB8-CF13EA9D0BDF");
inline constexpr AcfUid controller1 = acfUid("9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E");
inline constexpr AcfUid controller2 = acfUid("4C59AA0E-D7C0-4205-8B6C-32468D42D202");
inline constexpr AcfUid controller3 = acfUid("DD6F168C-DA86-44F8-B864-D6CD221926E7");
inline constexpr AcfUid pageTableService1 = acfUid("2E9D35FB-BACC-4B2C-B5D7-C6E851F569BD");
inline constexpr AcfUid pageTableService2 = acfUid("06C6B83E-9D87-4938-8A38-F8E45B10A24A");
inline constexpr AcfUid automation = acfUid("9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E");
inline constexpr AcfUid transport1 = acfUid("5CEE4EF4-6337-4359-B63B-FE58DC36543A");
inline constexpr AcfUid transport2 = acfUid("203CBD9F-982C-4FE6-A827-07480257AEC3");
inline constexpr AcfUid pageTable1 = acfUid("33C9E5BE-1CE3-4085-91A7-09D6F8EE4B64");
inline constexpr AcfUid pageTable2 = acfUid("D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7");
inline constexpr AcfUid view1 = acfUid("22DA0BBC-D550-4D5E-8CC6-734483B8837F");
inline constexpr AcfUid view2 = acfUid("9143A0BE-7A79-4D02-AE25-AADBA76A50B2");

// Classes created through the component factory.
inline constexpr AcfUid hostServicesClass = acfUid("88882C2D-EBBC-42EF-C0AB-8981B0BD0CCA");
// Each of these is Create's classId. A factory that is absent, or that fails the creation, makes
// Create return an empty reference; an object that comes with a failure code is released first.
inline constexpr AcfUid hostCollectionClass = acfUid("89882C2D-77BC-42EF-707B-7981B7BD0CCA");
inline constexpr AcfUid effectDescriptorClass = acfUid("89872C2D-75BC-423F-401B-F9A1BAAD0CCA");
inline constexpr AcfUid componentDescriptorClass = acfUid("94872C3D-95BC-413D-D0DB-D9B12AAD0CCA");
inline constexpr AcfUid propertyMapClass = acfUid("A587AD3D-D53C-4ADC-D0DD-D9D12DDDDCDA");
inline constexpr AcfUid pageTableClass = acfUid("DBC22879-A24E-4AC6-9721-938B72D8E81B");
} // namespace aax_host_id
