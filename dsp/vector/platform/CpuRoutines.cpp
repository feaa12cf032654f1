/*
 * Provides single probes of identification leaf 1 and the extended leaves, plus a processor record
 * assembled from them and the time-stamp counter. It also has read-modify-write helpers for MXCSR
 * and for the x87 control and status words. The x87 helpers can also work in fpRuntimeFlag bits:
 * controlToFlags and controlFromFlags translate exception masks, rounding, precision and the
 * infinity bit through the exceptionBits table. All identification goes through cpuidQuery, so a
 * presented processor changes these answers too.
 */
#include "dsp/vector/platform/CpuRoutines.h"

#include "dsp/vector/platform/CpuIdentification.h"

#include <bit>
#include <x86intrin.h>

namespace
{
// The pointer to member picks the register: cpuHasSse2 passes edx and 26, and gets bit 26 of leaf
// 1 EDX as 0 or 1.
int leaf1Bit(std::uint32_t CpuRegisters::*reg, int bit)
{
    CpuRegisters r;
    cpuidQuery(r, 1, 0);
    return static_cast<int>((r.*reg >> bit) & 1u);
}

// x87 exception bits 0 .. 5 (invalid, denormal, zero divide, overflow, underflow, precision) are
// laid out alike in the control word (masks) and the status word (flags).
constexpr struct
{
    std::uint16_t x87;
    std::uint32_t flag;
} exceptionBits[] = {
    {0x01, fpRuntimeFlag::invalid},  {0x02, fpRuntimeFlag::denormal},  {0x04, fpRuntimeFlag::zeroDivide},
    {0x08, fpRuntimeFlag::overflow}, {0x10, fpRuntimeFlag::underflow}, {0x20, fpRuntimeFlag::inexact},
};

constexpr std::uint16_t x87ExceptionBits = 0x003F;
constexpr std::uint16_t x87PrecisionBits = 0x0300; // 00 24-bit, 10 53-bit, 11 64-bit
constexpr std::uint16_t x87RoundingBits = 0x0C00;  // 00 nearest, 01 down, 10 up, 11 toward zero
constexpr std::uint16_t x87InfinityBit = 0x1000;   // set: affine

std::uint32_t exceptionsToFlags(std::uint16_t word)
{
    std::uint32_t flags = 0;
    for (const auto& e : exceptionBits)
        if ((word & e.x87) != 0)
            flags |= e.flag;
    return flags;
}

std::uint16_t exceptionsFromFlags(std::uint32_t flags)
{
    std::uint16_t word = 0;
    for (const auto& e : exceptionBits)
        if ((flags & e.flag) != 0)
            word |= e.x87;
    return word;
}

std::uint32_t controlToFlags(std::uint16_t word)
{
    std::uint32_t flags = exceptionsToFlags(word);
    // Rounding moves from bits 10-11 to flag bits 8-9 unchanged: 0x0C00 becomes 3 << 8 = 0x300.
    flags |= static_cast<std::uint32_t>((word & x87RoundingBits) >> 10) << 8; // same order of modes
    // Precision is mapped rather than copied: 00 gives precision24, 10 gives precision53, and 11
    // gives precision64.
    switch ((word & x87PrecisionBits) >> 8)
    {
    case 0:
        flags |= fpRuntimeFlag::precision24;
        break;
    case 2:
        flags |= fpRuntimeFlag::precision53;
        break;
    default:
        flags |= fpRuntimeFlag::precision64;
        break; // 01 is reserved
    }
    if ((word & x87InfinityBit) != 0)
        flags |= fpRuntimeFlag::infinityAffine;
    return flags;
}

// Keeps the bits of word that the flag layout does not describe.
std::uint16_t controlFromFlags(std::uint32_t flags, std::uint16_t word)
{
    // Clears only the fields the flags describe, so other bits of word, such as bit 6, survive.
    word &= static_cast<std::uint16_t>(~(x87ExceptionBits | x87PrecisionBits | x87RoundingBits | x87InfinityBit));
    word |= exceptionsFromFlags(flags);
    word |= static_cast<std::uint16_t>(((flags & fpRuntimeFlag::roundingMask) >> 8) << 10);
    switch (flags & fpRuntimeFlag::precisionMask)
    {
    case fpRuntimeFlag::precision24:
        break;
    case fpRuntimeFlag::precision53:
        word |= 0x0200;
        break;
    default:
        word |= 0x0300;
        break; // both bits set is no precision: the widest
    }
    if ((flags & fpRuntimeFlag::infinityMask) != 0)
        word |= x87InfinityBit;
    return word;
}
} // namespace

