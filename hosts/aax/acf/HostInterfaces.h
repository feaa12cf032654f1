#pragma once

// The host's side of the boundary: the tables of the host objects that the module calls, in slot
// order (slots 0 to 2 are the unknown's). A later version of an interface derives from the earlier
// one and continues its slots. The module never implements these; a host (the test host) does.
//
// Operations that the module only passes through without knowing their meaning take plain words
// (AcfWord, wide enough for an address); the host decides what they mean. Every operation answers
// a 32-bit code, 0 success, unless its type says otherwise. Identifiers: HostIdentifiers.h.
//
// Slot numbers are by declaration order; with the Itanium C++ ABI that g++ uses on Linux, an
// interface without a destructor has exactly one table entry per declared operation.

#include "hosts/aax/acf/IACFUnknown.h"

#include <cstdint>

// A property's value as the host stores it: a signed 32-bit value or an address, both widened.
using AcfPropertyValue = std::intptr_t;
// Creates one effect object (an effect-parameters or GUI object) and answers its unknown without a
// reference, or null.
using AcfCreatorFunction = IACFUnknown* (*)();
// A procedure recorded in a description (process, initialisation, background); only the host calls it.
using AcfProcedure = void*;

// Component factory. Slot 3 creates an object of a host class and answers the asked interface.
struct IHostComponentFactory : IACFUnknown
{
    virtual AcfResult CreateInstance(const AcfUid& classId, IACFUnknown* outer, const AcfUid& iid, void** out) = 0; // 3
};

// Host services: trace, then a further version, then assertions, each continuing the last.
struct IHostTrace : IACFUnknown
{
    virtual AcfResult Slot3(AcfWord) = 0;                                 // 3
    virtual AcfResult Trace(std::int32_t priority, const char* text) = 0; // 4
};
struct IHostFurtherServices : IHostTrace
{
    virtual AcfResult Slot5(AcfWord, AcfWord, AcfWord) = 0; // 5
};
struct IHostAssertion : IHostFurtherServices
{
    virtual AcfResult Assert(const char* file, std::int32_t line, const char* message, std::int32_t flags) = 0; // 6
};

// The plug-in definition the host hands back to itself after registration; no slot of its own is called.
struct IHostPluginDefinition : IACFUnknown
{
};

struct IHostCollection : IACFUnknown
{
    virtual AcfResult Slot3(AcfWord) = 0;                                                 // 3
    virtual AcfResult Slot4(AcfWord) = 0;                                                 // 4
    virtual AcfResult Slot5(AcfWord) = 0;                                                 // 5
    virtual AcfResult Slot6(AcfWord) = 0;                                                 // 6
    virtual AcfResult AddEffect(const char* effectId, IACFUnknown* effectDescriptor) = 0; // 7
    virtual AcfResult SetManufacturerName(const char* name) = 0;                          // 8
    virtual AcfResult AddPackageName(const char* name) = 0;                               // 9
    virtual AcfResult SetPackageVersion(std::uint32_t version) = 0;                       // 10
    virtual AcfResult SetProperties(IACFUnknown* propertyMap) = 0;                        // 11
};

struct IHostEffectDescriptor1 : IACFUnknown
{
    virtual AcfResult AddComponent(IACFUnknown* componentDescriptor) = 0;                                         // 3
    virtual AcfResult AddName(const char* name) = 0;                                                              // 4
    virtual AcfResult AddCategory(std::uint32_t categoryBits) = 0;                                                // 5
    virtual AcfResult Slot6(AcfWord, AcfWord) = 0;                                                                // 6
    virtual AcfResult AddCreator(AcfCreatorFunction creator, std::int32_t kind) = 0;                              // 7
    virtual AcfResult SetProperties(IACFUnknown* propertyMap) = 0;                                                // 8
    virtual AcfResult Slot9(AcfWord, AcfWord) = 0;                                                                // 9
    virtual AcfResult AddMeterDescription(std::uint32_t meterId, const char* name, IACFUnknown* propertyMap) = 0; // 10
};
struct IHostEffectDescriptor2 : IHostEffectDescriptor1
{
    virtual AcfResult Slot11(AcfWord, AcfWord, AcfWord, AcfWord) = 0; // 11
};

