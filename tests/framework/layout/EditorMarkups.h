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

// The editor owns the markups it has built; they are read from there.
inline const std::string& main = tavrin::melvora::markups::main;
inline const Constants& mainConstants = tavrin::melvora::markups::mainConstants;
inline const std::string& learnKeyDetecting = tavrin::melvora::markups::learnKeyDetecting;
inline const std::string& learnKeyResult = tavrin::melvora::markups::learnKeyResult;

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
