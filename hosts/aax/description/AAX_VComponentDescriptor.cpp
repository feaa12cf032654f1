/*
 * Wraps a host component descriptor. The constructor creates the host object through the host's
 * factory and queries its second and third interfaces from it. Each field method forwards to one
 * of these, answering AAX_ERROR_NULL_OBJECT when the first is missing or AAX_ERROR_UNIMPLEMENTED
 * when the second is. Property maps made here are kept in mPropertyMaps and reach the host as
 * their host objects. AddProcessProcs hands a map straight to the third interface when the host
 * has it; otherwise ManuallyAddProcessProcs reads the procedures the map names, registers them
 * through the first interface and collects their ids.
 */
#include "hosts/aax/description/AAX_VComponentDescriptor.h"

#include "hosts/aax/acf/HostFactory.h"
#include "hosts/aax/results/AAX_HostReporting.h"

#include <vector>

namespace
{
// The source named in assertion reports about the copied map.
constexpr const char* descriptorSource = "Libs\\AAXLibrary\\source\\AAX_VComponentDescriptor";

// Answers the pointer stored under id, or null when the map has none; the lookup's own result is
// ignored, so a stored null and a missing entry look alike.
const void* pointerProperty(const AAX_IPropertyMap& map, AAX_EProperty id)
{
    const void* pointer = nullptr;
    map.GetPointerProperty(id, &pointer);
    return pointer;
}

// Only presence counts here; the value read is discarded.
bool hasProperty(const AAX_IPropertyMap& map, AAX_EProperty id)
{
    AAX_CPropertyValue ignored = 0;
    return map.GetProperty(id, &ignored);
}
} // namespace

AAX_VComponentDescriptor::AAX_VComponentDescriptor(IACFUnknown* hostUnknown)
{
    HostFactory factory(hostUnknown); // throws before any reference is taken
    // The shared reference lets later NewPropertyMap calls hand the same host unknown to the maps
    // they create.
    mHostUnknown = AcfRef<IACFUnknown>::Share(hostUnknown);
    mDescriptor1 = factory.Create<IHostComponentDescriptor1>(aax_host_id::componentDescriptorClass,
                                                             aax_host_id::componentDescriptor1);
    // These two stay null when the host object lacks the interfaces: forwarders to mDescriptor2
    // then answer AAX_ERROR_UNIMPLEMENTED, and AddProcessProcs takes the manual path when
    // mDescriptor3 is null.
    mDescriptor2 = AcfRef<IHostComponentDescriptor2>::Query(mDescriptor1.Get(), aax_host_id::componentDescriptor2);
    mDescriptor3 = AcfRef<IHostComponentDescriptor3>::Query(mDescriptor1.Get(), aax_host_id::componentDescriptor3);
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor()
{
    mPropertyMaps.Clear(); // before the host references, which members release in reverse order
}

// Expands to a return that calls the member on the interface when it is set and otherwise answers
// the given error; call is pasted after ->, so it names the host method together with its
// arguments.
#define MELVORA_FORWARD(interface, missing, call) return interface ? interface->call : missing

AAX_Result AAX_VComponentDescriptor::Slot1()
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, Slot3());
}
AAX_Result AAX_VComponentDescriptor::AddAudioIn(AcfWord a)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddAudioIn(a));
}
AAX_Result AAX_VComponentDescriptor::AddAudioOut(AcfWord a)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddAudioOut(a));
}
AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AcfWord a)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddAudioBufferLength(a));
}
AAX_Result AAX_VComponentDescriptor::Slot5(AcfWord a)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, Slot8(a));
}
AAX_Result AAX_VComponentDescriptor::Slot6(AcfWord a)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, Slot9(a));
}
AAX_Result AAX_VComponentDescriptor::Slot7(AcfWord a)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddSampleRate(a));
}
AAX_Result AAX_VComponentDescriptor::Slot8(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddPrivateData(a, b, c));
}
AAX_Result AAX_VComponentDescriptor::AddDataInPort(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddDataInPort(a, b, c));
}
AAX_Result AAX_VComponentDescriptor::Slot10(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddMidiNode(a, b, c));
}
// Only this forwarder goes to the second interface, so on hosts without it the answer is
// AAX_ERROR_UNIMPLEMENTED rather than AAX_ERROR_NULL_OBJECT.
AAX_Result AAX_VComponentDescriptor::Slot11(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mDescriptor2, AAX_ERROR_UNIMPLEMENTED, Slot19(a, b));
}
AAX_Result AAX_VComponentDescriptor::Slot12(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, Slot14(a, b));
}
AAX_Result AAX_VComponentDescriptor::Slot13(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, AddMeters(a, b, c));
}
AAX_Result AAX_VComponentDescriptor::Slot14(AcfWord a, AcfWord b, AcfWord c, AcfWord d)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, Slot15(a, b, c, d));
}
AAX_Result AAX_VComponentDescriptor::Slot15(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mDescriptor1, AAX_ERROR_NULL_OBJECT, Slot4(a, b));
}

