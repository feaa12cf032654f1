// The test module's description, in one of several behaviours (TestGainEffect.h, modeVariable):
//   unset      describes the gain effect and succeeds
//   fail:<n>   answers the code n without describing anything
//   throw-std  throws a standard exception
//   throw-int  throws a plain integer
//   new-only   makes descriptors and maps through every creating wrapper, adds nothing, succeeds

#include "hosts/aax/module/DescribeEffects.h"
#include "tests/hosts/aax/module/test-module/TestGainEffect.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

// Registers the test module's gain effect with a host collection, or, depending on an environment
// variable read on each call, fails, throws, or only exercises the creating wrappers.
// DescribeEffects picks the behaviour. describeGain builds one component with audio in and out, a
// buffer length, a one-float gain port and a private block. It then attaches ProcessTestGain and
// InitialiseTestGain as pointer properties and CreateTestGainEffect as the effect's creator, which
// is what these three declarations tie to TestGainEffect.cpp.
IACFUnknown* CreateTestGainEffect();
void ProcessTestGain(void* const first[], const void* end);
AcfResult InitialiseTestGain(const void* context, std::int32_t action);

namespace
{
constexpr std::int32_t stereoLayout = 2 << 16;

AAX_Result describeGain(AAX_ICollection& collection)
{
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    // A collection that cannot make a descriptor ends the description with AAX_ERROR_NULL_OBJECT
    // before anything is added.
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    component->AddAudioIn(test_gain::audioInField);
    component->AddAudioOut(test_gain::audioOutField);
    component->AddAudioBufferLength(test_gain::lengthField);
    // The port is sized for one float, matching the sizeof gain bytes ProcessTestGain copies out
    // of it.
    component->AddDataInPort(test_gain::gainPortField, sizeof(float), 0);
    // Reserves test_gain::privateSize bytes at privateField, where InitialiseTestGain writes
    // instanceMark for each added instance.
    component->Slot8(test_gain::privateField, test_gain::privateSize, 0);

    AAX_IPropertyMap* procedures = component->NewPropertyMap();
    procedures->AddProperty(aax_property::nativeProcessPresent, 1);
    procedures->AddPointerProperty(aax_property::AAX_eProperty_NativeProcessProc,
                                   reinterpret_cast<const void*>(&ProcessTestGain));
    procedures->AddPointerProperty(aax_property::nativeInitialisationProc,
                                   reinterpret_cast<const void*>(&InitialiseTestGain));
    procedures->AddProperty(aax_property::inputLayout, stereoLayout);
    procedures->AddProperty(aax_property::outputLayout, stereoLayout);
    std::uint32_t procedureIds[2] = {};
    // A failing AddProcessProcs returns its own code unchanged, and the component is never added
    // to the effect.
    if (const AAX_Result result = component->AddProcessProcs(procedures, procedureIds, 2); result != AAX_SUCCESS)
        return result;
    effect->AddComponent(component);

    effect->AddName(test_gain::name);
    effect->AddCategory(test_gain::category);
    // Keyed by aaxCreatorEffectParameters, the same key the module tests use to fetch the creator
    // back from the descriptor.
    effect->AddCreator(&CreateTestGainEffect, aaxCreatorEffectParameters);
    collection.AddEffect(test_gain::effectId, effect);
    collection.SetManufacturerName(test_gain::manufacturer);
    collection.AddPackageName(test_gain::package);
    collection.SetPackageVersion(test_gain::version);
    return AAX_SUCCESS;
}

AAX_Result makeWrappersOnly(AAX_ICollection& collection)
{
    // Every result is discarded: this mode only exercises each creating call, including a
    // duplicated map, and leaves the collection empty.
    collection.NewPropertyMap();
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    effect->NewPropertyMap();
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    component->DuplicatePropertyMap(component->NewPropertyMap());
    return AAX_SUCCESS;
}
} // namespace

AAX_Result DescribeEffects(AAX_ICollection* collection)
{
    // Read on every call, so a test can change the mode between registrations.
    const char* variable = std::getenv(test_gain::modeVariable);
    const std::string mode = variable == nullptr ? "" : variable;
    // For example "fail:-20004" returns -20004. std::stoi throws on a non-numeric suffix such as
    // "fail:x".
    if (mode.starts_with("fail:"))
        return std::stoi(mode.substr(5));
    if (mode == "throw-std")
        throw std::runtime_error("description failed");
    if (mode == "throw-int")
        throw 7;
    if (mode == "new-only")
        return makeWrappersOnly(*collection);
    // An unset variable, an empty one, or any unrecognised value all fall through to the normal
    // description.
    return describeGain(*collection);
}
