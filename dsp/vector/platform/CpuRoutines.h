#pragma once

#include <cstdint>

// Processor routines beside the probes that nothing in the system calls: single feature bits,
// topology, the processor record, the time-stamp counter, the floating-point control and status
// words, double classification and denormals-are-zero support. Identification goes through
// cpuidQuery and the SIMD control mask through cpuSimdControlMask, so a presented processor
// answers. Nothing allocates; any thread may call them.
// The control-word routines change the calling thread's floating-point mode: every setter has a
// reader (and the masked setters return the old value) so that a caller can put the mode back.

// Leaf 1 feature bits, 1 when set.
int cpuHasTsc();   // EDX 4
int cpuHasMmx();   // EDX 23
int cpuHasSse();   // EDX 25
int cpuHasSse2();  // EDX 26
int cpuHasSse3();  // ECX 0
int cpuHasSsse3(); // ECX 9
int cpuHasSse41(); // ECX 19
int cpuHasSse42(); // ECX 20
int cpuHasMovbe(); // ECX 22

int cpuHasHyperThreading(); // leaf 1 EDX 28 and more than one logical processor (EBX 16..23)
int cpuHasLongMode();       // leaf 0x80000001 EDX 29; 0 when that leaf does not exist
int cpuCoresPerPackage();   // leaf 4 EAX 26..31 plus 1; 1 when leaf 4 does not exist

struct CpuProcessorRecord
{
    int stepping = 0, model = 0, family = 0, type = 0, extendedModel = 0, extendedFamily = 0;
    std::uint32_t featureEdx = 0; // leaf 1 EDX
    int hasTsc = 0, hasMmx = 0, hasSse = 0, hasSse2 = 0, hasSse3 = 0, hasSsse3 = 0;
    int hasSse41 = 0, hasSse42 = 0, hasMovbe = 0;
    int hasHyperThreading = 0, hasLongMode = 0, coresPerPackage = 0;
    std::uint32_t leaf2Eax = 0, leaf2Edx = 0;
};
void cpuReadProcessorRecord(CpuProcessorRecord& record);

std::uint64_t cpuReadTimeStampCounter();

// SIMD control register (MXCSR). Bits the processor does not implement are never loaded, since
// loading them would fault.
inline constexpr std::uint32_t simdDefaultControl = 0x1F80; // all exceptions masked, round to nearest
inline constexpr std::uint32_t simdRoundingMask = 0x6000;
inline constexpr std::uint32_t simdRoundNearest = 0x0000;
inline constexpr std::uint32_t simdRoundDown = 0x2000;
inline constexpr std::uint32_t simdRoundUp = 0x4000;
inline constexpr std::uint32_t simdRoundTowardZero = 0x6000;
inline constexpr std::uint32_t simdDenormalsAreZero = 0x0040;

// The bits a load keeps: the processor's saved mask (cpuSimdControlMask), or 0xFFBF where it
// reports none.
std::uint32_t simdImplementedControlBits();
std::uint32_t simdResetControl(); // loads simdDefaultControl, returns the old value
std::uint32_t simdReadControl();
void simdLoadControl(std::uint32_t value);
std::uint32_t simdSetControl(std::uint32_t value, std::uint32_t mask); // returns the old value
void simdSetRounding(std::uint32_t rounding);                          // one of simdRound*; loads only when it differs

// x87 control and status words in the processor's own layout.
std::uint16_t x87ReadControl();
std::uint16_t x87SetControl(std::uint16_t value, std::uint16_t mask); // returns the old word
std::uint16_t x87ReadStatus();
std::uint16_t x87ReadAndClearStatus(); // clears the exception flags, returns the word before
void x87LoadControl(std::uint16_t word);
void x87SetControlIfChanged(std::uint16_t value, std::uint16_t mask); // loads only when it differs

// The C runtime's floating-point flag layout: exception masks of the control word and exception
// flags of the status word share the exception bits.
namespace fpRuntimeFlag
{
inline constexpr std::uint32_t invalid = 0x10;
inline constexpr std::uint32_t denormal = 0x80000;
inline constexpr std::uint32_t zeroDivide = 0x8;
inline constexpr std::uint32_t overflow = 0x4;
inline constexpr std::uint32_t underflow = 0x2;
inline constexpr std::uint32_t inexact = 0x1;
inline constexpr std::uint32_t exceptionMask = 0x8001F;
inline constexpr std::uint32_t roundNear = 0;
inline constexpr std::uint32_t roundDown = 0x100;
inline constexpr std::uint32_t roundUp = 0x200;
inline constexpr std::uint32_t roundChop = 0x300;
inline constexpr std::uint32_t roundingMask = 0x300;
inline constexpr std::uint32_t precision24 = 0x20000;
inline constexpr std::uint32_t precision53 = 0x10000;
inline constexpr std::uint32_t precision64 = 0;
inline constexpr std::uint32_t precisionMask = 0x30000;
inline constexpr std::uint32_t infinityAffine = 0x40000;
inline constexpr std::uint32_t infinityProjective = 0;
inline constexpr std::uint32_t infinityMask = 0x40000;
} // namespace fpRuntimeFlag

// The x87 words converted to and from that layout.
std::uint32_t x87ReadControlFlags();
std::uint32_t x87SetControlFlags(std::uint32_t value, std::uint32_t mask); // returns the new flags
std::uint32_t x87ReadStatusFlags();
std::uint32_t x87ReadAndClearStatusFlags(); // returns the flags before clearing

int fpIsNan(double value);
int fpIsFinite(double value); // neither infinite nor NaN

// 1 when the processor can switch denormals-are-zero on: bit 6 of the MXCSR mask that FXSAVE
// stores (processors older than that field store 0 there, and have no such mode).
int cpuHasDenormalsAreZero();
