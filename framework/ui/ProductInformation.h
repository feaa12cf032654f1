#pragma once

// What the widget library knows of the product it is part of: a plain value of five texts.

#include <juce_core/juce_core.h>

namespace tavrin
{

struct ProductInformation
{
    ProductInformation() = default;
    ProductInformation(juce::String name, juce::String versionText, juce::String webPage, juce::String manualPath,
                       juce::String manualAddress)
        : productName(std::move(name)),
          version(std::move(versionText)),
          productWebPage(std::move(webPage)),
          localManualPath(std::move(manualPath)),
          manualUrl(std::move(manualAddress))
    {
    }

    bool operator==(const ProductInformation&) const = default;

    juce::String productName;
    juce::String version;         // major.minor.patch+build
    juce::String productWebPage;  // https address of the product's page
    juce::String localManualPath; // the installed PDF manual
    juce::String manualUrl;       // the same manual on the web, when the local file cannot be opened
};

} // namespace tavrin
