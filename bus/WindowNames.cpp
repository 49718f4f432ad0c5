// SPDX-License-Identifier: MIT
#include "WindowNames_p.h"

#include <algorithm>

namespace platform {

bool sameWindowName(std::string_view a, std::string_view b)
{
    // Only ASCII A to Z are lowered; every other byte, including values above 0x7F, must match
    // exactly.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace platform