// The fields that an algorithm component declares (HostProcessing.h says what each field holds
// when the host calls the component's process procedure); field indices are the component's own.
struct IHostComponentDescriptor1 : IACFUnknown
{
    virtual AcfResult Slot3() = 0;                                                             // 3
    virtual AcfResult Slot4(AcfWord, AcfWord) = 0;                                             // 4
    virtual AcfResult AddAudioIn(AcfWord field) = 0;                                           // 5
    virtual AcfResult AddAudioOut(AcfWord field) = 0;                                          // 6
    virtual AcfResult AddAudioBufferLength(AcfWord field) = 0;                                 // 7
    virtual AcfResult Slot8(AcfWord) = 0;                                                      // 8
    virtual AcfResult Slot9(AcfWord) = 0;                                                      // 9
    virtual AcfResult AddSampleRate(AcfWord field) = 0;                                        // 10
    virtual AcfResult AddPrivateData(AcfWord field, AcfWord sizeInBytes, AcfWord options) = 0; // 11
    virtual AcfResult AddDataInPort(AcfWord field, AcfWord packetSize, AcfWord options) = 0;   // 12
    virtual AcfResult AddMidiNode(AcfWord field, AcfWord nodeType, AcfWord channelMask) = 0;   // 13
    virtual AcfResult Slot14(AcfWord, AcfWord) = 0;                                            // 14
    virtual AcfResult Slot15(AcfWord, AcfWord, AcfWord, AcfWord) = 0;                          // 15
    virtual AcfResult AddNativeProcessProc(AcfProcedure process, IACFUnknown* propertyMap, AcfProcedure initialisation,
                                           AcfProcedure background, std::uint32_t* outProcedureId) = 0; // 16
    virtual AcfResult AddTIProcessProc(const char* libraryFile, const char* processName, IACFUnknown* propertyMap,
                                       const char* initialisationName, const char* backgroundName,
                                       std::uint32_t* outProcedureId) = 0;                // 17
    virtual AcfResult AddMeters(AcfWord field, AcfWord meterIds, AcfWord meterCount) = 0; // 18
};
struct IHostComponentDescriptor2 : IHostComponentDescriptor1
{
    virtual AcfResult Slot19(AcfWord, AcfWord) = 0; // 19
};
struct IHostComponentDescriptor3 : IHostComponentDescriptor2
{
    virtual AcfResult AddProcessProcs(IACFUnknown* propertyMap, std::uint32_t* outProcedureIds,
                                      std::int32_t capacity) = 0; // 20
};

struct IHostPropertyMap1 : IACFUnknown
{
    // Answers non-zero when the map holds the property, and writes its value.
    virtual AcfResult GetProperty(std::int32_t propertyId, AcfPropertyValue* outValue) = 0; // 3
    virtual AcfResult AddProperty(std::int32_t propertyId, AcfPropertyValue value) = 0;     // 4
    virtual AcfResult RemoveProperty(std::int32_t propertyId) = 0;                          // 5
};
struct IHostPropertyMap2 : IHostPropertyMap1
{
    virtual AcfResult Slot6(AcfWord, AcfWord, AcfWord) = 0; // 6
    virtual AcfResult Slot7(AcfWord, AcfWord, AcfWord) = 0; // 7, answers a truth value
};
struct IHostPropertyMap3 : IHostPropertyMap2
{
};

struct IHostDescriptionHost : IACFUnknown
{
    // Answers a host feature object (referenced) for a 16-byte feature identifier.
    virtual AcfResult AcquireFeatureProperties(const AcfUid& featureId, IACFUnknown** outFeature) = 0; // 3
};
struct IHostDefinition : IACFUnknown
{
};

