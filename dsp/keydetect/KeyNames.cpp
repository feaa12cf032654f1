/*
 * Maps a key index to its name.
 */
#include "dsp/keydetect/KeyNames.h"

namespace tvrtKeRoN
{
namespace
{
constexpr const char* keyNames[24] = {
    "A:maj", "A#:maj", "B:maj", "C:maj", "C#:maj", "D:maj", "D#:maj", "E:maj", "F:maj", "F#:maj", "G:maj", "G#:maj",
    "A:min", "A#:min", "B:min", "C:min", "C#:min", "D:min", "D#:min", "E:min", "F:min", "F#:min", "G:min", "G#:min",
};
} // namespace

const char* keyName(int index) noexcept
{
    if (index < 0)
        return "-";
    // Indexes from 12 up map into the minor names by index mod 12: 15 and 27 both give C:min.
    return index <= 11 ? keyNames[index] : keyNames[12 + index % 12];
}
} // namespace tvrtKeRoN
