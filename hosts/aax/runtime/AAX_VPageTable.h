#pragma once

// A page table of the host (a control-surface layout); nothing in this system calls it. Every
// operation answers AAX_ERROR_UNIMPLEMENTED when the host lacks the interface.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"

class AAX_VPageTable final : public AAX_IPageTable
{
public:
    explicit AAX_VPageTable(IACFUnknown* hostUnknown);

    AAX_Result Slot1() override;
    AAX_Result Slot2(AcfWord) override;
    AAX_Result Slot3(AcfWord) override;
    AAX_Result Slot4(AcfWord) override;
    AAX_Result Slot5(AcfWord) override;
    AAX_Result Slot6(AcfWord, AcfWord) override;
    AAX_Result Slot7(AcfWord, AcfWord) override;
    AAX_Result Slot8(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot9(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot10(AcfWord) override;
    AAX_Result Slot11(AcfWord, AcfWord) override;
    AAX_Result Slot12(AcfWord, AcfWord) override;
    AAX_Result Slot13(AcfWord, AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot14(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot15() override;
    AAX_Result Slot16(AcfWord) override;
    AAX_Result Slot17(AcfWord, AcfWord, AcfWord) override;

private:
    AcfRef<IHostPageTable1> mTable1;
    AcfRef<IHostPageTable2> mTable2;
};
