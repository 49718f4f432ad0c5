// SPDX-License-Identifier: MIT
#include "core/BrokenPipe.h"

namespace platform {

void ignoreBrokenPipes()
{
    // A write to a pipe without a reader fails with an error here; no signal ends the process.
}

} // namespace platform
