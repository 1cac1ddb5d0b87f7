// The running program's own file and the process's working directory, as
// the system tells them.
#pragma once

#include <string>

// The absolute path of the running executable with every symbolic link
// resolved (Linux's /proc/self/exe); empty when the system does not tell.
std::string own_executable_path();

// The absolute path of the working directory; empty when it cannot be
// found (removed, or too deep).
std::string working_directory_path();
