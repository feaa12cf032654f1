#pragma once

// The host's controller of one effect instance: sample rate, channel layouts, latency, packets for
// the audio side, and page tables. Called from the message thread and, for PostPacket, under the
// packet dispatcher's lock; it holds nothing but its host references.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"

class AAX_VController final : public AAX_IController
{
public:
    explicit AAX_VController(IACFUnknown* hostUnknown);

    AAX_Result Slot1(AcfWord) override;
    AAX_Result QuerySampleRate(float* outRate) const override;
    AAX_Result QueryInputLayout(std::int32_t* outLayout) const override;
    AAX_Result QueryOutputLayout(std::int32_t* outLayout) const override;
    AAX_Result Slot5(AcfWord) override;
    AAX_Result Slot6(AcfWord, AcfWord) override;
    AAX_Result Slot7(AcfWord) override;
    AAX_Result ReportLatency(std::int32_t samples) override;
    AAX_Result Slot9(AcfWord, AcfWord, AcfWord) override;
    AAX_Result PostPacket(std::uint32_t fieldIndex, const void* data, std::uint32_t size) override;
    AAX_Result Slot11(AcfWord) override;
    AAX_Result Slot12(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot13(AcfWord, AcfWord) override;
    AAX_Result Slot14(AcfWord, AcfWord) override;
    AAX_Result Slot15(AcfWord) override;
    AAX_Result Slot16(AcfWord) override;
    AAX_Result Slot17(AcfWord, AcfWord) override;
    AAX_Result Slot18(AcfWord) override;
    AAX_Result Slot19(AcfWord, AcfWord) override;
    AAX_Result Slot20(AcfWord) override;
    AAX_Result Slot21(std::uint64_t* outResult) override;
    AAX_Result Slot22(AcfWord) override;
    AAX_Result Slot23(AcfWord) override;
    AAX_Result QueryControllerFlag(bool* outFlag) const override;
    AAX_IPageTable* Slot25(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) override;
    AAX_IPageTable* Slot26(AcfWord, AcfWord, AcfWord, AcfWord) override;
    AAX_IPageTable* Slot27(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) override;
    AAX_IPageTable* Slot28(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) override;

private:
    // A new empty host page table for a page-table service to fill, or null.
    AcfRef<IHostPageTable2> CreateHostPageTable() const;
    // Wraps a page table that the service filled (answered 0); null after a failure.
    static AAX_IPageTable* WrapFilled(AcfResult serviceResult, AcfRef<IHostPageTable2> table);

    AcfRef<IHostController1> mController1;
    AcfRef<IHostController2> mController2;
    AcfRef<IHostController3> mController3;
    AcfRef<IHostPageTableService1> mPageTableService1;
    AcfRef<IHostPageTableService2> mPageTableService2;
    AcfRef<IHostComponentFactory> mFactory;
};
