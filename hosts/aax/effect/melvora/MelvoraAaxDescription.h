#pragma once

// The words of the effect's description that a host reads back: names, identifiers, the layout
// code and what the component-descriptor slots used for fields mean here (slot 2 audio inputs, 3
// audio outputs, 4 buffer length, each with its field index; slot 9 a data field that receives
// posted packets: field index, size in bytes, kind dataInPort).

#include <cstdint>

namespace melvora_aax_description
{
inline constexpr const char* effectId = "com.tavrin.melvora.mlVL";
inline constexpr const char* effectName = "Melvora";
inline constexpr const char* manufacturer = "Tavrin";
inline constexpr std::uint32_t packageVersion = 0x00010300; // 1.3.0
inline constexpr std::uint32_t pitchShiftCategory = 1u << 5;
// Channels in both halves: two in, two out.
inline constexpr std::int32_t stereoLayout = 0x00020002;
inline constexpr std::uintptr_t dataInPort = 1;
} // namespace melvora_aax_description
