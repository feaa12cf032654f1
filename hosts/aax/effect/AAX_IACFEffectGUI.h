/*
 * Declares the GUI table the host calls under one identifier. Since slots go by declaration order,
 * moving, adding or removing any declaration would shift every later slot the host calls, so the
 * unnamed entries stay to hold their places.
 */
#pragma once

// The effect-GUI interface that the host calls: 13 slots (0 to 2 the unknown's), by declaration
// order. Unnamed operations are ones nothing in this system gives a meaning to.

#include "hosts/aax/acf/IACFUnknown.h"

#include <cstdint>

namespace aax_effect_id
{
// The identifier the host queries the unknown for to reach this table.
inline constexpr AcfUid effectGui = acfUid("964E323D-424C-5E1A-2227-282423222E1E");
} // namespace aax_effect_id

struct AAX_IACFEffectGUI : IACFUnknown
{
    virtual AcfResult AttachHost(IACFUnknown* hostUnknown) = 0;                                            // 3
    virtual AcfResult DetachHost() = 0;                                                                    // 4
    virtual AcfResult UnnamedNotice5(AcfWord, AcfWord, AcfWord) = 0;                                       // 5
    virtual AcfResult SetViewContainer(IACFUnknown* viewContainer) = 0;                                    // 6
    virtual AcfResult ViewSize(float* widthHeight) const = 0;                                              // 7
    virtual AcfResult UnnamedNotice8(AcfWord) = 0;                                                         // 8
    virtual AcfResult UnnamedNotice9() = 0;                                                                // 9
    virtual AcfResult ParameterRefreshed(const char* identifier) = 0;                                      // 10
    virtual AcfResult UnnamedQuery11(AcfWord, AcfWord) = 0;                                                // 11
    virtual AcfResult HighlightControl(const char* identifier, bool highlighted, std::int32_t colour) = 0; // 12

protected:
    // Protected and not virtual: no caller deletes through this interface, and no destructor entry
    // shifts the slots.
    ~AAX_IACFEffectGUI() = default;
};

struct AAX_IEffectGUI : AAX_IACFEffectGUI
{
protected:
    // Adds no slot, so its table is the same as its base's.
    ~AAX_IEffectGUI() = default;
};
