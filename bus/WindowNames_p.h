// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace platform {

// Whether two window class names, or two window names, are one: the desktop compares them
// without the letter case of A to Z.
bool sameWindowName(std::string_view a, std::string_view b);

} // namespace platform
