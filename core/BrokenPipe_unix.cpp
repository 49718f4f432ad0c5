// SPDX-License-Identifier: MIT
#include "core/BrokenPipe.h"

#include <csignal>

namespace platform {

void ignoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace platform
