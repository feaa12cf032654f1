#pragma once

// The text block behind the information panel: a title given by the owner and a two-line footer
// (copyright year, maker's name) made once at construction. It paints nothing itself; the base
// look-and-feel draws it, through tvrLookAndFeelMethods. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class UnityBackgroundComponent : public juce::Component
{
public:
    struct tvrLookAndFeelMethods
    {
        virtual void drawUnityBackground(juce::Graphics& g, UnityBackgroundComponent& component, bool showVersion) = 0;

    protected:
        ~tvrLookAndFeelMethods() = default;
    };

    static constexpr const char* copyrightWord = "\xc2\xa9"; // the copyright sign, UTF-8
    static constexpr const char* makerName = "Tavrin";

    explicit UnityBackgroundComponent(const juce::TextLayout& title);

    void setTitleLayout(const juce::TextLayout& title) { titleLayout = title; }
    const juce::TextLayout& getTitleLayout() const { return titleLayout; }
    const juce::TextLayout& getFooterLayout() const { return footerLayout; }

private:
    juce::TextLayout titleLayout;
    juce::TextLayout footerLayout;
};

} // namespace tavrin
