// SPDX-License-Identifier: MIT
#include "core/Registry.h"

#include <string_view>
#include <vector>

#include <windows.h>

namespace platform {

namespace {

constexpr std::string_view localMachine = "HKEY_LOCAL_MACHINE\\";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.data(), int(prefix.size()),
                            prefix.data(), int(prefix.size())) == CSTR_EQUAL;
}

} // namespace

std::string readRegistryString(const std::string &keyPath, const std::string &valueName)
{
    // Only the local machine's keys are read; the system refuses a key path that starts with
    // a backslash, so the root and its separator go.
    if (!startsWithIgnoringCase(keyPath, localMachine)) {
        return {};
    }
    const std::string subKey = keyPath.substr(localMachine.size());
    HKEY key = nullptr;
    // The 32-bit view: the host system is a 32-bit program, and its installer writes there.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    std::string value;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        std::vector<char> bytes(size + 1, '\0');
        if (::RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                               reinterpret_cast<BYTE *>(bytes.data()), &size) == ERROR_SUCCESS) {
            value.assign(bytes.data()); // up to the terminator the value may or may not carry
        }
    }
    ::RegCloseKey(key);
    return value;
}

} // namespace platform