int cpuHasTsc()
{
    return leaf1Bit(&CpuRegisters::edx, 4);
}
int cpuHasMmx()
{
    return leaf1Bit(&CpuRegisters::edx, 23);
}
int cpuHasSse()
{
    return leaf1Bit(&CpuRegisters::edx, 25);
}
int cpuHasSse2()
{
    return leaf1Bit(&CpuRegisters::edx, 26);
}
int cpuHasSse3()
{
    return leaf1Bit(&CpuRegisters::ecx, 0);
}
int cpuHasSsse3()
{
    return leaf1Bit(&CpuRegisters::ecx, 9);
}
int cpuHasSse41()
{
    return leaf1Bit(&CpuRegisters::ecx, 19);
}
int cpuHasSse42()
{
    return leaf1Bit(&CpuRegisters::ecx, 20);
}
int cpuHasMovbe()
{
    return leaf1Bit(&CpuRegisters::ecx, 22);
}

int cpuHasHyperThreading()
{
    CpuRegisters r;
    cpuidQuery(r, 1, 0);
    // EBX bits 16-23 are the logical-processor count; EDX bit 28 counts only when that count
    // exceeds 1.
    const std::uint32_t logicalProcessors = (r.ebx >> 16) & 0xFF;
    return ((r.edx >> 28) & 1u) != 0 && logicalProcessors > 1 ? 1 : 0;
}

int cpuHasLongMode()
{
    constexpr std::uint32_t extendedBase = 0x80000000u;
    CpuRegisters r;
    cpuidQuery(r, static_cast<int>(extendedBase), 0);
    // Leaf 0x80000000 returns the highest extended leaf; 0x80000001 is queried only if it is
    // listed, and bit 29 of its EDX is the long-mode bit.
    if (r.eax < extendedBase + 1)
        return 0;
    cpuidQuery(r, static_cast<int>(extendedBase + 1), 0);
    return static_cast<int>((r.edx >> 29) & 1u);
}

int cpuCoresPerPackage()
{
    if (cpuMaxBasicLeaf() < 4)
        return 1;
    CpuRegisters r;
    cpuidQuery(r, 4, 0);
    // Without leaf 4 the answer is 1; with it, EAX bits 26-31 hold the count minus one, so 7 gives
    // 8.
    return static_cast<int>((r.eax >> 26) & 0x3F) + 1;
}

void cpuReadProcessorRecord(CpuProcessorRecord& record)
{
    CpuRegisters r;
    cpuidQuery(r, 1, 0);
    record.stepping = static_cast<int>(r.eax & 0xF);
    record.model = static_cast<int>((r.eax >> 4) & 0xF);
    record.family = static_cast<int>((r.eax >> 8) & 0xF);
    record.type = static_cast<int>((r.eax >> 12) & 0x3);
    record.extendedModel = static_cast<int>((r.eax >> 16) & 0xF);
    record.extendedFamily = static_cast<int>((r.eax >> 20) & 0xFF);
    record.featureEdx = r.edx;
    record.hasTsc = cpuHasTsc();
    record.hasMmx = cpuHasMmx();
    record.hasSse = cpuHasSse();
    record.hasSse2 = cpuHasSse2();
    record.hasSse3 = cpuHasSse3();
    record.hasSsse3 = cpuHasSsse3();
    record.hasSse41 = cpuHasSse41();
    record.hasSse42 = cpuHasSse42();
    record.hasMovbe = cpuHasMovbe();
    record.hasHyperThreading = cpuHasHyperThreading();
    record.hasLongMode = cpuHasLongMode();
    record.coresPerPackage = cpuCoresPerPackage();
    // r is reused for leaf 2 only after every leaf 1 field has been copied; each has* helper above
    // runs its own query.
    cpuidQuery(r, 2, 0);
    record.leaf2Eax = r.eax;
    record.leaf2Edx = r.edx;
}

