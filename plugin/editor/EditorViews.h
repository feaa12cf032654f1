#pragma once

// The editor's views, one row each in the order of SelectedViews: the header button that selects a
// view, the view it belongs to (whose button stays lit while it is shown, and which the pitch matrix
// goes back to from it), and the window's layout for it. A view without a button is selected by the
// pitch matrix's microtuning button and its output keys, which switch between that view and the
// view it belongs to. Any thread (read-only).

#include "plugin/processor/SelectedViews.h"

#include <juce_core/juce_core.h>

#include <iterator>

namespace tavrin::melvora
{

struct EditorView
{
    // The button's section under "*/ViewSelector", and its name with "ViewButton" after it; null
    // for a view that the header does not offer.
    const char* button;
    int belongsTo; // a view with a button: its own
    int width;
    int height;
    bool logoContent; // the logo takes the pitch matrix's place
    bool columns;     // the logo, the panel buttons and one of the side columns are shown
    bool microtuning; // the microtuning column replaces the advanced one
    int contentInset; // around the main area's picture or matrix
};

inline constexpr EditorView editorViews[]{
    {"Simple", SelectedViews::simple, 393, 127, true, false, false, 10},
    {"Normal", SelectedViews::normal, 393, 453, false, false, false, 4},
    {"Advanced", SelectedViews::advanced, 474, 453, false, true, false, 4},
    {nullptr, SelectedViews::advanced, 474, 453, false, true, true, 4},
};
static_assert(std::size(editorViews) == SelectedViews::count);

// The view that the pitch matrix selects, and the view its button and keys leave it for.
inline constexpr int matrixView = SelectedViews::microtuning;
inline constexpr int viewLeftFromMatrix = editorViews[matrixView].belongsTo;
static_assert(editorViews[matrixView].button == nullptr && editorViews[viewLeftFromMatrix].button != nullptr);

inline juce::String viewButtonName(const EditorView& view)
{
    return juce::String(view.button) + "ViewButton";
}

// The views in which view's button is lit: itself and the views that belong to it.
inline juce::Array<int> viewsLightingButtonOf(int view)
{
    juce::Array<int> lit;
    for (int other = 0; other < SelectedViews::count; ++other)
        if (editorViews[other].belongsTo == view)
            lit.add(other);
    return lit;
}

} // namespace tavrin::melvora
