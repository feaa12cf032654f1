#include "framework/ui/RobotoTypefaceLookAndFeel.h"

#include <RobotoFonts.h>

namespace tavrin
{
namespace
{
const juce::String robotoName{"Roboto"};

// A face FreeType cannot read comes back without a name: keep none, so that such fonts fall back to
// JUCE's own choice.
juce::Typeface::Ptr createEmbeddedFace(const char* data, int size)
{
    auto face = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    return face != nullptr && face->getName().isNotEmpty() ? face : nullptr;
}
} // namespace

RobotoTypefaceLookAndFeel::RobotoTypefaceLookAndFeel()
{
    thinTypeface = createEmbeddedFace(RobotoFonts::RobotoThin_ttf, RobotoFonts::RobotoThin_ttfSize);
    lightTypeface = createEmbeddedFace(RobotoFonts::RobotoLight_ttf, RobotoFonts::RobotoLight_ttfSize);
    regularTypeface = createEmbeddedFace(RobotoFonts::RobotoRegular_ttf, RobotoFonts::RobotoRegular_ttfSize);
    mediumTypeface = createEmbeddedFace(RobotoFonts::RobotoMedium_ttf, RobotoFonts::RobotoMedium_ttfSize);
    boldTypeface = createEmbeddedFace(RobotoFonts::RobotoBold_ttf, RobotoFonts::RobotoBold_ttfSize);

    setDefaultSansSerifTypefaceName(robotoName);
}

RobotoTypefaceLookAndFeel::~RobotoTypefaceLookAndFeel() = default;

juce::Typeface::Ptr RobotoTypefaceLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    if (name == robotoName || name == juce::Font::getDefaultSansSerifFontName())
    {
        const auto style = font.getTypefaceStyle();
        juce::Typeface::Ptr face = regularTypeface;

        if (style.equalsIgnoreCase("thin"))
            face = thinTypeface;
        else if (style.equalsIgnoreCase("light"))
            face = lightTypeface;
        else if (style.equalsIgnoreCase("bold"))
            face = boldTypeface;
        else if (style.equalsIgnoreCase("medium"))
            face = mediumTypeface;

        if (face != nullptr)
            return face;
    }

    return juce::LookAndFeel::getTypefaceForFont(font);
}

} // namespace tavrin
