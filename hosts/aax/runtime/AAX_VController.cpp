/*
 * Forwards each controller operation to one of three host controller interfaces, and builds page
 * tables through two page-table services and the host's component factory. All six interfaces are
 * queried once from the host's unknown at construction; any may be empty, and each method checks
 * its own before calling. A page-table method creates an empty host table and lets the service
 * fill it. It wraps the table in a new AAX_VPageTable only when the service answered 0 and a table
 * exists.
 */
#include "hosts/aax/runtime/AAX_VController.h"

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/runtime/AAX_VPageTable.h"

#include <memory>
#include <utility>

namespace
{
template <typename Interface>
AcfRef<Interface> query(IACFUnknown* object, const AcfUid& iid)
{
    return AcfRef<Interface>::Query(object, iid);
}
} // namespace

// The queries are independent: a host that lacks one interface still gives the others.
AAX_VController::AAX_VController(IACFUnknown* hostUnknown)
    : mController1(query<IHostController1>(hostUnknown, aax_host_id::controller1)),
      mController2(query<IHostController2>(hostUnknown, aax_host_id::controller2)),
      mController3(query<IHostController3>(hostUnknown, aax_host_id::controller3)),
      mPageTableService1(query<IHostPageTableService1>(hostUnknown, aax_host_id::pageTableService1)),
      mPageTableService2(query<IHostPageTableService2>(hostUnknown, aax_host_id::pageTableService2)),
      // A host without a factory only loses page tables.
      mFactory(query<IHostComponentFactory>(hostUnknown, aax_host_id::componentFactory))
{
}

// interface is tested as an AcfRef, and missing is the code answered when it is empty:
// AAX_ERROR_NULL_OBJECT for mController1, AAX_ERROR_UNIMPLEMENTED for mController2 and
// mController3.
#define MELVORA_FORWARD(interface, missing, call) return interface ? interface->call : missing

// Wrapper and host slot numbers differ, so each method names its host slot: here wrapper 1 goes to
// host 3, Slot5 to Slot7 go to host 7 to 9, and Slot9 goes to host 11.
AAX_Result AAX_VController::Slot1(AcfWord a)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot3(a));
}
AAX_Result AAX_VController::QuerySampleRate(float* outRate) const
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, QuerySampleRate(outRate));
}
AAX_Result AAX_VController::QueryInputLayout(std::int32_t* outLayout) const
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, QueryInputLayout(outLayout));
}
AAX_Result AAX_VController::QueryOutputLayout(std::int32_t* outLayout) const
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, QueryOutputLayout(outLayout));
}
AAX_Result AAX_VController::Slot5(AcfWord a)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot7(a));
}
AAX_Result AAX_VController::Slot6(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot8(a, b));
}
AAX_Result AAX_VController::Slot7(AcfWord a)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot9(a));
}
AAX_Result AAX_VController::ReportLatency(std::int32_t samples)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, ReportLatency(samples));
}
AAX_Result AAX_VController::Slot9(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot11(a, b, c));
}
AAX_Result AAX_VController::PostPacket(std::uint32_t fieldIndex, const void* data, std::uint32_t size)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, PostPacket(fieldIndex, data, size));
}
AAX_Result AAX_VController::Slot11(AcfWord a)
{
    // Slot11 and Slot12 reach the same host Slot20; Slot11 fills the two missing words with 0.
    MELVORA_FORWARD(mController2, AAX_ERROR_UNIMPLEMENTED, Slot20(a, 0, 0));
}
AAX_Result AAX_VController::Slot12(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mController2, AAX_ERROR_UNIMPLEMENTED, Slot20(a, b, c));
}
AAX_Result AAX_VController::Slot13(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot13(a, b));
}
AAX_Result AAX_VController::Slot14(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot14(a, b));
}
AAX_Result AAX_VController::Slot15(AcfWord a)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot15(a));
}
// Slot16 to Slot18 are rotated: they reach host Slot18, Slot16 and Slot17.
AAX_Result AAX_VController::Slot16(AcfWord a)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot18(a));
}
AAX_Result AAX_VController::Slot17(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot16(a, b));
}
AAX_Result AAX_VController::Slot18(AcfWord a)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot17(a));
}
AAX_Result AAX_VController::Slot19(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(mController1, AAX_ERROR_NULL_OBJECT, Slot19(a, b));
}
AAX_Result AAX_VController::Slot20(AcfWord a)
{
    MELVORA_FORWARD(mController2, AAX_ERROR_UNIMPLEMENTED, Slot21(a));
}
AAX_Result AAX_VController::Slot22(AcfWord a)
{
    MELVORA_FORWARD(mController2, AAX_ERROR_UNIMPLEMENTED, Slot23(a));
}
AAX_Result AAX_VController::Slot23(AcfWord a)
{
    MELVORA_FORWARD(mController3, AAX_ERROR_UNIMPLEMENTED, Slot24(a));
}
AAX_Result AAX_VController::QueryControllerFlag(bool* outFlag) const
{
    MELVORA_FORWARD(mController3, AAX_ERROR_UNIMPLEMENTED, QueryControllerFlag(outFlag));
}

