// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Texts travel as bytes in the system's 8-bit encoding inside the subsystems (UTF-8 on Linux,
// the ANSI code page on Windows); they become QString only where they meet a widget.
QString fromLocal8Bit(std::string_view bytes);

// Characters that the system's 8-bit encoding cannot hold become '?', as the ANSI
// conversion does; on Linux every character is kept.
std::string toLocal8Bit(const QString &text);

} // namespace platform
