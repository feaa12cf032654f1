#include "dsp/vector/Dispatch.h"

#include "dsp/vector/ComplexDispatch.h"
#include "dsp/vector/platform/CpuFeatures.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/LevelTableFillers.h"
#include "dsp/vector/VectorTable.h"

#include <atomic>
#include <mutex>

namespace
{
// Constant-initialised, so the table is usable before any static initialiser has run.
constinit const tvrfDispatchRecord notDispatched{&tvrfPortableVectorTable, -1, 0};
constinit const tvrfDispatchRecord portableRecord{&tvrfPortableVectorTable, cpuLevelPortable,
                                                  complexDispatchIndexAt(cpuLevelPortable)};
} // namespace

constinit std::atomic<const tvrfDispatchRecord*> tvrfPublishedRecord{&notDispatched};

namespace
{
constexpr std::uint32_t bit(int n)
{
    return 1u << n;
}

bool avxUsable(std::uint64_t mask, const CpuRegisters& leaf1)
{
    const bool maskSaysAvx = (mask & (cpuFeature::avx | cpuFeature::osAvx)) != 0;
    const bool avxAndOsxsave = (leaf1.ecx & bit(28)) && (leaf1.ecx & bit(27));
    if (!maskSaysAvx || !avxAndOsxsave)
        return false;
    const std::uint64_t xcr0 = cpuReadXcr0();
    return (xcr0 & 0x6) == 0x6; // the OS saves both the SSE and the AVX state
}
} // namespace

int tvrfChooseLevel(int cap)
{
    const int effectiveCap = cap < 0 ? cpuLevelAvx : cap;
    if (!cpuHasCpuid())
        return cpuLevelPortable;

    CpuRegisters leaf1;
    cpuidQuery(leaf1, 1, 0);
    std::uint64_t mask = 0;
    if (getCpuFeatureMask(&mask, nullptr) != 0)
        mask = 0;

    if (avxUsable(mask, leaf1) && effectiveCap >= cpuLevelAvx)
        return cpuLevelAvx;
    if ((leaf1.ecx & bit(20)) && effectiveCap >= cpuLevelSse42)
        return cpuLevelSse42;
    if ((leaf1.ecx & bit(0)) && effectiveCap >= cpuLevelSse3)
        return cpuLevelSse3;
    if ((leaf1.edx & bit(26)) && effectiveCap >= cpuLevelSse2)
        return cpuLevelSse2;
    return cpuLevelPortable;
}

namespace
{
// Built on first use, so no static initialiser depends on another's order; the portable table it
// starts from is constant-initialised.
template <int Level, int (*Fill)(tvrfVectorTable&)>
const tvrfDispatchRecord* levelRecord()
{
    static const tvrfVectorTable table = []
    {
        tvrfVectorTable t = tvrfPortableVectorTable;
        Fill(t);
        return t;
    }();
    static const tvrfDispatchRecord record{&table, Level, complexDispatchIndexAt(Level)};
    return &record;
}

const tvrfDispatchRecord* levelRecordOf(int level)
{
    switch (level)
    {
    case cpuLevelPortable:
        return &portableRecord;
    case cpuLevelSse2:
        return levelRecord<cpuLevelSse2, tvrfFillSse2Table>();
    case cpuLevelSse3:
        return levelRecord<cpuLevelSse3, tvrfFillSse3Table>();
    case cpuLevelSse42:
        return levelRecord<cpuLevelSse42, tvrfFillSse42Table>();
    case cpuLevelAvx:
        return levelRecord<cpuLevelAvx, tvrfFillAvxTable>();
    default:
        return nullptr;
    }
}
} // namespace

const tvrfVectorTable* tvrfLevelTable(int level) noexcept
{
    const tvrfDispatchRecord* record = levelRecordOf(level);
    return record != nullptr ? record->table : nullptr;
}

void tvrfInitDispatch(int cap)
{
    static std::mutex dispatchMutex; // constructors on several host threads may dispatch at once
    const std::lock_guard lock(dispatchMutex);

    const tvrfDispatchRecord* record = levelRecordOf(tvrfChooseLevel(cap));
    if (record == nullptr)
        record = &portableRecord;
    if (tvrfPublishedRecord.load(std::memory_order_relaxed) != record) // republished only when the level changes
        tvrfPublishedRecord.store(record, std::memory_order_release);
}

int tvrfDispatchLevel() noexcept
{
    return tvrfPublishedDispatch().level;
}

bool tvrfDispatchFilled() noexcept
{
    return &tvrfPublishedDispatch() != &notDispatched;
}

const tvrfVectorTable& tvrfTable() noexcept
{
    return *tvrfPublishedDispatch().table;
}

namespace
{
// The level is chosen when the module loads, before any signal-processing object exists.
[[maybe_unused]] const bool dispatchedAtLoad = (tvrfInitDispatch(-1), true);
} // namespace
