/*
 * Scans the arguments in order and skips the word after each option that takes a value, so
 * "--block -h" asks for no help.
 */
#include "tools/host/HelpArgument.h"

namespace melvora::host
{
bool asksForHelp(const std::vector<std::string>& arguments, TakesValue takesValue)
{
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "-h" || arguments[i] == "--help")
            return true;
        if (takesValue != nullptr && takesValue(arguments[i]))
            ++i;
    }
    return false;
}
} // namespace melvora::host
