/*
 * Builds the plug-in's box configuration once, on first use, and hands out draw stacks made from
 * it.
 */
#include "plugin/editor/DefaultDrawConfiguration.h"

namespace tavrin::melvora
{

const DrawHelpers::Configuration& defaultConfiguration()
{
    // A function-local static, so the lambda runs once and C++ makes its initialisation
    // thread-safe.
    static const DrawHelpers::Configuration configuration = []
    {
        DrawHelpers::Configuration c;
        c.enabled.fillColour = juce::Colour(0xff363636);
        c.enabled.topShadowColour = juce::Colour(0x99171817);
        c.enabled.sideShadowColour = juce::Colour(0x33171817);
        c.enabled.shadowWidth = 6.0f;
        return c;
    }();
    return configuration;
}

DrawHelpers::ConfigurationStack defaultDrawConfiguration()
{
    return DrawHelpers::ConfigurationStack{defaultConfiguration()};
}

} // namespace tavrin::melvora
