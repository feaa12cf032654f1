/*
 * Adapts the host's page table to AAX_IPageTable by passing every call, with its arguments and
 * result untouched, to one of two host interfaces fetched once at construction. Slot1 to Slot9 go
 * to mTable1 and Slot10 to Slot17 go to mTable2. Each calls the host slot two numbers higher:
 * Slot1 calls Slot3, and Slot17 calls Slot19.
 */
#include "hosts/aax/runtime/AAX_VPageTable.h"

#include "hosts/aax/acf/HostIdentifiers.h"

// Each Query can come back empty when the host lacks that interface, and the two lookups are
// independent, so one table can be present without the other.
AAX_VPageTable::AAX_VPageTable(IACFUnknown* hostUnknown)
    : mTable1(AcfRef<IHostPageTable1>::Query(hostUnknown, aax_host_id::pageTable1)),
      mTable2(AcfRef<IHostPageTable2>::Query(hostUnknown, aax_host_id::pageTable2))
{
}

// Gives the host's result when the reference is set and AAX_ERROR_UNIMPLEMENTED otherwise, so a
// missing interface is reported instead of being dereferenced.
#define MELVORA_FORWARD(interface, call) return interface ? interface->call : AAX_ERROR_UNIMPLEMENTED

AAX_Result AAX_VPageTable::Slot1()
{
    MELVORA_FORWARD(mTable1, Slot3());
}
AAX_Result AAX_VPageTable::Slot2(AcfWord a)
{
    MELVORA_FORWARD(mTable1, Slot4(a));
}
AAX_Result AAX_VPageTable::Slot3(AcfWord a)
{
    MELVORA_FORWARD(mTable1, Slot5(a));
}
AAX_Result AAX_VPageTable::Slot4(AcfWord a)
{
    MELVORA_FORWARD(mTable1, Slot6(a));
}
AAX_Result AAX_VPageTable::Slot5(AcfWord a)
{
    MELVORA_FORWARD(mTable1, Slot7(a));
}
AAX_Result AAX_VPageTable::Slot6(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mTable1, Slot8(a, b));
}
AAX_Result AAX_VPageTable::Slot7(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mTable1, Slot9(a, b));
}
AAX_Result AAX_VPageTable::Slot8(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mTable1, Slot10(a, b, c));
}
AAX_Result AAX_VPageTable::Slot9(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mTable1, Slot11(a, b, c));
}
AAX_Result AAX_VPageTable::Slot10(AcfWord a)
{
    MELVORA_FORWARD(mTable2, Slot12(a));
}
AAX_Result AAX_VPageTable::Slot11(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mTable2, Slot13(a, b));
}
AAX_Result AAX_VPageTable::Slot12(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mTable2, Slot14(a, b));
}
AAX_Result AAX_VPageTable::Slot13(AcfWord a, AcfWord b, AcfWord c, AcfWord d)
{
    MELVORA_FORWARD(mTable2, Slot15(a, b, c, d));
}
AAX_Result AAX_VPageTable::Slot14(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mTable2, Slot16(a, b, c));
}
AAX_Result AAX_VPageTable::Slot15()
{
    MELVORA_FORWARD(mTable2, Slot17());
}
AAX_Result AAX_VPageTable::Slot16(AcfWord a)
{
    MELVORA_FORWARD(mTable2, Slot18(a));
}
AAX_Result AAX_VPageTable::Slot17(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mTable2, Slot19(a, b, c));
}

#undef MELVORA_FORWARD
