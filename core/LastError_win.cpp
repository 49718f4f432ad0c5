// SPDX-License-Identifier: MIT
#include "core/LastError.h"

#include <windows.h>

namespace platform {

std::string errorText(int errorNumber)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text itself and stores its
    // address through this pointer, hence the cast of &buffer; LocalFree releases it after the
    // copy.
    char *buffer = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                         DWORD(errorNumber), 0, reinterpret_cast<char *>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "(GetLastErrorString failed)";
    }
    std::string text(buffer, length);
    ::LocalFree(buffer);
    return text;
}

std::string LastErrorText()
{
    // The thread's last error is saved before and restored after, since FormatMessageA and
    // LocalFree may change it.
    const DWORD saved = ::GetLastError();
    std::string text = errorText(int(saved));
    ::SetLastError(saved);
    return text;
}

} // namespace platform
