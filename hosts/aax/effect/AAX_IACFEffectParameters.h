/*
 * Declares the table the host calls to query and change the effect's parameters, save and restore
 * its state chunks and read its curves. Each entry's place is its slot number, so moving,
 * inserting or removing a declaration shifts every later slot the host calls, and each argument
 * list must stay as declared. The V2, V3, V4 and final interfaces derive in a chain and add
 * nothing, so one object's table serves all four identifiers.
 */
#pragma once

// The effect-parameters interface that the host calls: one table of 51 slots (0 to 2 the unknown's),
// answered under four identifiers, one per version. Slot numbers are by declaration order (Itanium
// C++ ABI, no destructor in the table). The operations that carry no name here are ones that
// nothing in this system gives a meaning to; they keep their arity and their fixed answers.

#include "hosts/aax/acf/IACFUnknown.h"

#include <cstdint>

// Declared only, since the table passes these by pointer or reference alone.
class AAX_IParameter;
class AAX_IString;
struct AAX_ChunkRecord;

namespace aax_effect_id
{
// Four distinct identifiers for one table: the host may query any of them.
inline constexpr AcfUid effectParameters = acfUid("964E333D-334C-533F-C2C7-3834C3C23E3E");
inline constexpr AcfUid effectParametersV2 = acfUid("F1F47D06-308F-4CC5-9C7C-50A83F8AB813");
inline constexpr AcfUid effectParametersV3 = acfUid("D2540E9D-9163-42BB-A6FD-81E10EA32498");
inline constexpr AcfUid effectParametersV4 = acfUid("2E485536-31A3-4697-9C16-E59BF6B28A41");
} // namespace aax_effect_id