struct IHostFeatureInfo : IACFUnknown
{
    virtual AcfResult SupportLevel(std::int32_t* outLevel) = 0;            // 3
    virtual AcfResult AcquireProperties(IACFUnknown** outPropertyMap) = 0; // 4
};

struct IHostController1 : IACFUnknown
{
    virtual AcfResult Slot3(AcfWord) = 0;                                                             // 3
    virtual AcfResult QuerySampleRate(float* outRate) = 0;                                            // 4
    virtual AcfResult QueryInputLayout(std::int32_t* outLayout) = 0;                                  // 5
    virtual AcfResult QueryOutputLayout(std::int32_t* outLayout) = 0;                                 // 6
    virtual AcfResult Slot7(AcfWord) = 0;                                                             // 7
    virtual AcfResult Slot8(AcfWord, AcfWord) = 0;                                                    // 8
    virtual AcfResult Slot9(AcfWord) = 0;                                                             // 9
    virtual AcfResult ReportLatency(std::int32_t samples) = 0;                                        // 10
    virtual AcfResult Slot11(AcfWord, AcfWord, AcfWord) = 0;                                          // 11
    virtual AcfResult PostPacket(std::uint32_t fieldIndex, const void* data, std::uint32_t size) = 0; // 12
    virtual AcfResult Slot13(AcfWord, AcfWord) = 0;                                                   // 13
    virtual AcfResult Slot14(AcfWord, AcfWord) = 0;                                                   // 14
    virtual AcfResult Slot15(AcfWord) = 0;                                                            // 15
    virtual AcfResult Slot16(AcfWord, AcfWord) = 0;                                                   // 16
    virtual AcfResult Slot17(AcfWord) = 0;                                                            // 17
    virtual AcfResult Slot18(AcfWord) = 0;                                                            // 18
    virtual AcfResult Slot19(AcfWord, AcfWord) = 0;                                                   // 19
};
struct IHostController2 : IHostController1
{
    virtual AcfResult Slot20(AcfWord, AcfWord, AcfWord) = 0; // 20
    virtual AcfResult Slot21(AcfWord) = 0;                   // 21
    virtual AcfResult Slot22(std::uint64_t* outResult) = 0;  // 22
    virtual AcfResult Slot23(AcfWord) = 0;                   // 23
};
struct IHostController3 : IHostController2
{
    virtual AcfResult Slot24(AcfWord) = 0;                    // 24
    virtual AcfResult QueryControllerFlag(bool* outFlag) = 0; // 25
};

// Page-table services: each creating slot takes the caller's values and, last, an empty host page
// table (IHostPageTable2) to fill.
struct IHostPageTableService1 : IACFUnknown
{
    virtual AcfResult Slot3(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, IACFUnknown* pageTable) = 0; // 3
    virtual AcfResult Slot4(AcfWord, AcfWord, AcfWord, AcfWord, IACFUnknown* pageTable) = 0;          // 4
};
struct IHostPageTableService2 : IHostPageTableService1
{
    virtual AcfResult Slot5(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord,
                            IACFUnknown* pageTable) = 0;                                              // 5
    virtual AcfResult Slot6(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, IACFUnknown* pageTable) = 0; // 6
};

struct IHostAutomation : IACFUnknown
{
    virtual AcfResult RegisterParameter(const char* parameterId) = 0;                     // 3
    virtual AcfResult UnregisterParameter(const char* parameterId) = 0;                   // 4
    virtual AcfResult RequestValueChange(const char* parameterId, double normalised) = 0; // 5
    virtual AcfResult ReportCurrentValue(const char* parameterId, double normalised) = 0; // 6
    virtual AcfResult BeginTouch(const char* parameterId) = 0;                            // 7
    virtual AcfResult EndTouch(const char* parameterId) = 0;                              // 8
    virtual AcfResult Slot9(AcfWord, AcfWord) = 0;                                        // 9
};

