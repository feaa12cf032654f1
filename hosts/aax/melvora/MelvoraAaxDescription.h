#pragma once

// The words of the effect's description that a host reads back: names, identifiers and the layout
// code (channels in the upper 16 bits).

#include <cstdint>

namespace melvora_aax_description
{
inline constexpr const char* effectId = "com.tavrin.melvora.mlVL";
inline constexpr const char* effectName = "Melvora";
inline constexpr const char* manufacturer = "Tavrin";
inline constexpr std::uint32_t packageVersion = 0x00010300; // 1.3.0
inline constexpr std::uint32_t pitchShiftCategory = 1u << 5;
inline constexpr std::int32_t stereoLayout = 2 << 16;
// The plug-in's own state document, saved beside the controls chunk.
inline constexpr std::uint32_t stateChunkId = 0x6D6C564C; // 'mlVL'
inline constexpr const char* stateChunkName = "Melvora State";
} // namespace melvora_aax_description