#undef MELVORA_FORWARD

AAX_Result AAX_VController::Slot21(std::uint64_t* outResult)
{
    if (mController2)
        return mController2->Slot22(outResult);
    if (outResult != nullptr)
        *outResult = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfRef<IHostPageTable2> AAX_VController::CreateHostPageTable() const
{
    // Without a factory no table can be made; the callers still ask the service, passing null.
    if (!mFactory)
        return {};
    void* answer = nullptr;
    // Any non-zero answer counts as failure; an object the host returned anyway is released here,
    // since nothing else would hold it.
    if (mFactory->CreateInstance(aax_host_id::pageTableClass, nullptr, aax_host_id::pageTable2, &answer) != 0)
    {
        if (answer != nullptr)
            static_cast<IACFUnknown*>(answer)->Release();
        return {};
    }
    // On success the raw pointer from CreateInstance is wrapped in the returned AcfRef.
    return AcfRef<IHostPageTable2>(static_cast<IHostPageTable2*>(answer));
}

AAX_IPageTable* AAX_VController::WrapFilled(AcfResult serviceResult, AcfRef<IHostPageTable2> table)
{
    // A service that answered 0 still gives null here when no table could be created.
    if (serviceResult != 0 || !table)
        return nullptr; // the table's reference goes with it
    // make_unique then release hands the new wrapper to the caller, who deletes it through
    // AAX_IPageTable.
    return std::make_unique<AAX_VPageTable>(table.Get()).release();
}

AAX_IPageTable* AAX_VController::Slot25(AcfWord a, AcfWord b, AcfWord c, AcfWord d, AcfWord e)
{
    if (!mPageTableService1)
        return nullptr;
    // The table is created before the service call and given to it as the last argument;
    // table.Get() is null when creation failed.
    AcfRef<IHostPageTable2> table = CreateHostPageTable();
    const AcfResult filled = mPageTableService1->Slot3(a, b, c, d, e, table.Get());
    return WrapFilled(filled, std::move(table));
}

AAX_IPageTable* AAX_VController::Slot26(AcfWord a, AcfWord b, AcfWord c, AcfWord d)
{
    if (!mPageTableService1)
        return nullptr;
    AcfRef<IHostPageTable2> table = CreateHostPageTable();
    const AcfResult filled = mPageTableService1->Slot4(a, b, c, d, table.Get());
    return WrapFilled(filled, std::move(table));
}

AAX_IPageTable* AAX_VController::Slot27(AcfWord a, AcfWord b, AcfWord c, AcfWord d, AcfWord e, AcfWord f, AcfWord g)
{
    if (!mPageTableService2)
        return nullptr;
    AcfRef<IHostPageTable2> table = CreateHostPageTable();
    // Slot27 and Slot28 use the second page-table service, whose host slots 5 and 6 take seven and
    // five words.
    const AcfResult filled = mPageTableService2->Slot5(a, b, c, d, e, f, g, table.Get());
    return WrapFilled(filled, std::move(table));
}

AAX_IPageTable* AAX_VController::Slot28(AcfWord a, AcfWord b, AcfWord c, AcfWord d, AcfWord e)
{
    if (!mPageTableService2)
        return nullptr;
    AcfRef<IHostPageTable2> table = CreateHostPageTable();
    const AcfResult filled = mPageTableService2->Slot6(a, b, c, d, e, table.Get());
    return WrapFilled(filled, std::move(table));
}
