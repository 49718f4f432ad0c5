// SPDX-License-Identifier: MIT
#include "bus/InstanceLock.h"

#include "BusDirectory_unix_p.h"
#include "BusWait_unix_p.h"
#include "SocketIo_unix_p.h"
#include "core/Exception.h"
#include "core/LastError.h"
#include "core/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

// What a holder wrote into the lock file: "<pid> <window as 8 hex digits>".
struct Announcement
{
    pid_t processId = 0;
    WindowHandle window = 0;
};

std::string lockFileName(const std::string &instanceName)
{
    return escapedName(instanceName) + ".lock";
}

std::optional<Announcement> readAnnouncement(const std::string &instanceName)
{
    const BusDirectory directory;
    const UniqueFd fd(openAtRetrying(directory.fd(), lockFileName(instanceName),
                                     O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        return std::nullopt;
    }
    char text[64] = {};
    ssize_t got;
    do {
        got = ::pread(fd.get(), text, sizeof text - 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return std::nullopt;
    }
    char *end = nullptr;
    Announcement said;
    said.processId = pid_t(std::strtol(text, &end, 10));
    if (end != nullptr && *end == ' ') {
        said.window = parseHandleText(std::string_view(end + 1).substr(0, 8)).value_or(0);
    }
    return said;
}

std::string linkTarget(const std::string &path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? std::string(target, size_t(length))
                                                        : std::string();
}

// Its real and effective user, from the "Uid:" line of its status. (The owner of its /proc
// folder would not do: a process that changed its user shows as root's there.)
bool isOurUsersProcess(pid_t pid)
{
    const UniqueFd fd(
        openRetrying("/proc/" + std::to_string(pid) + "/status", O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    char text[4096] = {};
    std::size_t done = 0;
    for (;;) {
        const IoResult step = readSome(fd.get(), text + done, sizeof text - 1 - done);
        if (step.status != IoResult::Done || (done += step.bytes) == sizeof text - 1) {
            break;
        }
    }
    const char *line = std::strstr(text, "\nUid:");
    if (line == nullptr) {
        return false;
    }
    char *end = nullptr;
    const long real = std::strtol(line + 5, &end, 10);
    const long effective = std::strtol(end, nullptr, 10);
    return real == busUserId() && effective == busUserId();
}

// The kernel's own word for the executable file, so that a copy elsewhere, or a file that
// has been replaced since the process started, counts as another executable.
bool runsOurExecutable(pid_t pid)
{
    const std::string theirs = linkTarget("/proc/" + std::to_string(pid) + "/exe");
    return !theirs.empty() && theirs == linkTarget("/proc/self/exe");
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
    return BusDirectory().shown(lockFileName(instanceName));
}

struct InstanceLock::State
{
    UniqueFd file; // closing the descriptor releases the flock
};

InstanceLock::InstanceLock(std::unique_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const std::string &instanceName)
{
    const BusDirectory directory;
    const std::string name = lockFileName(instanceName);
    const std::string path = directory.shown(name);
    const int opened =
        openAtRetrying(directory.fd(), name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
        return std::unique_ptr<InstanceLock>(
            new InstanceLock(std::make_unique<State>(State{std::move(fd)})));
    }
    if (errno == EWOULDBLOCK) {
        return nullptr;
    }
    throw Exception("Cannot take the single-instance lock " + path + ": " + LastErrorText());
}

InstanceLock::~InstanceLock() = default;

quintptr InstanceLock::handle() const
{
    return quintptr(m_state->file.get());
}

void InstanceLock::announce(WindowHandle window)
{
    const std::string text = std::to_string(::getpid()) + " " + handleText(window) + "\n";
    // A start that cannot read it waits its bound and goes on; nothing worse.
    ssize_t written;
    do {
        written = ::pwrite(m_state->file.get(), text.data(), text.size(), 0);
    } while (written < 0 && errno == EINTR);
}

bool InstanceLock::isAnnounced(const std::string &instanceName)
{
    // A holder that died left its announcement behind.
    const std::optional<Announcement> said = readAnnouncement(instanceName);
    return said && isLiveProcess(said->processId);
}

WindowHandle InstanceLock::announcedWindow(const std::string &instanceName,
                                           const std::string &className)
{
    const std::optional<Announcement> said = readAnnouncement(instanceName);
    // A dead process has no status to read, so the user check also turns it away.
    if (!said || said->window == 0 || !isOurUsersProcess(said->processId) ||
        !runsOurExecutable(said->processId) ||
        !isWindowOfProcess(said->window, className, quint32(said->processId))) {
        return 0;
    }
    return said->window;
}

bool InstanceLock::waitForAnnouncement(const std::string &instanceName, int timeoutMs)
{
    const UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.valid()) {
        return isAnnounced(instanceName);
    }
    // Watching before looking, so that an announcement in between is not missed.
    const BusDirectory directory;
    ::inotify_add_watch(watch.get(), directory.reach(lockFileName(instanceName)).c_str(),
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