struct IHostTransport1 : IACFUnknown
{
    virtual AcfResult QueryTempo(double* outTempo) = 0;                                                      // 3
    virtual AcfResult QueryMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) = 0;              // 4
    virtual AcfResult QueryIsPlaying(bool* outPlaying) = 0;                                                  // 5
    virtual AcfResult QueryTickPosition(std::int64_t* outTicks) = 0;                                         // 6
    virtual AcfResult QueryLoop(bool* outLooping, std::int64_t* outStartTick, std::int64_t* outEndTick) = 0; // 7
    virtual AcfResult QuerySamplePosition(std::int64_t* outSample) = 0;                                      // 8
    virtual AcfResult QueryTicksAtSample(std::int64_t* outTicks, std::int64_t samplePosition) = 0;           // 9
    virtual AcfResult Slot10(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) = 0;                               // 10
    virtual AcfResult Slot11(AcfWord) = 0;                                                                   // 11
    virtual AcfResult Slot12(AcfWord) = 0;                                                                   // 12
};
struct IHostTransport2 : IHostTransport1
{
    virtual AcfResult QueryStoppedSamplePosition(std::int64_t* outSample) = 0;                // 13
    virtual AcfResult QueryTimeCode(std::int32_t* outFrameRate, std::int64_t* outOffset) = 0; // 14
    virtual AcfResult Slot15(AcfWord, AcfWord) = 0;                                           // 15
    virtual AcfResult Slot16(AcfWord) = 0;                                                    // 16
};

struct IHostPageTable1 : IACFUnknown
{
    virtual AcfResult Slot3() = 0;                           // 3
    virtual AcfResult Slot4(AcfWord) = 0;                    // 4
    virtual AcfResult Slot5(AcfWord) = 0;                    // 5
    virtual AcfResult Slot6(AcfWord) = 0;                    // 6
    virtual AcfResult Slot7(AcfWord) = 0;                    // 7
    virtual AcfResult Slot8(AcfWord, AcfWord) = 0;           // 8
    virtual AcfResult Slot9(AcfWord, AcfWord) = 0;           // 9
    virtual AcfResult Slot10(AcfWord, AcfWord, AcfWord) = 0; // 10
    virtual AcfResult Slot11(AcfWord, AcfWord, AcfWord) = 0; // 11
};
struct IHostPageTable2 : IHostPageTable1
{
    virtual AcfResult Slot12(AcfWord) = 0;                            // 12
    virtual AcfResult Slot13(AcfWord, AcfWord) = 0;                   // 13
    virtual AcfResult Slot14(AcfWord, AcfWord) = 0;                   // 14
    virtual AcfResult Slot15(AcfWord, AcfWord, AcfWord, AcfWord) = 0; // 15
    virtual AcfResult Slot16(AcfWord, AcfWord, AcfWord) = 0;          // 16
    virtual AcfResult Slot17() = 0;                                   // 17
    virtual AcfResult Slot18(AcfWord) = 0;                            // 18
    virtual AcfResult Slot19(AcfWord, AcfWord, AcfWord) = 0;          // 19
};

struct IHostView1 : IACFUnknown
{
    virtual std::int32_t Kind() = 0;                                                            // 3
    virtual void* NativeHandle() = 0;                                                           // 4
    virtual AcfResult QueryModifierKeys(std::uint32_t* outModifiers) = 0;                       // 5
    virtual AcfResult SetViewSize(const float* widthHeight) = 0;                                // 6
    virtual AcfResult ParameterMouseDown(const char* parameterId, std::uint32_t modifiers) = 0; // 7
    virtual AcfResult ParameterMouseDrag(const char* parameterId, std::uint32_t modifiers) = 0; // 8
    virtual AcfResult ParameterMouseUp(const char* parameterId, std::uint32_t modifiers) = 0;   // 9
};
struct IHostView2 : IHostView1
{
    virtual AcfResult Slot10(AcfWord, AcfWord, AcfWord) = 0; // 10
    virtual AcfResult Slot11(AcfWord, AcfWord, AcfWord) = 0; // 11
    virtual AcfResult Slot12(AcfWord, AcfWord, AcfWord) = 0; // 12
};
