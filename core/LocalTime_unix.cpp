// SPDX-License-Identifier: MIT
#include "core/LocalTime.h"

namespace platform {

std::tm localTime(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace platform
