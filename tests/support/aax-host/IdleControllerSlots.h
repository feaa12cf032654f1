#pragma once

// The host controller's slots that no test watches, each answering 0: the test hosts build on this
// and override only the slots their tests read.

#include "hosts/aax/acf/HostInterfaces.h"

namespace aax_test_host
{
template <typename Controller>
class IdleControllerSlots : public Controller
{
public:
    AcfResult Slot3(AcfWord) override { return 0; }
    AcfResult Slot7(AcfWord) override { return 0; }
    AcfResult Slot8(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot9(AcfWord) override { return 0; }
    AcfResult Slot11(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot13(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot14(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot15(AcfWord) override { return 0; }
    AcfResult Slot16(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot17(AcfWord) override { return 0; }
    AcfResult Slot18(AcfWord) override { return 0; }
    AcfResult Slot19(AcfWord, AcfWord) override { return 0; }
};

} // namespace aax_test_host
