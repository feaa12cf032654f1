/*
 * Puts together the record from the fixed name and version, two links made by appending paths to
 * the product web site, and the manual path found on this call.
 */
#include "plugin/editor/MelvoraProductInformation.h"

#include "plugin/editor/LocalManual.h"
#include "plugin/editor/ProductWebSite.h"

namespace tavrin::melvora
{

ProductInformation makeProductInformation()
{
    const juce::String site(productWebSite);
    return {"Melvora", "1.3.0+2007167", site + "/Melvora", findLocalManual().getFullPathName(),
            site + "/wp-content/downloads/Melvora/Melvora_manual.pdf"};
}

} // namespace tavrin::melvora
