/*
 * Declares the transport wrapper over two host interfaces. The tempo, meter, play, position and
 * loop queries and Slot8 to Slot10 are served by mTransport1, and the stopped position, time code,
 * Slot13 and Slot14 by mTransport2.
 */
#pragma once

// The host's transport: tempo, meter, play state and positions. Called on the audio thread; it
// holds nothing but its host references and takes no lock.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"

class AAX_VTransport final : public AAX_ITransport
{
public:
    explicit AAX_VTransport(IACFUnknown* hostUnknown);

    AAX_Result QueryTempo(double* outTempo) const override;
    AAX_Result QueryMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) const override;
    AAX_Result QueryIsPlaying(bool* outPlaying) const override;
    AAX_Result QueryTickPosition(std::int64_t* outTicks) const override;
    AAX_Result QueryLoop(bool* outLooping, std::int64_t* outStartTick, std::int64_t* outEndTick) const override;
    AAX_Result QuerySamplePosition(std::int64_t* outSample) const override;
    AAX_Result QueryTicksAtSample(std::int64_t* outTicks, std::int64_t samplePosition) const override;
    AAX_Result Slot8(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot9(AcfWord) override;
    AAX_Result Slot10(AcfWord) override;
    AAX_Result QueryStoppedSamplePosition(std::int64_t* outSample) const override;
    AAX_Result QueryTimeCode(std::int32_t* outFrameRate, std::int64_t* outOffset) const override;
    AAX_Result Slot13(AcfWord, AcfWord) override;
    AAX_Result Slot14(AcfWord) override;

private:
    // Looked up once in the constructor; if the host lacks it, every call routed here answers
    // AAX_ERROR_NULL_OBJECT.
    AcfRef<IHostTransport1> mTransport1;
    // If the host lacks it, every call routed here answers AAX_ERROR_UNIMPLEMENTED.
    AcfRef<IHostTransport2> mTransport2;
};
