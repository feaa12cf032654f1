#pragma once

// The layouts of the editor's parts, with the constants they are applied with. Kept apart so that the
// layout engine's tests build the very trees the editor builds. Any thread (read-only).

#include <map>
#include <string>

namespace tavrin::melvora::markups
{

// The window: header, content (the main area and the two side columns) and footer. It starts with a
// line break, so that the diagnostics' line numbers are those of the lines below.
inline const std::string main = R"markup(
Header arrange = horizontal height = headerHeight{
    ViewSelector arrange = horizontal width = 75 { Simple, Normal, Advanced },
    spacer1,
    InputScale arrange = horizontal childSpacerSize = 2 {
        Label,
        Root width = 50 {
            UpDown justification = left width = 12 padding = 2 childSpacerSize = 1 { Up, Down } },
        Scale width = 80 },
    LearnKey width = 120 { Component margin = [0 30 0 0] },
    Logo width = advancedWidth margin = [0 advancedMargin 0 0] },
Content arrange = horizontal{ MainContent{ Component }, Advanced width = advancedWidth margin = [0 advancedMargin 0 0] childSpacerSize = 2 { Group1 padding = [0 spacerSize] childSpacerPlacement = inBetween{ Sensitivity{ Label height = labelHeight, Slider size = rotarySize }, Transients{ Label height = labelHeight, Slider size = rotarySize }, Smoothing{ Label height = labelHeight, Slider size = rotarySize } }, Group2 padding = [0 spacerSize] {
        DryWet { Label height = labelHeight, Slider size = rotarySize }
    } },
    Microtuning width = <advancedWidth + advancedMargin> },
Footer arrange = horizontal height = footerHeight{ PitchCorrect width = 75, spacer1, OutputScale arrange = horizontal childSpacerSize = 2 { Label, Root width = 50 { Label }, Scale width = 80 }, Transpose arrange = horizontal childSpacerSize = 2 width = 120 { Label, Value arrange = horizontal{ UpDown width = 12 padding = 2 childSpacerSize = 1 { Up, Down }, Editor width = 60 } }, ProductInformation width = advancedWidth margin = [0 advancedMargin 0 0] arrange = horizontal height = footerHeight{ Preferences, Help } })markup";

inline const std::map<std::string, std::string> mainConstants{
    {"headerHeight", "23"},   {"footerHeight", "23"},    {"labelHeight", "24"}, {"advancedWidth", "70"},
    {"advancedMargin", "11"}, {"rotarySize", "[48 51]"}, {"spacerSize", "7"},
};

// The learn-key area while a detection runs, and while its result waits to be applied or discarded.
inline const std::string learnKeyDetecting = "Animation, Cancel size=23";
inline const std::string learnKeyResult = "Apply size=23, Result { Label }, Discard size=23";

// Top: the input keys and the microtuning button; below, the grid and the output keys to its right.
inline const std::string pitchMatrix =
    "Main { Top childSpacerSize=spacerSize arrange=horizontal height=keyboardSize { Keyboard "
    "childSpacerSize=spacerSize arrange=horizontal, Microtuning width=keyboardSize }, Content arrange=horizontal { "
    "Matrix arrange=horizontal, Left margin=[spacerSize 0 0 0] width=keyboardSize { Keyboard "
    "childSpacerSize=spacerSize } } }";

inline const std::map<std::string, std::string> pitchMatrixConstants{{"spacerSize", "3"}, {"keyboardSize", "31"}};

// The preset box above the twelve sliders.
inline const std::string microtuningEditor =
    "Main margin=[4 0 4 4] childSpacerSize=3 { Presets height=31, Sliders childSpacerSize=3 }";

// The preference panel: each markup with the section it goes into and whether the constants apply.
inline const std::map<std::string, std::string> preferenceConstants{
    {"headerHeight", "50"}, {"footerHeight", "headerHeight"}, {"buttonHeight", "23"}};

struct PreferenceMarkup
{
    const char* path;
    bool withConstants;
    const char* markup;
};

inline const PreferenceMarkup preferencePanel[] = {
    {"", true, "Header height=headerHeight, Content, Footer height=footerHeight"},
    {"Header", false, "Content arrange=horizontal childSpacerSize=7 { Logo width=70, PreferencesLabel width=80 }"},
    {"Content", false, "Preferences padding=[0 30 0 30] childSpacerPlacement=all, Separator height=1"},
    {"Footer", true,
     "Content padding=[0 30 0 30] childSpacerPlacement=beforeAndAfter { Buttons height=buttonHeight "
     "arrange=horizontal childSpacerSize=7 { OkButton, ApplyButton, CancelButton } }"},
    {"Content/Preferences", true,
     "MidiQuantizationRange arrange=horizontal height=buttonHeight childSpacerSize=7 { Label, ComboBox width=100 } "},
    {"Content/Preferences", true,
     "MidiInputIsActive arrange=horizontal height=buttonHeight childSpacerSize=7 { Label, ButtonFrame width=100 "
     "childSpacerPlacement=beforeAndAfter { Button relativeSize=[0.8 0.8]}} "},
    {"Content/Preferences", true,
     "MIDIToHostPropagation arrange=horizontal height=buttonHeight childSpacerSize=7 { Label, ButtonFrame width=100 "
     "childSpacerPlacement=beforeAndAfter { Button relativeSize=[0.8 0.8]}} "},
};

} // namespace tavrin::melvora::markups
