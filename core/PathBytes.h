// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

namespace platform {

// File-system paths travel as the file system's own bytes (the system's 8-bit encoding, like
// every other text), so that a path under a folder such as "Δάσκαλος" stays the same path
// from end to end.
std::string pathBytes(const QString &path);

// The path that these bytes name.
QString pathFromBytes(const std::string &bytes);

} // namespace platform
