// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

namespace platform {

// File-system paths travel as the file system's own bytes, so that a path under a folder
// such as "Δάσκαλος" stays the same path from end to end; texts stay Windows-1252.
std::string pathBytes(const QString &path);

// The path that these bytes name. Bytes that are no UTF-8 came from a Windows-form peer and
// are read as Windows-1252.
QString pathFromBytes(const std::string &bytes);

} // namespace platform
