#pragma once

// A processor that tests present to every probe in place of the real one, and a fixture that
// puts the real processor and its dispatch back afterwards.

#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

// Leaf 1 feature bits that decide the processor level.
namespace leaf1
{
inline constexpr std::uint32_t ecxSse3 = 1u << 0;
inline constexpr std::uint32_t ecxSse42 = 1u << 20;
inline constexpr std::uint32_t ecxOsxsave = 1u << 27;
inline constexpr std::uint32_t ecxAvx = 1u << 28;
inline constexpr std::uint32_t edxSse2 = 1u << 26;
} // namespace leaf1

// XCR0 bits 1 and 2: the operating system saves the SSE and the AVX state.
inline constexpr std::uint64_t xcr0SseAndAvxState = 0x7;

// Registers by (leaf, subleaf); every other leaf reads as zeros, as a real processor reports an
// unsupported subleaf of leaf 4.
struct FakeProcessor
{
    bool hasCpuid = true;
    std::uint64_t xcr0 = 0;
    std::map<std::pair<std::uint32_t, std::uint32_t>, CpuRegisters> leaves;
    std::atomic<int> xcr0Reads{0}; // xgetbv faults on a processor without OS-saved state
    // The real processor's by default: the SIMD control routines load what this mask allows, and a
    // bit that the real processor does not implement would fault.
    std::uint32_t simdControlMask = nativeCpuIdentification().readSimdControlMask();

    void set(std::uint32_t leaf, std::uint32_t subleaf, CpuRegisters registers) { leaves[{leaf, subleaf}] = registers; }

    // Leaf 0: the highest basic leaf and the twelve-character vendor identification, read as EBX, EDX, ECX.
    void setVendor(const char* vendor, std::uint32_t maxBasicLeaf)
    {
        CpuRegisters r{maxBasicLeaf, 0, 0, 0};
        std::memcpy(&r.ebx, vendor, 4);
        std::memcpy(&r.edx, vendor + 4, 4);
        std::memcpy(&r.ecx, vendor + 8, 4);
        set(0, 0, r);
    }

    void setLeaf1(std::uint32_t ecx, std::uint32_t edx, std::uint32_t eax = 0x000306C3, std::uint32_t ebx = 0)
    {
        set(1, 0, {eax, ebx, ecx, edx});
    }

    CpuRegisters get(std::uint32_t leaf, std::uint32_t subleaf) const
    {
        const auto found = leaves.find({leaf, subleaf});
        return found == leaves.end() ? CpuRegisters{} : found->second;
    }
};

namespace fakeProcessorDetail
{
inline FakeProcessor* presented = nullptr;

inline bool hasCpuid()
{
    return presented->hasCpuid;
}

inline void query(CpuRegisters& out, int leaf, int subleaf)
{
    out = presented->get(static_cast<std::uint32_t>(leaf), static_cast<std::uint32_t>(subleaf));
}

inline std::uint64_t readXcr0()
{
    ++presented->xcr0Reads;
    return presented->xcr0;
}

inline std::uint32_t readSimdControlMask()
{
    return presented->simdControlMask;
}
} // namespace fakeProcessorDetail

// Every probe reads cpu from now on, until the real processor is presented again.
inline void presentFakeProcessor(FakeProcessor& cpu)
{
    fakeProcessorDetail::presented = &cpu;
    setCpuIdentification({fakeProcessorDetail::hasCpuid, fakeProcessorDetail::query, fakeProcessorDetail::readXcr0,
                          fakeProcessorDetail::readSimdControlMask});
}

// Fill cpu, then present() it: the probes read it live, but the cached feature mask and cache
// size start over only when a processor is presented.
class FakeProcessorTest : public ::testing::Test
{
protected:
    FakeProcessor cpu;

    void present() { presentFakeProcessor(cpu); }

    void TearDown() override
    {
        setCpuIdentification(nativeCpuIdentification());
        fakeProcessorDetail::presented = nullptr;
        tvrfInitDispatch(-1);
    }
};
