// SPDX-License-Identifier: MIT
#include "bus/InstanceLock.h"

#include "BusDirectory_unix_p.h"
#include "SocketIo_unix_p.h"
#include "bus/BusWait.h"
#include "core/Exception.h"
#include "core/LastError.h"
#include "core/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

std::string escapedName(const std::string &name)
{
    std::string escaped;
    for (const char c : name) {
        if (c == '%') {
            escaped += "%25";
        } else if (c == '/') {
            escaped += "%2F";
        } else if (c == '\0') {
            escaped += "%00";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A handle of 0 reads as "no lock" to callers, so a lock that lands on a closed standard
// input moves to another number.
UniqueFd avoidingZero(UniqueFd fd)
{
    if (fd.get() != 0) {
        return fd;
    }
    UniqueFd moved(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 1));
    if (!moved.valid()) {
        throw Exception("Cannot open the single-instance lock: " + LastErrorText());
    }
    return moved;
}

bool isLiveProcess(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

void drain(int fd)
{
    char events[4096];
    while (::read(fd, events, sizeof events) > 0) {
    }
}

} // namespace

std::string InstanceLock::lockFilePath(const std::string &instanceName)
{
    return busDirectoryPath() + "/" + escapedName(instanceName) + ".lock";
}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const std::string &instanceName)
{
    const std::string path = lockFilePath(instanceName);
    const int opened = openRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        throw Exception("Cannot open the single-instance lock " + path + ": " + LastErrorText());
    }
    UniqueFd fd = avoidingZero(UniqueFd(opened));
    int locked;
    do {
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        // What a holder before us announced is no longer true.
        if (::ftruncate(fd.get(), 0) != 0) {
            throw Exception("Cannot reset the single-instance lock " + path + ": " +
                            LastErrorText());
        }
        return std::unique_ptr<InstanceLock>(new InstanceLock(quintptr(fd.release())));
    }
    if (errno == EWOULDBLOCK) {
        return nullptr;
    }
    throw Exception("Cannot take the single-instance lock " + path + ": " + LastErrorText());
}

InstanceLock::~InstanceLock()
{
    const UniqueFd lockFile{int(m_handle)}; // closing the descriptor releases the flock
}

void InstanceLock::announce()
{
    const std::string text = std::to_string(::getpid()) + "\n";
    // A start that cannot read it waits its bound and goes on; nothing worse.
    ssize_t written;
    do {
        written = ::pwrite(int(m_handle), text.data(), text.size(), 0);
    } while (written < 0 && errno == EINTR);
}

bool InstanceLock::isAnnounced(const std::string &instanceName)
{
    const UniqueFd fd(openRetrying(lockFilePath(instanceName), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        return false;
    }
    char text[32] = {};
    ssize_t got;
    do {
        got = ::pread(fd.get(), text, sizeof text - 1, 0);
    } while (got < 0 && errno == EINTR);
    // A holder that died left its announcement behind.
    return got > 0 && isLiveProcess(pid_t(std::strtol(text, nullptr, 10)));
}

bool InstanceLock::waitForAnnouncement(const std::string &instanceName, int timeoutMs)
{
    const UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.valid()) {
        return isAnnounced(instanceName);
    }
    // Watching before looking, so that an announcement in between is not missed.
    ::inotify_add_watch(watch.get(), lockFilePath(instanceName).c_str(),
                        IN_MODIFY | IN_CLOSE_WRITE);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!isAnnounced(instanceName)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 ||
            !(waitServingOwnWindows(watch.get(), POLLIN, int(left.count())) & POLLIN)) {
            return isAnnounced(instanceName);
        }
        drain(watch.get());
    }
    return true;
}

} // namespace platform
