// The effect as the AAX host registers it: one effect with one stereo algorithm component whose
// fields are MelvoraAaxContext's, its native process procedure, and the creators of its
// effect-parameters and GUI objects.

#include "hosts/aax/melvora/MelvoraAaxAlgorithm.h"
#include "hosts/aax/melvora/MelvoraAaxDescription.h"
#include "hosts/aax/melvora/MelvoraAaxEffectGUI.h"
#include "hosts/aax/melvora/MelvoraAaxEffectParameters.h"
#include "hosts/aax/module/DescribeEffects.h"

namespace
{
using Field = MelvoraAaxContext::Field;

// Declares the context's fields in member order, so each field index matches MelvoraAaxContext's
// layout. The property map then names the native procedure and the stereo layouts, and registering
// it with no further procedures completes the component.
AAX_Result describeComponent(AAX_IComponentDescriptor& component)
{
    using namespace melvora_aax_description;
    component.Slot2(Field::audioInputs);
    component.Slot3(Field::audioOutputs);
    component.Slot4(Field::bufferLength);
    // Both data fields receive posted packets: the bypass as a float, the instance as the
    // effect-parameters object's address. Their sizes must match the context members that read
    // them.
    component.Slot9(Field::masterBypass, sizeof(float), 0);
    component.Slot9(Field::instance, sizeof(MelvoraAaxEffectParameters*), 0);

    auto* properties = component.NewPropertyMap();
    if (properties == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    properties->AddProperty(aax_property::nativeProcessPresent, 1);
    properties->AddProperty(aax_property::inputLayout, stereoLayout);
    properties->AddProperty(aax_property::outputLayout, stereoLayout);
    properties->AddPointerProperty(aax_property::AAX_eProperty_NativeProcessProc,
                                   reinterpret_cast<const void*>(&MelvoraAaxProcess));
    return component.AddProcessProcs(properties, nullptr, 0);
}
} // namespace

AAX_Result DescribeEffects(AAX_ICollection* collection)
{
    using namespace melvora_aax_description;
    if (collection == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    auto* effect = collection->NewDescriptor();
    // A null effect descriptor skips the component request, so either failure returns the same
    // error.
    auto* component = effect != nullptr ? effect->NewComponentDescriptor() : nullptr;
    if (component == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    if (const auto result = describeComponent(*component); result != AAX_SUCCESS)
        return result;
    effect->AddName(effectName);
    effect->AddCategory(pitchShiftCategory);
    // The list is built before any result is checked, so all three additions run; the first
    // failure found is returned.
    for (const auto result : {effect->AddComponent(component),
                              effect->AddCreator(&MelvoraAaxEffectParameters::Create, aaxCreatorEffectParameters),
                              effect->AddCreator(&MelvoraAaxEffectGUI::Create, aaxCreatorEffectGUI)})
        if (result != AAX_SUCCESS)
            return result;

    // The effect joins the collection only once its descriptor is complete.
    collection->AddEffect(effectId, effect);
    collection->SetManufacturerName(manufacturer);
    collection->AddPackageName(effectName);
    collection->SetPackageVersion(packageVersion);
    return AAX_SUCCESS;
}