std::uint64_t cpuReadTimeStampCounter()
{
    return __rdtsc();
}

std::uint32_t simdReadControl()
{
    return _mm_getcsr();
}

std::uint32_t simdImplementedControlBits()
{
    const std::uint32_t mask = cpuSimdControlMask();
    return mask != 0 ? mask : 0xFFBF; // the documented default: everything but DAZ
}

void simdLoadControl(std::uint32_t value)
{
    // Loading MXCSR with a reserved bit set raises a general-protection fault, so the value is cut
    // to the implemented bits first; with the 0xFFBF fallback, DAZ (bit 6) is dropped.
    _mm_setcsr(value & simdImplementedControlBits());
}

std::uint32_t simdResetControl()
{
    const std::uint32_t old = simdReadControl();
    simdLoadControl(simdDefaultControl);
    return old;
}

std::uint32_t simdSetControl(std::uint32_t value, std::uint32_t mask)
{
    const std::uint32_t old = simdReadControl();
    // Only bits under mask take value. Example: old 0x1F80, mask 0x6000 and value 0x6000 give
    // 0x7F80, which is round toward zero.
    simdLoadControl((old & ~mask) | (value & mask));
    return old;
}

void simdSetRounding(std::uint32_t rounding)
{
    const std::uint32_t old = simdReadControl();
    const std::uint32_t wanted = (old & ~simdRoundingMask) | (rounding & simdRoundingMask);
    if (wanted != old)
        simdLoadControl(wanted);
}

std::uint16_t x87ReadControl()
{
    std::uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

void x87LoadControl(std::uint16_t word)
{
    __asm__ volatile("fldcw %0" : : "m"(word));
}

std::uint16_t x87SetControl(std::uint16_t value, std::uint16_t mask)
{
    const std::uint16_t old = x87ReadControl();
    x87LoadControl(static_cast<std::uint16_t>((old & ~mask) | (value & mask)));
    return old;
}

void x87SetControlIfChanged(std::uint16_t value, std::uint16_t mask)
{
    const std::uint16_t old = x87ReadControl();
    const auto wanted = static_cast<std::uint16_t>((old & ~mask) | (value & mask));
    if (wanted != old)
        x87LoadControl(wanted);
}

std::uint16_t x87ReadStatus()
{
    std::uint16_t word = 0;
    __asm__ volatile("fnstsw %0" : "=m"(word));
    return word;
}

std::uint16_t x87ReadAndClearStatus()
{
    const std::uint16_t old = x87ReadStatus();
    // fnclex clears the exception flags after they are read, so the returned word shows them as
    // they were.
    __asm__ volatile("fnclex");
    return old;
}

std::uint32_t x87ReadControlFlags()
{
    return controlToFlags(x87ReadControl());
}

std::uint32_t x87SetControlFlags(std::uint32_t value, std::uint32_t mask)
{
    const std::uint16_t old = x87ReadControl();
    // Works in flag form: the old word is translated to flags, merged under mask, then translated
    // back over the old word so untranslated bits survive.
    const std::uint32_t wanted = (controlToFlags(old) & ~mask) | (value & mask);
    const std::uint16_t word = controlFromFlags(wanted, old);
    x87LoadControl(word);
    // Returns the flags of the word actually loaded, which can differ from value: a flag value
    // with neither precision flag set reads back as precision64.
    return controlToFlags(word);
}

std::uint32_t x87ReadStatusFlags()
{
    return exceptionsToFlags(x87ReadStatus());
}

std::uint32_t x87ReadAndClearStatusFlags()
{
    return exceptionsToFlags(x87ReadAndClearStatus());
}

int fpIsNan(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // NaN is an all-ones exponent with a nonzero fraction; infinities have a zero fraction and
    // give 0.
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0 ? 1 : 0;
}

int fpIsFinite(double value)
{
    // Only the exponent is tested: all ones means infinity or NaN, while zeros and denormals count
    // as finite.
    return (std::bit_cast<std::uint64_t>(value) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull ? 1 : 0;
}

int cpuHasDenormalsAreZero()
{
    // Uses the raw MXCSR_MASK, not the 0xFFBF fallback, so a processor that reports mask 0 answers
    // 0.
    return (cpuSimdControlMask() & simdDenormalsAreZero) != 0 ? 1 : 0;
}
