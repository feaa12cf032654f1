#pragma once

// The views of the editor, as the state model's `selectedView` holds them. The view buttons select
// simple, normal and advanced; the pitch matrix switches between advanced and microtuning, and the
// advanced button stays lit in both. A saved state holds one of the `count` views; whatever is
// indexed by view (the editor's table of views) has `count` entries in this order.

namespace tavrin::melvora::SelectedViews
{
enum : int
{
    simple,
    normal,
    advanced,
    microtuning,
    count
};
} // namespace tavrin::melvora::SelectedViews