#undef MELVORA_FORWARD

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    // A null answer from Create, when the host refuses its factory query, reaches the caller as
    // null, since Keep passes null through without storing anything.
    return mPropertyMaps.Keep(AAX_VPropertyMap::Create(mHostUnknown.Get()));
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap(AAX_IPropertyMap* source)
{
    // The copy belongs to this descriptor like any map from NewPropertyMap; a null source yields a
    // new empty map.
    AAX_IPropertyMap* copy = NewPropertyMap();
    if (copy == nullptr || source == nullptr)
        return copy;
    // Walks every id from 10 through 401. An id that the source answers as a value is added as a
    // value; a pointer lookup is tried only when that fails. Ids outside the range are not copied,
    // and the results of the adds are not checked.
    for (AAX_EProperty id = 10; id <= 401; ++id)
    {
        AAX_CPropertyValue value = 0;
        const void* pointer = nullptr;
        if (source->GetProperty(id, &value))
            copy->AddProperty(id, value);
        else if (source->GetPointerProperty(id, &pointer))
            copy->AddPointerProperty(id, pointer);
    }
    return copy;
}

AAX_Result AAX_VComponentDescriptor::AddNativeProcessProc(AcfProcedure process, AAX_IPropertyMap* properties,
                                                          AcfProcedure initialisation, AcfProcedure background,
                                                          std::uint32_t* outProcedureId)
{
    if (!mDescriptor1)
        return AAX_ERROR_NULL_OBJECT;
    // The map reaches the host as its host object (null for a null map); the host writes the new
    // procedure's id through outProcedureId.
    return mDescriptor1->AddNativeProcessProc(process, AAX_VPropertyMap::HostObjectOf(properties), initialisation,
                                              background, outProcedureId);
}

