#pragma once

// Where the information panel sends the user on the web. Both the product page and the manual's web
// address start with this one site, so a move of the site is one edit here. Any thread (read-only).

namespace tavrin::melvora
{

inline constexpr const char* productWebSite = "https://www.tavrin.com";

} // namespace tavrin::melvora
