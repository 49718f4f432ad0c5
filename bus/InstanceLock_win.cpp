// SPDX-License-Identifier: MIT
#include "bus/InstanceLock.h"

#include "WindowNames_p.h"
#include "core/Exception.h"
#include "core/LastError.h"

#include <algorithm>
#include <chrono>

#include <windows.h>

namespace platform {

namespace {

// The holder's announcement: a named event beside the mutex, set once it is made known.
std::string announcementName(const std::string &instanceName)
{
    return instanceName + ".announced";
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return text;
}

std::string fileNameOf(const std::string &path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file name of a process's executable, lower-cased; empty when it cannot be read.
std::string executableNameOf(DWORD processId)
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return {};
    }
    char path[MAX_PATH * 2] = {};
    DWORD size = DWORD(sizeof path);
    const bool read = ::QueryFullProcessImageNameA(process, 0, path, &size) != 0;
    ::CloseHandle(process);
    return read ? lowered(fileNameOf(std::string(path, size))) : std::string();
}

std::string ownExecutableName()
{
    char path[MAX_PATH * 2] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, DWORD(sizeof path));
    return lowered(fileNameOf(std::string(path, length)));
}

} // namespace

struct InstanceLock::State
{
    std::string name;
    HANDLE mutex = nullptr;
    HANDLE announcement = nullptr;
};

InstanceLock::InstanceLock(std::unique_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const std::string &instanceName)
{
    if (HANDLE existing = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, instanceName.c_str())) {
        ::CloseHandle(existing);
        return nullptr;
    }
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, instanceName.c_str());
    if (mutex == nullptr) {
        throw Exception("Cannot create the single-instance mutex " + instanceName + ": " +
                        LastErrorText());
    }
    // Another start may have created it between the two calls.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(
        new InstanceLock(std::make_unique<State>(State{instanceName, mutex, nullptr})));
}

InstanceLock::~InstanceLock()
{
    if (m_state->announcement != nullptr) {
        ::CloseHandle(m_state->announcement);
    }
    ::ReleaseMutex(m_state->mutex);
    ::CloseHandle(m_state->mutex);
}

quintptr InstanceLock::handle() const
{
    return quintptr(m_state->mutex);
}

void InstanceLock::announce(WindowHandle)
{
    // The window needs no naming here: a later start finds it among the windows of processes
    // that run the same executable. A start that cannot see the event waits its bound.
    if (m_state->announcement == nullptr) {
        m_state->announcement =
            ::CreateEventA(nullptr, TRUE, TRUE, announcementName(m_state->name).c_str());
    }
}

bool InstanceLock::isAnnounced(const std::string &instanceName)
{
    HANDLE event = ::OpenEventA(SYNCHRONIZE, FALSE, announcementName(instanceName).c_str());
    if (event == nullptr) {
        return false;
    }
    const bool set = ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    ::CloseHandle(event);
    return set;
}

WindowHandle InstanceLock::announcedWindow(const std::string &, const std::string &className)
{
    // A window of the host link's class whose process runs an executable of our file name,
    // other than this process: what the mutex's name stands for.
    struct Search
    {
        std::string className;
        std::string executable;
        HWND found;
    } search{className, ownExecutableName(), nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto &wanted = *reinterpret_cast<Search *>(parameter);
            char name[257] = {};
            const int length = ::GetClassNameA(window, name, int(sizeof name));
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (sameWindowName(std::string_view(name, std::size_t(std::max(length, 0))),
                               wanted.className) &&
                owner != ::GetCurrentProcessId() && executableNameOf(owner) == wanted.executable) {
                wanted.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return WindowHandle(reinterpret_cast<UINT_PTR>(search.found));
}

bool InstanceLock::waitForAnnouncement(const std::string &instanceName, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!isAnnounced(instanceName)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Sends to this thread's windows are served meanwhile; the event may not exist yet,
        // so it is looked for again in short steps.
        const DWORD step = DWORD(std::min<long long>(left.count(), 50));
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, step, QS_SENDMESSAGE) == WAIT_OBJECT_0) {
            MSG message;
            ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    return true;
}

} // namespace platform
