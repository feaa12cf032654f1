#pragma once

// Base of the control look-and-feels: the base look-and-feel plus the configuration stack its
// painters draw boxes from. Between paints the stack holds what it was made with. Message thread.

#include "framework/ui/DrawHelpers.h"
#include "framework/ui/TvrLookAndFeel.h"

namespace tavrin
{

class DrawHelperLookAndFeel : public tvrLookAndFeel
{
public:
    explicit DrawHelperLookAndFeel(const DrawHelpers::ConfigurationStack& stack) : configurationStack(stack) {}

    DrawHelpers::ConfigurationStack& getConfigurationStack() { return configurationStack; }

protected:
    DrawHelpers::ConfigurationStack configurationStack;
};

} // namespace tavrin
