/*
 * Fills the base look-and-feel with the given product information and a one-frame logo decoded
 * from embedded PNG data.
 */
#include "framework/ui/AppLogoLookAndFeel.h"

#include "framework/ui/EmbeddedPng.h"

#include <UiArtwork.h>

namespace tavrin
{

AppLogoLookAndFeel::AppLogoLookAndFeel(ProductInformation information)
{
    setProductInformation(std::move(information));

    auto logo = std::make_unique<ImageFrameList>();
    logo->addFrame(loadEmbeddedPng(UiArtwork::AppLogo_png, UiArtwork::AppLogo_pngSize));
    setLogo(std::move(logo));
}

} // namespace tavrin