// Slot 3 follows the unknown's 0 to 2 directly because the destructor below is not virtual.
struct AAX_IACFEffectParameters : IACFUnknown
{
    virtual AcfResult AttachHost(IACFUnknown* hostUnknown) = 0;                                                    // 3
    virtual AcfResult DetachHost() = 0;                                                                            // 4
    // The payload comes as an untyped pointer with its byte count, which bounds what may be read
    // from data.
    virtual AcfResult ReceiveNotification(std::uint32_t type, const void* data, std::uint32_t size) = 0;           // 5
    virtual AcfResult CountParameters(std::int32_t* count) const = 0;                                              // 6
    virtual AcfResult MasterBypassId(AAX_IString* identifier) const = 0;                                           // 7
    virtual AcfResult ParameterIsAutomatable(const char* identifier, bool* automatable) const = 0;                 // 8
    virtual AcfResult ParameterStepCount(const char* identifier, std::int32_t* steps) const = 0;                   // 9
    virtual AcfResult ParameterName(const char* identifier, AAX_IString* name) const = 0;                          // 10
    virtual AcfResult ShortParameterName(const char* identifier, AAX_IString* name, std::int32_t limit) const = 0; // 11
    virtual AcfResult DefaultNormalizedValue(const char* identifier, double* value) const = 0;                     // 12
    virtual AcfResult SetDefaultNormalizedValue(const char* identifier, double value) = 0;                         // 13
    virtual AcfResult ParameterType(const char* identifier, std::int32_t* type) const = 0;                         // 14
    virtual AcfResult ParameterOrientation(const char* identifier, std::int32_t* orientation) const = 0;           // 15
    // The only entry that hands out a parameter object itself, through the out-pointer, rather
    // than one of its fields.
    virtual AcfResult ParameterById(const char* identifier, AAX_IParameter** parameter) = 0;                       // 16
    virtual AcfResult ParameterIndex(const char* identifier, std::int32_t* index) const = 0;                       // 17
    virtual AcfResult IdentifierAtIndex(std::int32_t index, AAX_IString* identifier) const = 0;                    // 18
    virtual AcfResult UnnamedQuery19(AcfWord, AcfWord, std::int32_t* out) const = 0;                               // 19
    // Unlike the neighbouring entries, the text comes last and by reference, and the result goes
    // to the double out-pointer.
    virtual AcfResult ParameterValueFromText(const char* identifier, double* value,
                                             const AAX_IString& text) const = 0; // 20
    virtual AcfResult TextFromNormalizedValue(const char* identifier, double value, AAX_IString* text,
                                              std::int32_t limit) const = 0;                                     // 21
    virtual AcfResult CurrentValueText(const char* identifier, AAX_IString* text, std::int32_t limit) const = 0; // 22
    virtual AcfResult CurrentNormalizedValue(const char* identifier, double* value) const = 0;                   // 23
    virtual AcfResult RequestNormalizedValue(const char* identifier, double value) = 0;                          // 24
    virtual AcfResult RequestRelativeValue(const char* identifier, double delta) = 0;                            // 25
    virtual AcfResult BeginTouch(const char* identifier) = 0;                                                    // 26
    virtual AcfResult EndTouch(const char* identifier) = 0;                                                      // 27
    virtual AcfResult UnnamedNotice28(AcfWord, AcfWord) = 0;                                                     // 28
    virtual AcfResult ApplyNormalizedValue(const char* identifier, double value, std::int32_t flag) = 0;         // 29
    virtual AcfResult ApplyNormalizedValueRelative(const char* identifier, double delta) = 0;                    // 30
    virtual AcfResult PostParameterPackets() = 0;                                                                // 31
    virtual AcfResult ClearFieldData(std::int32_t fieldIndex, void* data, std::uint32_t size) = 0;               // 32
    // The index runs over the count given by ChunkCount; the identifiers it yields are the keys
    // that ChunkSize, WriteChunk and ReadChunk take.
    virtual AcfResult ChunkCount(std::int32_t* count) const = 0;                                                 // 33
    virtual AcfResult ChunkIdAtIndex(std::int32_t index, std::uint32_t* chunkId) const = 0;                      // 34
    // The size given here is the one the record's header calls announced: the host allots that
    // many data bytes after the 56-byte header for WriteChunk to fill.
    virtual AcfResult ChunkSize(std::uint32_t chunkId, std::uint32_t* size) = 0;                                 // 35
    // Takes the record non-const, as the effect fills it; ReadChunk and CompareChunk take it const
    // and only read.
    virtual AcfResult WriteChunk(std::uint32_t chunkId, AAX_ChunkRecord* record) = 0;                            // 36
    virtual AcfResult ReadChunk(std::uint32_t chunkId, const AAX_ChunkRecord* record) = 0;                       // 37
    // No chunk identifier is passed; the record carries its own chunkId field.
    virtual AcfResult CompareChunk(const AAX_ChunkRecord* record, bool* equal) = 0;                              // 38
    virtual AcfResult ChangeCount(std::int32_t* count) const = 0;                                                // 39
    virtual AcfResult UnnamedNotice40() = 0;                                                                     // 40
    // in and out each hold count floats; curveType picks the curve whose identifier pair and
    // ranges slots 48 and 49 report.
    virtual AcfResult CurveValues(std::uint32_t curveType, const float* in, std::uint32_t count,
                                  float* out) const = 0;                                                           // 41
    virtual AcfResult UnnamedQuery42(AcfWord, AcfWord, AcfWord, std::uint32_t* out) const = 0;                     // 42
    virtual AcfResult UnnamedNotice43(AcfWord, AcfWord, AcfWord) = 0;                                              // 43
    virtual AcfResult UnnamedNotice44() = 0;                                                                       // 44
    virtual AcfResult UnnamedQuery45(AcfWord) = 0;                                                                 // 45
    virtual AcfResult UnnamedNotice46(AcfWord, AcfWord) = 0;                                                       // 46
    virtual AcfResult UnnamedNotice47(AcfWord, AcfWord) = 0;                                                       // 47
    virtual AcfResult CurveIdPair(std::uint32_t curveType, std::uint32_t* first, std::uint32_t* second) const = 0; // 48
    virtual AcfResult CurveRange(std::uint32_t curveType, float* minimumIn, float* maximumIn, float* minimumOut,
                                 float* maximumOut) const = 0; // 49
    // The third argument is declared unused, but stays so the slot keeps its arity.
    virtual AcfResult FillPageTable(std::uint32_t first, std::uint32_t second, AcfWord unused,
                                    IACFUnknown* pageTable) = 0; // 50

protected:
    // Protected and not virtual, so no caller can delete through the interface and no destructor
    // entry enters the table.
    ~AAX_IACFEffectParameters() = default;
};

// The later versions add no slot that this system uses: the same table answers all four identifiers.
struct AAX_IACFEffectParameters_V2 : AAX_IACFEffectParameters
{
protected:
    ~AAX_IACFEffectParameters_V2() = default;
};
struct AAX_IACFEffectParameters_V3 : AAX_IACFEffectParameters_V2
{
protected:
    ~AAX_IACFEffectParameters_V3() = default;
};
struct AAX_IACFEffectParameters_V4 : AAX_IACFEffectParameters_V3
{
protected:
    ~AAX_IACFEffectParameters_V4() = default;
};
// Also adds nothing, so implementing this one type fills the first version's table exactly.
struct AAX_IEffectParameters : AAX_IACFEffectParameters_V4
{
protected:
    ~AAX_IEffectParameters() = default;
};
