// Subcommands of the developer tool. Each takes the arguments after its own
// name and returns the process exit status.
#pragma once

#include <string_view>
#include <vector>

using DevArguments = std::vector<std::string_view>;
