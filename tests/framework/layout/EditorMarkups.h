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

inline const Constants& preferenceConstants = tavrin::melvora::markups::preferenceConstants;
inline const auto& preferencePanel = tavrin::melvora::markups::preferencePanel;

} // namespace tavrin::test::editorMarkups
