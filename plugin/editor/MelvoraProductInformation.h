#pragma once

// The product information record that the information panel shows and opens: name, version, the
// product page, the installed manual (wherever this system keeps it) and the manual on the web.
// Message thread (the manual is looked up in the file system each time).

#include "framework/ui/ProductInformation.h"

namespace tavrin::melvora
{

ProductInformation makeProductInformation();

} // namespace tavrin::melvora
