#pragma once

// The layout markups that the editor and its panels hand to the layout engine, word for word, with
// the constants they are applied with. Tests build the editor's trees from them, and the randomized
// markup test mutates them.

#include "plugin/editor/EditorMarkups.h"

#include <map>
#include <string>
#include <vector>

namespace tavrin::test::editorMarkups
{

using Constants = std::map<std::string, std::string>;

// The editor's main layout: a line break, then 15 lines.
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

inline const Constants mainConstants{
    {"headerHeight", "23"}, {"footerHeight", "23"}, {"labelHeight", "24"},   {"advancedWidth", "70"},
    {"advancedMargin", "11"}, {"rotarySize", "[48 51]"}, {"spacerSize", "7"},
};

inline const std::string learnKeyDetecting = "Animation, Cancel size=23";
inline const std::string learnKeyResult = "Apply size=23, Result { Label }, Discard size=23";

// The editor owns the markups it has built so far; they are read from there.
inline const std::string& pitchMatrix = tavrin::melvora::markups::pitchMatrix;
inline const Constants& pitchMatrixConstants = tavrin::melvora::markups::pitchMatrixConstants;

inline const std::string& microtuningEditor = tavrin::melvora::markups::microtuningEditor;

inline const std::string popupMenu =
    "Items margin=[3 1 2 1], Actions height=buttonHeight arrange=horizontal { Add, Delete }";
inline const Constants popupMenuConstants{{"buttonHeight", "21"}};
inline const std::string popupRow =
    "Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred visibility=collapsed }";

// The preference panel: each markup with the path it is applied to and whether the constants go with it.
struct PanelMarkup
{
    std::string path;
    bool withConstants;
    std::string markup;
};

inline const Constants preferenceConstants{
    {"headerHeight", "50"}, {"footerHeight", "headerHeight"}, {"buttonHeight", "23"}};

inline const std::vector<PanelMarkup> preferencePanel{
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

} // namespace tavrin::test::editorMarkups
