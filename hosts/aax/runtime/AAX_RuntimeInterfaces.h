/*
 * Declares the abstract interfaces through which a running effect reaches its host;
 * AAX_VController and AAX_VAutomationDelegate implement two of them. Named methods carry the
 * operations this system uses, and the queries answer through out-pointers beside a result code.
 * Slot methods take opaque AcfWord arguments that the wrappers pass on unread. The controller is
 * also where page tables come from: its last four methods hand the caller a new AAX_IPageTable to
 * delete.
 */
#pragma once

// What a running effect sees of its host: the controller of the instance, the automation
// delegate, the transport, page tables and the editor's view container. The wrappers (AAX_V...)
// forward each operation to one slot of a host interface and answer a result code when the host
// lacks it. Operations without a name are not called by this system and only keep the order.

#include "hosts/aax/acf/HostInterfaces.h"
#include "hosts/aax/results/AAX_Results.h"

#include <cstdint>

// A host page table as the effect sees it. Every method returns a result code, and the object is
// deleted through the virtual destructor by whoever got it from the controller.
class AAX_IPageTable
{
public:
    virtual ~AAX_IPageTable() = default;
    virtual AAX_Result Slot1() = 0;
    virtual AAX_Result Slot2(AcfWord) = 0;
    virtual AAX_Result Slot3(AcfWord) = 0;
    virtual AAX_Result Slot4(AcfWord) = 0;
    virtual AAX_Result Slot5(AcfWord) = 0;
    virtual AAX_Result Slot6(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot7(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot8(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot9(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot10(AcfWord) = 0;
    virtual AAX_Result Slot11(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot12(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot13(AcfWord, AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot14(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot15() = 0;
    virtual AAX_Result Slot16(AcfWord) = 0;
    virtual AAX_Result Slot17(AcfWord, AcfWord, AcfWord) = 0;
};

// One instance's controller; the queries are const and answer through their out-pointer.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result Slot1(AcfWord) = 0;
    virtual AAX_Result QuerySampleRate(float* outRate) const = 0;
    virtual AAX_Result QueryInputLayout(std::int32_t* outLayout) const = 0;
    virtual AAX_Result QueryOutputLayout(std::int32_t* outLayout) const = 0;
    virtual AAX_Result Slot5(AcfWord) = 0;
    virtual AAX_Result Slot6(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot7(AcfWord) = 0;
    virtual AAX_Result ReportLatency(std::int32_t samples) = 0;
    virtual AAX_Result Slot9(AcfWord, AcfWord, AcfWord) = 0;
    // size counts the bytes at data.
    virtual AAX_Result PostPacket(std::uint32_t fieldIndex, const void* data, std::uint32_t size) = 0;
    virtual AAX_Result Slot11(AcfWord) = 0;
    virtual AAX_Result Slot12(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot13(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot14(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot15(AcfWord) = 0;
    virtual AAX_Result Slot16(AcfWord) = 0;
    virtual AAX_Result Slot17(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot18(AcfWord) = 0;
    virtual AAX_Result Slot19(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot20(AcfWord) = 0;
    // Clears the 8 bytes when the host lacks the interface.
    virtual AAX_Result Slot21(std::uint64_t* outResult) = 0;
    virtual AAX_Result Slot22(AcfWord) = 0;
    virtual AAX_Result Slot23(AcfWord) = 0;
    virtual AAX_Result QueryControllerFlag(bool* outFlag) const = 0;
    // Page tables made by the host; the caller owns the answer, null when the host cannot.
    virtual AAX_IPageTable* Slot25(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) = 0;
    // Slot26 to Slot28 hand over ownership the same way as Slot25; AAX_VController builds the
    // tables with make_unique and releases them to the caller.
    virtual AAX_IPageTable* Slot26(AcfWord, AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_IPageTable* Slot27(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_IPageTable* Slot28(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) = 0;
};

// Registration, touch and value calls all key on the same parameter identifier string.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result RegisterParameter(const char* parameterId) = 0;
    virtual AAX_Result UnregisterParameter(const char* parameterId) = 0;
    virtual AAX_Result RequestValueChange(const char* parameterId, double normalised) = 0;
    virtual AAX_Result ReportCurrentValue(const char* parameterId, double normalised) = 0;
    virtual AAX_Result BeginTouch(const char* parameterId) = 0;
    virtual AAX_Result EndTouch(const char* parameterId) = 0;
    virtual AAX_Result Slot7(AcfWord, AcfWord) = 0;
};

// Tick positions: 960000 ticks per quarter note.
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result QueryTempo(double* outTempo) const = 0;
    virtual AAX_Result QueryMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) const = 0;
    virtual AAX_Result QueryIsPlaying(bool* outPlaying) const = 0;
    // If a quarter note lasts 0.5 s, one second of playback covers 1920000 ticks.
    virtual AAX_Result QueryTickPosition(std::int64_t* outTicks) const = 0;
    // Loop bounds are tick positions, in the same 960000-per-quarter units.
    virtual AAX_Result QueryLoop(bool* outLooping, std::int64_t* outStartTick, std::int64_t* outEndTick) const = 0;
    virtual AAX_Result QuerySamplePosition(std::int64_t* outSample) const = 0;
    // The one input, samplePosition, comes after the out-pointer.
    virtual AAX_Result QueryTicksAtSample(std::int64_t* outTicks, std::int64_t samplePosition) const = 0;
    virtual AAX_Result Slot8(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot9(AcfWord) = 0;
    virtual AAX_Result Slot10(AcfWord) = 0;
    virtual AAX_Result QueryStoppedSamplePosition(std::int64_t* outSample) const = 0;
    virtual AAX_Result QueryTimeCode(std::int32_t* outFrameRate, std::int64_t* outOffset) const = 0;
    virtual AAX_Result Slot13(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot14(AcfWord) = 0;
};

class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    // The editor attaches only to a view of kind aaxViewKindNative.
    virtual std::int32_t Kind() = 0;
    virtual void* NativeHandle() = 0;
    virtual AAX_Result QueryModifierKeys(std::uint32_t* outModifiers) = 0;
    // width, height
    virtual AAX_Result SetViewSize(const float* widthHeight) = 0;
    // Mouse reports on a parameter's control carry its identifier and a modifier bit set.
    virtual AAX_Result ParameterMouseDown(const char* parameterId, std::uint32_t modifiers) = 0;
    virtual AAX_Result ParameterMouseDrag(const char* parameterId, std::uint32_t modifiers) = 0;
    virtual AAX_Result ParameterMouseUp(const char* parameterId, std::uint32_t modifiers) = 0;
    virtual AAX_Result Slot8(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot9(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot10(AcfWord, AcfWord, AcfWord) = 0;
};

// The value Kind() must answer for the editor to attach.
inline constexpr std::int32_t aaxViewKindNative = 3;
