// SPDX-License-Identifier: MIT
#include "core/ProcessWait.h"

#include <windows.h>

namespace platform {

std::optional<int> waitForProcess(qint64 pid)
{
    if (pid <= 0 || pid > qint64(MAXDWORD)) {
        return std::nullopt;
    }
    // Waiting needs SYNCHRONIZE alone; the exit code is read where the system also allows it.
    HANDLE process =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (process == nullptr) {
        process = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    }
    if (process == nullptr) {
        return std::nullopt;
    }
    ::WaitForSingleObject(process, INFINITE);
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(process, &exitCode)) {
        exitCode = 0;
    }
    ::CloseHandle(process);
    return int(exitCode);
}

} // namespace platform
