#pragma once

// The tools' rule for help: "-h" or "--help" asks for the usage wherever it stands as an argument of
// its own, but not as the value of an option that takes one ("--block -h" is a wrong block size).
// Read from the bytes, before any other check, so that help comes first whatever else is given.
// Plain C++; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace melvora::host
{
// Whether an option takes the argument after it as its value.
using TakesValue = bool (*)(std::string_view option);

// arguments: without the program's name. takesValue: nullptr for a tool whose options take no value.
bool asksForHelp(const std::vector<std::string>& arguments, TakesValue takesValue = nullptr);
} // namespace melvora::host
