// SPDX-License-Identifier: MIT
#pragma once

#include "bus/MessageBus.h"

#include <QtGlobal>

#include <memory>
#include <string>

namespace platform {

// The single-instance lock. Linux: an exclusive flock on `<bus dir>/<escaped name>.lock`; the
// open descriptor is the lock handle, and the kernel releases it when the process dies,
// however it dies. The file itself stays, since removing a lock file races with its next user.
// Windows: the named mutex of that name, owned by the holder.
class InstanceLock
{
public:
    // The lock, or nullptr when another process holds it. One atomic flock decides, so of
    // many simultaneous starts exactly one gets it. Throws platform::Exception (with the
    // reason) when the bus directory or the lock file cannot be used.
    static std::unique_ptr<InstanceLock> tryAcquire(const std::string &instanceName);

    // Linux: the lock file for a name: '%' and '/' (and NUL) are written as %25, %2F and %00,
    // so that any name is one file in the bus directory and distinct names stay distinct.
    static std::string lockFilePath(const std::string &instanceName);

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock(); // releases the lock

    // The lock handle, never 0: the lock file's open descriptor, or the mutex's handle.
    quintptr handle() const;

    // Tells later starts that the holder has made itself known (to the host server, say):
    // the lock file then names this process and its host-link window, so that a later start
    // reaches it also where no server knows it.
    void announce(WindowHandle window);
    // True while a live holder has announced itself for this name.
    static bool isAnnounced(const std::string &instanceName);
    // The window that the holder announced, once it has proved to be the holder's: a live
    // window of `className` whose socket the announcing process listens on, a process of
    // this user that runs the same executable as this one. 0 for anything else (a stale or
    // planted entry, a dead process, another program), which is never to be sent to.
    static WindowHandle announcedWindow(const std::string &instanceName,
                                        const std::string &className);
    // Waits until a live holder announces itself, at most timeoutMs, serving this thread's
    // bus windows meanwhile; false when none did in time.
    static bool waitForAnnouncement(const std::string &instanceName, int timeoutMs);

private:
    struct State; // what the platform holds for the lock
    explicit InstanceLock(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace platform
