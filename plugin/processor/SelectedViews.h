#pragma once

// The views of the editor, as the state model's `selectedView` holds them. The view buttons select
// simple, normal and advanced; the pitch matrix switches between advanced and microtuning, and the
// advanced button stays lit in both. A saved state holds one of the four.

namespace tavrin::melvora::SelectedViews
{
inline constexpr int simple = 0;
inline constexpr int normal = 1;
inline constexpr int advanced = 2;
inline constexpr int microtuning = 3;
inline constexpr int count = 4;
} // namespace tavrin::melvora::SelectedViews
