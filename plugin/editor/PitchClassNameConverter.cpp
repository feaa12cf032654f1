/*
 * Maps a pitch-class name to its position in pitchClassNames and back, returning false without
 * writing the output when the name is unknown or the index lies outside 0 to 11.
 */
#include "plugin/editor/PitchClassNameConverter.h"

#include "plugin/editor/PitchClassNames.h"

#include <algorithm>

namespace tavrin::melvora
{

bool PitchClassNameConverter::convert(const std::string& text, int& index) const
{
    const auto found = std::find(pitchClassNames.begin(), pitchClassNames.end(), text);
    if (found == pitchClassNames.end())
        return false;

    // "F#" lies six entries after "C", so it gives 6.
    index = static_cast<int>(found - pitchClassNames.begin());
    return true;
}

bool PitchClassNameConverter::convertBack(const int& index, std::string& text) const
{
    if (index < 0 || index >= static_cast<int>(pitchClassNames.size()))
        return false;

    text = pitchClassNames[static_cast<size_t>(index)];
    return true;
}

} // namespace tavrin::melvora
