// SPDX-License-Identifier: MIT
#include "bus/MessageBus.h"

#include "AwaitedPeer_unix_p.h"
#include "BusDirectory_unix_p.h"
#include "BusReceiver_unix_p.h"
#include "BusWait_unix_p.h"
#include "SocketIo_unix_p.h"
#include "WindowDescriptor_p.h"
#include "WindowNames_p.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A descriptor is a few names long; anything bigger is not one of ours.
constexpr qsizetype maxDescriptorSize = 1 << 20;
// How long a sender waits before knocking again when a window's backlog is full.
constexpr int backlogRetryMs = 10;

enum class Knock { Connected, Busy, Absent };

// A connection attempt on a non-blocking socket.
Knock knock(int fd, const sockaddr_un &address)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0) {
            return Knock::Connected;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EISCONN) {
            return Knock::Connected;
        }
        if (errno == EAGAIN || errno == EINPROGRESS) {
            return Knock::Busy; // a full backlog: somebody listens there
        }
        return Knock::Absent;
    }
}

sockaddr_un socketAddress(const BusDirectory &directory, WindowHandle handle)
{
    return unixSocketAddress(directory.reach(busSocketName(handle)));
}

bool socketIsLive(const BusDirectory &directory, WindowHandle handle)
{
    UniqueFd fd(newUnixStreamSocket());
    return knock(fd.get(), socketAddress(directory, handle)) != Knock::Absent;
}

std::optional<WindowDescriptor> readDescriptor(const BusDirectory &directory, WindowHandle handle)
{
    // Non-blocking, and regular files only: a FIFO planted under the name must not hang us.
    UniqueFd fd(openAtRetrying(directory.fd(), busDescriptorName(handle),
                               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info
    {
    };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const IoResult step = readSome(fd.get(), buffer, sizeof(buffer));
        if (step.status != IoResult::Done) {
            break;
        }
        bytes.append(buffer, qsizetype(step.bytes));
        if (bytes.size() > maxDescriptorSize) {
            return std::nullopt;
        }
    }
    return parseWindowDescriptor(bytes);
}

bool processIsGone(quint32 pid)
{
    return pid == 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

// Removes a window whose process has died. Checked again right before, because a new window
// may have claimed the handle since it was read.
void removeIfDead(const BusDirectory &directory, WindowHandle handle)
{
    const auto descriptor = readDescriptor(directory, handle);
    if (!descriptor || !processIsGone(descriptor->processId)) {
        return;
    }
    ::unlinkat(directory.fd(), busSocketName(handle).c_str(), 0);
    ::unlinkat(directory.fd(), busDescriptorName(handle).c_str(), 0);
}

std::vector<WindowHandle> listedHandles(const BusDirectory &directory)
{
    std::vector<WindowHandle> handles;
    // A descriptor of its own for the listing, which moves through the directory.
    UniqueFd listing(::openat(directory.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *dir = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (dir == nullptr) {
        return handles;
    }
    listing.release(); // closedir() closes it
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() == 12 && name.substr(8) == ".win") {
            if (const auto handle = parseHandleText(name.substr(0, 8))) {
                handles.push_back(*handle);
            }
        }
    }
    ::closedir(dir);
    return handles;
}

// What is left of a send's time: no limit, or up to a point in time.
class SendDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    explicit SendDeadline(int timeoutMs)
        : m_bounded(timeoutMs >= 0), m_end(Clock::now() + std::chrono::milliseconds(timeoutMs))
    {}

    bool passed() const { return m_bounded && Clock::now() >= m_end; }
    // The time for one wait: -1 without a limit.
    int leftMs() const
    {
        if (!m_bounded) {
            return -1;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now());
        return int(std::max<long long>(0, left.count()));
    }
    int leftMs(int atMost) const
    {
        const int left = leftMs();
        return left < 0 ? atMost : std::min(left, atMost);
    }

private:
    bool m_bounded;
    Clock::time_point m_end;
};

// Answered here means that every byte went out.
BoundedSend::Status sendAll(int fd, const QByteArray &bytes, const SendDeadline &deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const IoResult step = writeSome(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (step.status == IoResult::Done) {
            done += qsizetype(step.bytes);
        } else if (step.status != IoResult::WouldBlock) {
            return BoundedSend::Failed;
        } else if (deadline.passed()) {
            return BoundedSend::TimedOut;
        } else {
            waitServingOwnWindows(fd, POLLOUT, deadline.leftMs());
        }
    }
    return BoundedSend::Answered;
}

BoundedSend receiveResult(int fd, const SendDeadline &deadline)
{
    char bytes[4];
    std::size_t done = 0;
    // The result comes only after the receiver's procedure has run: waiting first spares a
    // read that would find nothing yet.
    waitServingOwnWindows(fd, POLLIN, deadline.leftMs());
    while (done < sizeof(bytes)) {
        const IoResult step = readSome(fd, bytes + done, sizeof(bytes) - done);
        if (step.status == IoResult::Done) {
            done += step.bytes;
        } else if (step.status != IoResult::WouldBlock) {
            return {BoundedSend::Failed}; // closed without an answer
        } else if (deadline.passed()) {
            return {BoundedSend::TimedOut};
        } else {
            waitServingOwnWindows(fd, POLLIN, deadline.leftMs());
        }
    }
    return {BoundedSend::Answered, qint32(getU32(bytes))};
}

BoundedSend send(WindowHandle target, WindowHandle wParam, quint32 dwData, const QByteArray &data,
                 const SendDeadline &deadline)
{
    if (target == 0 || quint64(data.size()) > busMaxDataSize) {
        return {BoundedSend::Failed};
    }
    const BusDirectory directory;
    const sockaddr_un address = socketAddress(directory, target);
    UniqueFd fd(newUnixStreamSocket());
    for (;;) {
        const Knock result = knock(fd.get(), address);
        if (result == Knock::Absent) {
            return {BoundedSend::Failed};
        }
        if (result == Knock::Connected) {
            break;
        }
        if (deadline.passed()) {
            return {BoundedSend::TimedOut};
        }
        waitServingOwnWindows(-1, 0, deadline.leftMs(backlogRetryMs));
    }
    // Whoever listens there gets no byte unless they are us: a socket that another user put
    // under a window's name is no window of this desktop.
    const PeerCredentials receiver = peerCredentials(fd.get());
    if (receiver.userId != busUserId()) {
        return {BoundedSend::Failed};
    }
    const AwaitedPeer awaited(receiver.processId);
    const BoundedSend::Status written =
        sendAll(fd.get(), encodeBusFrame({WM_COPYDATA, wParam, dwData, 0}, data), deadline);
    if (written != BoundedSend::Answered) {
        return {written};
    }
    return receiveResult(fd.get(), deadline);
}

} // namespace

