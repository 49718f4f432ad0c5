// SPDX-License-Identifier: MIT
#include "bus/InstanceLock.h"

#include "core/Exception.h"
#include "core/LastError.h"

#include <chrono>

#include <windows.h>

namespace platform {

namespace {

// The holder's announcement is a named event beside the mutex, set once it is made known.
std::string announcementName(const std::string &instanceName)
{
    return instanceName + ".announced";
}

} // namespace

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
    auto lock = std::unique_ptr<InstanceLock>(new InstanceLock(quintptr(mutex)));
    lock->m_name = instanceName;
    return lock;
}

InstanceLock::~InstanceLock()
{
    if (m_announcement != 0) {
        ::CloseHandle(HANDLE(m_announcement));
    }
    ::ReleaseMutex(HANDLE(m_handle));
    ::CloseHandle(HANDLE(m_handle));
}

void InstanceLock::announce()
{
    // A start that cannot see it waits its bound and goes on; nothing worse.
    HANDLE event = ::CreateEventA(nullptr, TRUE, TRUE, announcementName(m_name).c_str());
    if (event != nullptr) {
        ::SetEvent(event);
        m_announcement = quintptr(event);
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
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                        DWORD(std::min<qint64>(left.count(), 50)),
                                        QS_SENDMESSAGE) == WAIT_OBJECT_0) {
            MSG message;
            ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    return true;
}

} // namespace platform
