/*
 * Forwards each AAX_ITransport call to one of two host transport interfaces looked up at
 * construction. The caller's output pointers go straight through, so the host writes into them.
 * Tempo, meter, play state, positions, loop and Slot8 to Slot10 use mTransport1, while stopped
 * position, time code, Slot13 and Slot14 use mTransport2. The unnamed slots call the host slot two
 * numbers higher.
 */
#include "hosts/aax/runtime/AAX_VTransport.h"

#include "hosts/aax/acf/HostIdentifiers.h"

AAX_VTransport::AAX_VTransport(IACFUnknown* hostUnknown)
    : mTransport1(AcfRef<IHostTransport1>::Query(hostUnknown, aax_host_id::transport1)),
      mTransport2(AcfRef<IHostTransport2>::Query(hostUnknown, aax_host_id::transport2))
{
}

// A missing first interface answers AAX_ERROR_NULL_OBJECT, while a missing second one answers
// AAX_ERROR_UNIMPLEMENTED, so a caller that tests for only one of these codes will not see the
// other.
#define MELVORA_FORWARD1(call) return mTransport1 ? mTransport1->call : AAX_ERROR_NULL_OBJECT
#define MELVORA_FORWARD2(call) return mTransport2 ? mTransport2->call : AAX_ERROR_UNIMPLEMENTED

AAX_Result AAX_VTransport::QueryTempo(double* outTempo) const
{
    MELVORA_FORWARD1(QueryTempo(outTempo));
}
AAX_Result AAX_VTransport::QueryMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) const
{
    MELVORA_FORWARD1(QueryMeter(outNumerator, outDenominator));
}
AAX_Result AAX_VTransport::QueryIsPlaying(bool* outPlaying) const
{
    MELVORA_FORWARD1(QueryIsPlaying(outPlaying));
}
AAX_Result AAX_VTransport::QueryTickPosition(std::int64_t* outTicks) const
{
    MELVORA_FORWARD1(QueryTickPosition(outTicks));
}
AAX_Result AAX_VTransport::QueryLoop(bool* outLooping, std::int64_t* outStartTick, std::int64_t* outEndTick) const
{
    MELVORA_FORWARD1(QueryLoop(outLooping, outStartTick, outEndTick));
}
AAX_Result AAX_VTransport::QuerySamplePosition(std::int64_t* outSample) const
{
    MELVORA_FORWARD1(QuerySamplePosition(outSample));
}
AAX_Result AAX_VTransport::QueryTicksAtSample(std::int64_t* outTicks, std::int64_t samplePosition) const
{
    MELVORA_FORWARD1(QueryTicksAtSample(outTicks, samplePosition));
}
// Unlike the queries, the unnamed slots are not const and carry raw AcfWord values rather than
// output pointers.
AAX_Result AAX_VTransport::Slot8(AcfWord a, AcfWord b, AcfWord c, AcfWord d, AcfWord e)
{
    MELVORA_FORWARD1(Slot10(a, b, c, d, e));
}
AAX_Result AAX_VTransport::Slot9(AcfWord a)
{
    MELVORA_FORWARD1(Slot11(a));
}
AAX_Result AAX_VTransport::Slot10(AcfWord a)
{
    MELVORA_FORWARD1(Slot12(a));
}
AAX_Result AAX_VTransport::QueryStoppedSamplePosition(std::int64_t* outSample) const
{
    MELVORA_FORWARD2(QueryStoppedSamplePosition(outSample));
}
AAX_Result AAX_VTransport::QueryTimeCode(std::int32_t* outFrameRate, std::int64_t* outOffset) const
{
    MELVORA_FORWARD2(QueryTimeCode(outFrameRate, outOffset));
}
AAX_Result AAX_VTransport::Slot13(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD2(Slot15(a, b));
}
AAX_Result AAX_VTransport::Slot14(AcfWord a)
{
    MELVORA_FORWARD2(Slot16(a));
}

#undef MELVORA_FORWARD1
#undef MELVORA_FORWARD2
