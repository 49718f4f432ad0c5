// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

namespace platform {

// The local calendar time of `seconds`, thread-safe.
std::tm localTime(std::time_t seconds);

} // namespace platform
