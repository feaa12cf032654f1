#pragma once

// How this system's hosts run an algorithm component. The component's description declares
// numbered fields (IHostComponentDescriptor1) and one native process procedure with its
// initialisation procedure. For each instance the host lays out a context: an array of pointers,
// one per field index (null for an index that was not declared), each pointing at:
//   audio in          const float* const[]  one pointer per input channel (as many channels as the
//                                           upper 16 bits of the controller's input layout code)
//   audio out         float* const[]        one pointer per output channel (output layout likewise)
//   buffer length     const std::int32_t    samples in this call
//   sample rate       const float
//   private data      a zeroed block of the declared size, kept for the instance's life
//   data-in port      a block of the declared packet size holding the newest packet that the
//                     instance's controller posted for this field index (zeroed until one is)
//   MIDI node         const AcfMidiBuffer   the events of this call
//   meters            float[count]          written by the algorithm
// Packets posted through the instance's controller reach their ports before the next process call
// that follows the post, never during one.

#include "hosts/aax/acf/IACFUnknown.h"

#include <cstdint>

struct AcfMidiEvent
{
    std::uint32_t sampleOffset;
    std::uint8_t bytes[4];
    std::uint32_t length;
};

struct AcfMidiBuffer
{
    const AcfMidiEvent* events;
    std::uint32_t count;
};

// Runs instances [first, end) for one block: each element points at one instance's context.
using AcfNativeProcessProcedure = void (*)(void* const first[], const void* end);

inline constexpr std::int32_t acfInstanceAdded = 0;
inline constexpr std::int32_t acfInstanceRemoved = 1;
// Called after an instance's context is laid out (acfInstanceAdded) and before it goes (acfInstanceRemoved).
using AcfInstanceInitProcedure = AcfResult (*)(const void* context, std::int32_t action);
