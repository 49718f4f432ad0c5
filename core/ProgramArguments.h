// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace platform {

// The command line exactly as the program was given it, program path first. The toolkit
// never sees the arguments, so none of them restyles the program or goes missing.
void setProgramArguments(int argc, char **argv);
std::vector<std::string> programArguments();

} // namespace platform
