// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform {

// A string value of the read-only registry. Here: the file named by $TORVANE_REGISTRY (default
// /etc/torvane/registry.reg) in the registry export format, version 4. `keyPath` is the full
// key with its root, as the file's section headers write it, for example
// "HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon" (one backslash between the parts);
// it and `valueName` compare without letter case. A missing file or value gives "", and so
// does a file that is no regular file of at most 1 MiB (said on standard error).
std::string readRegistryString(const std::string &keyPath, const std::string &valueName);

} // namespace platform
