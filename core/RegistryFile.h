// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A string value in the text of a file in the registry export format, version 4: `keyPath` is
// the full key with its root, as the section headers write it; it and `valueName` compare
// without letter case. The last of repeated values wins; nothing when the key or value is absent.
std::optional<std::string> findRegistryString(std::string_view fileText, std::string_view keyPath,
                                              std::string_view valueName);

} // namespace platform