AAX_Result AAX_VComponentDescriptor::AddTIProcessProc(const char* libraryFile, const char* processName,
                                                      AAX_IPropertyMap* properties, const char* initialisationName,
                                                      const char* backgroundName, std::uint32_t* outProcedureId)
{
    if (!mDescriptor1)
        return AAX_ERROR_NULL_OBJECT;
    return mDescriptor1->AddTIProcessProc(libraryFile, processName, AAX_VPropertyMap::HostObjectOf(properties),
                                          initialisationName, backgroundName, outProcedureId);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProcs(AAX_IPropertyMap* properties, std::uint32_t* outProcedureIds,
                                                     std::int32_t capacity)
{
    // The third interface registers everything the map names in one call; the manual path needs
    // both the first interface and a non-null map.
    if (mDescriptor3)
        return mDescriptor3->AddProcessProcs(AAX_VPropertyMap::HostObjectOf(properties), outProcedureIds, capacity);
    if (mDescriptor1 && properties != nullptr)
        return ManuallyAddProcessProcs(*properties, outProcedureIds, capacity);
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VComponentDescriptor::ManuallyAddProcessProcs(AAX_IPropertyMap& properties,
                                                             std::uint32_t* outProcedureIds, std::int32_t capacity)
{
    // Ids of the procedures registered so far, native before TI, copied to outProcedureIds at the
    // end.
    std::vector<std::uint32_t> registered;

    // Either presence flag starts native registration; a missing process procedure is only traced,
    // and registration goes on with null.
    if (hasProperty(properties, aax_property::nativeProcessPresent) ||
        hasProperty(properties, aax_property::nativeProcessPresentAlternative))
    {
        const void* process = pointerProperty(properties, aax_property::AAX_eProperty_NativeProcessProc);
        if (process == nullptr)
            AAX_TraceToHost(aaxTracePriorityFailure, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value "
                                                     "found for AAX_eProperty_NativeProcessProc");
        const void* initialisation = pointerProperty(properties, aax_property::nativeInitialisationProc);
        const void* background = pointerProperty(properties, aax_property::nativeBackgroundProc);

        // The host takes the buffer length from its own settings, so a copy without it is registered.
        AAX_IPropertyMap* registeredMap = &properties;
        if (hasProperty(properties, aax_property::nativeAudioBufferLength))
        {
            // The copy is owned by mPropertyMaps and lives until this descriptor is destroyed.
            // registeredMap stays the original map when the copy cannot be made, has no host
            // object, or lacks the length entry.
            AAX_IPropertyMap* copy = DuplicatePropertyMap(&properties);
            if (copy != nullptr && copy->HostObject() != nullptr)
            {
                if (!hasProperty(*copy, aax_property::nativeAudioBufferLength))
                    AAX_ReportAssertToHost(descriptorSource, 89, "0 != gotPropertySuccess", 1);
                else
                {
                    // A failed removal is reported, but the copy is still the one registered.
                    if (copy->RemoveProperty(aax_property::nativeAudioBufferLength) != AAX_SUCCESS)
                        AAX_ReportAssertToHost(descriptorSource, 93,
                                               "AAX_SUCCESS == removeNativeAudioBufferLengthResult", 1);
                    registeredMap = copy;
                }
            }
        }

        std::uint32_t id = 0;
        // The const_cast only drops the const that pointerProperty adds; a failure returns at
        // once, with no ids written out.
        const AAX_Result result =
            AddNativeProcessProc(const_cast<void*>(process), registeredMap, const_cast<void*>(initialisation),
                                 const_cast<void*>(background), &id);
        if (result != AAX_SUCCESS)
            return result;
        registered.push_back(id);
    }

    // TI registration always passes the original map, buffer length included.
    if (hasProperty(properties, aax_property::tiProcessPresent))
    {
        const auto* library =
            static_cast<const char*>(pointerProperty(properties, aax_property::AAX_eProperty_TIDLLFileName));
        const auto* process =
            static_cast<const char*>(pointerProperty(properties, aax_property::AAX_eProperty_TIProcessProc));
        if (library == nullptr)
            AAX_TraceToHost(
                aaxTracePriorityFailure,
                "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");
        if (process == nullptr)
            AAX_TraceToHost(
                aaxTracePriorityFailure,
                "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");
        const auto* initialisation =
            static_cast<const char*>(pointerProperty(properties, aax_property::tiInitialisationName));
        const auto* background = static_cast<const char*>(pointerProperty(properties, aax_property::tiBackgroundName));

        std::uint32_t id = 0;
        // A failing TI registration returns its error after any native procedure has already been
        // registered with the host.
        const AAX_Result result = AddTIProcessProc(library, process, &properties, initialisation, background, &id);
        if (result != AAX_SUCCESS)
            return result;
        registered.push_back(id);
    }

    // With no output array the ids are dropped and the call still succeeds.
    if (outProcedureIds == nullptr)
        return AAX_SUCCESS;
    // The array needs one slot more than the ids for the closing 0. With two ids registered,
    // capacity must be at least 3; a capacity of 2 answers AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW and
    // nothing is written.
    if (capacity <= static_cast<std::int32_t>(registered.size()))
        return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
    for (std::size_t i = 0; i < registered.size(); ++i)
        outProcedureIds[i] = registered[i];
    // The zero ends the list, so a caller can walk it without knowing the count.
    outProcedureIds[registered.size()] = 0;
    return AAX_SUCCESS;
}
