// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// A write to a pipe whose reader has gone fails with an error instead of ending the process.
void ignoreBrokenPipes();

} // namespace platform