class BusWindow::Private
{
public:
    std::shared_ptr<BusReceiver> receiver;
};

BusWindow::BusWindow(const std::string &className, const std::string &windowName, QObject *parent)
    : QObject(parent), m_d(std::make_unique<Private>())
{
    m_d->receiver = BusReceiver::create(className, windowName);
}

BusWindow::~BusWindow()
{
    m_d->receiver->close();
}

WindowHandle BusWindow::handle() const
{
    return m_d->receiver->handle();
}

void BusWindow::setProcedure(Procedure procedure)
{
    m_d->receiver->setProcedure(std::move(procedure));
}

namespace {

// The first live window whose descriptor satisfies `wanted`; dead entries met on the way are
// removed.
template <typename Predicate> WindowHandle findLiveWindow(Predicate wanted)
{
    const BusDirectory directory;
    for (const WindowHandle handle : listedHandles(directory)) {
        const auto descriptor = readDescriptor(directory, handle);
        if (!descriptor || !wanted(*descriptor)) {
            continue;
        }
        if (socketIsLive(directory, handle)) {
            return handle;
        }
        removeIfDead(directory, handle);
    }
    return 0;
}

} // namespace

WindowHandle findWindow(const std::string &className, const std::string &windowName)
{
    return findLiveWindow([&](const WindowDescriptor &descriptor) {
        return sameWindowName(descriptor.className, className) &&
               sameWindowName(descriptor.windowName, windowName);
    });
}

WindowHandle findWindowOfProcess(const std::string &className, quint32 processId)
{
    return findLiveWindow([&](const WindowDescriptor &descriptor) {
        return descriptor.processId == processId && sameWindowName(descriptor.className, className);
    });
}

bool isWindow(WindowHandle handle)
{
    if (handle == 0) {
        return false;
    }
    return socketIsLive(BusDirectory(), handle);
}

bool isWindowOfProcess(WindowHandle handle, const std::string &className, quint32 processId)
{
    if (handle == 0 || processId == 0) {
        return false;
    }
    const BusDirectory directory;
    const auto descriptor = readDescriptor(directory, handle);
    if (!descriptor || descriptor->processId != processId ||
        !sameWindowName(descriptor->className, className)) {
        return false;
    }
    // The socket's listener, as the kernel tells it, must be the process the descriptor names.
    UniqueFd fd(newUnixStreamSocket());
    if (knock(fd.get(), socketAddress(directory, handle)) != Knock::Connected) {
        return false;
    }
    const PeerCredentials listener = peerCredentials(fd.get());
    return listener.processId == long(processId) && listener.userId == busUserId();
}

std::optional<qint32> sendCopyData(WindowHandle target, WindowHandle wParam, quint32 dwData,
                                   const QByteArray &data)
{
    const BoundedSend sent = send(target, wParam, dwData, data, SendDeadline(-1));
    if (sent.status != BoundedSend::Answered) {
        return std::nullopt;
    }
    return sent.result;
}

BoundedSend sendCopyDataWithin(WindowHandle target, WindowHandle wParam, quint32 dwData,
                               const QByteArray &data, int timeoutMs)
{
    return send(target, wParam, dwData, data, SendDeadline(std::max(0, timeoutMs)));
}

} // namespace platform
