#pragma once

// The base look-and-feel filled in for the information panel: the product's information and the
// application logo (one frame, 140 x 56) that the information background shows at half size.
// Message thread.

#include "framework/ui/TvrLookAndFeel.h"

namespace tavrin
{

class AppLogoLookAndFeel : public tvrLookAndFeel
{
public:
    explicit AppLogoLookAndFeel(ProductInformation information);
};

} // namespace tavrin
