// SPDX-License-Identifier: MIT
#include "BusReceiver_unix_p.h"

#include "AwaitedPeer_unix_p.h"
#include "BusDirectory_unix_p.h"
#include "BusWait_unix_p.h"
#include "SocketIo_unix_p.h"
#include "WindowDescriptor_p.h"
#include "core/ErrorReport.h"
#include "core/Exception.h"
#include "core/LastError.h"

#include <QAbstractEventDispatcher>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Random handles tried in turn; each retry follows a descriptor name that is already taken.
constexpr int claimAttempts = 64;
// Time allowed for writing the 4-byte result back to a sender.
constexpr int resultWriteLimitMs = 5000;
// Period of the stall timer, which runs only while some connection waits for bytes.
constexpr int stallCheckIntervalMs = 250;
// Upper bound on recycled notifiers kept in m_spareNotifiers; any beyond it are deleted.
constexpr std::size_t maxSpareNotifiers = 4;
// How long accepting stops after accept4 fails for want of descriptors or memory.
constexpr std::chrono::milliseconds acceptPause{100};

// Windows are served by the thread that made them, so the registry is per thread.
std::vector<std::weak_ptr<BusReceiver>> &threadRegistry()
{
    // Weak references, so the registry never keeps a window alive; expired entries are pruned in
    // create.
    thread_local std::vector<std::weak_ptr<BusReceiver>> receivers;
    return receivers;
}

bool hasEventDispatcher()
{
    // Without a dispatcher on this thread no notifiers or timer are made, and only a send's wait
    // serves the receiver.
    return QAbstractEventDispatcher::instance() != nullptr;
}

void writeWholeFile(const BusDirectory &directory, const std::string &name, const QByteArray &bytes)
{
    // O_EXCL and O_NOFOLLOW relative to the directory descriptor: an existing file or link under
    // the name makes the open fail.
    UniqueFd fd(openAtRetrying(directory.fd(), name,
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        throw Exception("Cannot write the window descriptor " + directory.shown(name) + ": " +
                        LastErrorText());
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write counts as failure too; the partial file is removed so no truncated
        // descriptor is left.
        if (n <= 0) {
            const std::string reason = LastErrorText();
            ::unlinkat(directory.fd(), name.c_str(), 0);
            throw Exception("Cannot write the window descriptor " + directory.shown(name) + ": " +
                            reason);
        }
        done += n;
    }
}

WindowHandle randomHandle()
{
    WindowHandle handle = 0;
    while (handle == 0) {
        // Zero is drawn again, since parseHandleText rejects a zero handle.
        handle = QRandomGenerator::system()->generate();
    }
    return handle;
}

} // namespace

void LaterDeleter::operator()(QObject *object) const
{
    // Silenced first so that no further activation or timeout is delivered before the deferred
    // delete.
    if (auto *notifier = qobject_cast<QSocketNotifier *>(object)) {
        notifier->setEnabled(false);
    }
    if (auto *timer = qobject_cast<QTimer *>(object)) {
        timer->stop();
    }
    // Disconnected so that lambdas holding weak receiver pointers cannot run any more.
    object->disconnect();
    object->deleteLater();
}

std::shared_ptr<BusReceiver> BusReceiver::create(const std::string &className,
                                                 const std::string &windowName)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<BusReceiver> receiver(new BusReceiver);
    // Claims before anything is registered: if claim throws, no entry or notifier is left behind.
    receiver->claim(BusDirectory(), className, windowName);
    receiver->startNotifiers();
    auto &registry = threadRegistry();
    std::erase_if(registry, [](const auto &weak) { return weak.expired(); });
    registry.push_back(receiver);
    return receiver;
}

std::vector<std::shared_ptr<BusReceiver>> BusReceiver::ownReceivers()
{
    std::vector<std::shared_ptr<BusReceiver>> receivers;
    for (const auto &weak : threadRegistry()) {
        // Closed receivers are left out even while something still holds them.
        if (auto receiver = weak.lock(); receiver && !receiver->m_closed) {
            receivers.push_back(std::move(receiver));
        }
    }
    return receivers;
}

BusReceiver::~BusReceiver()
{
    close();
}

void BusReceiver::claim(BusDirectory directory, const std::string &className,
                        const std::string &windowName)
{
    // Built once with this process's id; every attempt writes the same bytes.
    const QByteArray descriptor =
        encodeWindowDescriptor({className, windowName, quint32(::getpid())});
    const int at = directory.fd();
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        const WindowHandle handle = randomHandle();
        const std::string socketName = busSocketName(handle);
        const sockaddr_un address = unixSocketAddress(directory.reach(socketName));
        const std::string descriptorName = busDescriptorName(handle);
        // The handle and pid keep temporary names of concurrent claims apart, so O_EXCL fails only
        // on a real leftover.
        const std::string temporary =
            "." + handleText(handle) + "-" + std::to_string(::getpid()) + ".tmp";
        writeWholeFile(directory, temporary, descriptor);
        // link() fails when the name exists, so two windows never end up with one handle.
        const int linked = ::linkat(at, temporary.c_str(), at, descriptorName.c_str(), 0);
        // Saved before unlinkat can overwrite errno.
        const int linkError = errno;
        ::unlinkat(at, temporary.c_str(), 0);
        // Another window holds this handle; the next attempt draws a new one.
        if (linked != 0 && linkError == EEXIST) {
            continue;
        }
        if (linked != 0) {
            throw Exception("Cannot create the window descriptor " +
                            directory.shown(descriptorName) + ": " + errorText(linkError));
        }
        m_handle = handle;
        m_descriptorName = descriptorName;
        // The handle is ours now; a socket file under it was left by a dead window.
        ::unlinkat(at, socketName.c_str(), 0);
        m_listenFd.reset(newUnixStreamSocket());
        // Bound through reach(), so the address stays short whatever the directory's path.
        if (::bind(m_listenFd.get(), reinterpret_cast<const sockaddr *>(&address),
                   sizeof(address)) != 0 ||
            ::listen(m_listenFd.get(), SOMAXCONN) != 0) {
            const std::string reason = LastErrorText();
            ::unlinkat(at, descriptorName.c_str(), 0);
            throw Exception("Cannot listen on the window socket " + directory.shown(socketName) +
                            ": " + reason);
        }
        m_socketName = socketName;
        // Kept so that close removes the entries through the same descriptor and reach() paths
        // stay valid.
        m_directory.emplace(std::move(directory));
        return;
    }
    // Reached only after all 64 attempts found their descriptor name taken.
    throw Exception("Cannot find a free window handle in the message bus directory " +
                    directory.path());
}

void BusReceiver::startNotifiers()
{
    if (!hasEventDispatcher()) {
        return;
    }
    m_listenNotifier.reset(new QSocketNotifier(m_listenFd.get(), QSocketNotifier::Read));
    // Weak pointers in the lambdas keep notifier and timer from holding the receiver alive; after
    // it dies they do nothing.
    std::weak_ptr<BusReceiver> weak = weak_from_this();
    QObject::connect(m_listenNotifier.get(), &QSocketNotifier::activated, m_listenNotifier.get(),
                     [weak] {
                         if (auto self = weak.lock()) {
                             runGuarded([&] { self->acceptPending(); });
                         }
                     });
    // Not started here; updateStallTimer starts it once a connection waits for bytes.
    m_stallTimer.reset(new QTimer);
    m_stallTimer->setInterval(stallCheckIntervalMs);
    QObject::connect(m_stallTimer.get(), &QTimer::timeout, m_stallTimer.get(), [weak] {
        if (auto self = weak.lock()) {
            runGuarded([&] { self->dropStalled(Clock::now()); });
        }
    });
}

void BusReceiver::close()
{
    // The flag makes a second call, such as the destructor's after an explicit close, do nothing.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // The descriptor goes first so that nobody finds a window that is going away.
    if (m_directory) {
        ::unlinkat(m_directory->fd(), m_descriptorName.c_str(), 0);
        ::unlinkat(m_directory->fd(), m_socketName.c_str(), 0);
    }
    // These deleters disable the notifiers, stop the timer, then delete them through the event
    // loop.
    m_listenNotifier.reset();
    m_spareNotifiers.clear();
    m_stallTimer.reset();
    m_listenFd.reset();
    // Connections whose procedure runs are kept alive by service() and still answered.
    for (const auto &connection : m_connections) {
        // A busy connection keeps its descriptor and notifier so answer() can still write the
        // result and release them.
        if (!connection->busy) {
            connection->notifier.reset();
            connection->fd.reset();
        }
    }
    m_connections.clear();
}

void BusReceiver::acceptNext(const std::function<void(UniqueFd)> &take)
{
    // Holds the receiver alive while take runs a procedure that may drop the last outside
    // reference.
    const auto self = shared_from_this();
    while (!m_closed) {
        // Accepted sockets are non-blocking, so reading a slow peer never blocks the thread.
        const int fd = ::accept4(m_listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // An interrupted call or a connection aborted in the backlog is simply retried.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            // EAGAIN or EWOULDBLOCK means the backlog is empty and is not an error.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                pauseAccepting(); // out of descriptors or memory: try again a little later
            }
            return;
        }
        take(UniqueFd(fd));
        // One per call: the listening socket stays readable while more wait, and an empty
        // backlog is not asked again just to hear that it is empty.
        return;
    }
}

void BusReceiver::acceptPending()
{
    acceptNext([this](UniqueFd connection) {
        if (peerCredentials(connection.get()).userId != busUserId()) {
            return; // another user's peer is dropped unheard
        }
        addConnection(std::move(connection));
    });
}

void BusReceiver::deferPending()
{
    acceptNext([this](UniqueFd fd) {
        const PeerCredentials peer = peerCredentials(fd.get());
        // A deferred connection is stored unread, with no notifier and no service call; it counts
        // toward canDefer's limit until served later.
        if (peer.userId != busUserId() || AwaitedPeer::isAwaited(peer.processId)) {
            return;
        }
        auto connection = std::make_shared<BusConnection>();
        connection->fd = std::move(fd);
        connection->lastProgress = Clock::now();
        m_connections.push_back(std::move(connection));
    });
}

void BusReceiver::addConnection(UniqueFd fd)
{
    auto connection = std::make_shared<BusConnection>();
    connection->fd = std::move(fd);
    connection->lastProgress = Clock::now();
    // Stored before service, so that a drop inside service finds it to erase.
    m_connections.push_back(connection);
    // The frame is usually there already: reading it at once saves a trip through the loop,
    // and the notifier and the stall timer are only set up for a peer that keeps us waiting.
    service(connection);
    // Inside a send's wait the wait itself polls it; what it leaves is watched afterwards.
    if (connection->fd.valid() && !connection->busy && !m_closed && !servingOwnWindows()) {
        watch(connection);
    }
}

void BusReceiver::watch(const std::shared_ptr<BusConnection> &connection)
{
    if (hasEventDispatcher()) {
        // A spare notifier is reused when one exists; a new one is made without a socket and given
        // one below.
        if (m_spareNotifiers.empty()) {
            auto notifier = std::unique_ptr<QSocketNotifier, LaterDeleter>(
                new QSocketNotifier(QSocketNotifier::Read));
            std::weak_ptr<BusReceiver> weakSelf = weak_from_this();
            QSocketNotifier *raw = notifier.get();
            // Serves whichever connection the notifier watches at the time.
            QObject::connect(raw, &QSocketNotifier::activated, raw, [weakSelf, raw] {
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                for (const auto &candidate : self->m_connections) {
                    if (candidate->notifier.get() == raw) {
                        // A copy, so the connection outlives its erasure from m_connections during
                        // service; the loop returns at once as the vector may have changed.
                        const auto connection = candidate;
                        runGuarded([&] { self->service(connection); });
                        return;
                    }
                }
            });
            m_spareNotifiers.push_back(std::move(notifier));
        }
        connection->notifier = std::move(m_spareNotifiers.back());
        m_spareNotifiers.pop_back();
        // The socket is set before enabling, so the notifier never watches a stale descriptor.
        connection->notifier->setSocket(connection->fd.get());
        connection->notifier->setEnabled(true);
    }
    // Starts the stall timer if this connection is the first waiting for bytes.
    updateStallTimer();
}

void BusReceiver::watchUnwatched()
{
    // Only connections waiting for bytes are considered, and any that already have a notifier are
    // skipped.
    for (const auto &connection : readableConnections()) {
        if (!connection->notifier) {
            watch(connection);
        }
    }
}

void BusReceiver::release(std::unique_ptr<QSocketNotifier, LaterDeleter> notifier)
{
    if (!notifier) {
        return;
    }
    notifier->setEnabled(false);
    // Kept for reuse only while the pool holds fewer than 4 and the receiver is open; otherwise
    // the deleter disposes of it.
    if (m_spareNotifiers.size() < maxSpareNotifiers && !m_closed) {
        m_spareNotifiers.push_back(std::move(notifier));
    }
}

void BusReceiver::service(const std::shared_ptr<BusConnection> &connection)
{
    // Busy means its procedure runs, perhaps further up this thread's stack; an invalid descriptor
    // means it was dropped.
    if (connection->busy || !connection->fd.valid()) {
        return;
    }
    // Keeps the receiver alive through the procedure that answer() may run.
    const auto self = shared_from_this();
    BusFrameReader &reader = connection->reader;
    for (;;) {
        std::size_t room = 0;
        char *area = reader.space(room);
        if (area == nullptr) {
            break;
        }
        // A small frame usually waits whole: its header and block come in one read. What a
        // peer sends behind its frame is nothing it may expect an answer to.
        std::array<char, 256> first;
        // Before any header byte arrives, a 256-byte read usually takes a whole small frame: 16
        // header plus 40 data bytes fill the header, then feed copies the 40 into a body sized
        // exactly 40.
        const bool fresh = !reader.started();
        const IoResult step = fresh ? readSome(connection->fd.get(), first.data(), first.size())
                                    : readSome(connection->fd.get(), area, room);
        // Nothing more yet; the notifier or a send's wait calls service again when bytes arrive.
        if (step.status == IoResult::WouldBlock) {
            return;
        }
        if (step.status != IoResult::Done) {
            // Closed before a whole frame: a liveness probe, or a peer that gave up.
            drop(connection);
            return;
        }
        if (fresh) {
            reader.feed(first.data(), step.bytes);
        } else {
            reader.commit(step.bytes);
        }
        // Updated only when bytes arrive, so a silent peer nears stallLimit.
        connection->lastProgress = Clock::now();
    }
    // The loop ends only when space gives no area, which is Complete or TooLarge.
    if (reader.state() == BusFrameReader::State::Complete) {
        answer(connection);
    } else {
        drop(connection); // refused before its block was allocated
    }
}

void BusReceiver::answer(const std::shared_ptr<BusConnection> &connection)
{
    // Marked busy before the procedure runs, so a nested wait's service skips it and close keeps
    // its descriptor.
    connection->busy = true;
    if (connection->notifier) {
        connection->notifier->setEnabled(false);
    }
    const BusFrameHeader header = connection->reader.header();
    // The data block is moved out of the reader into the message.
    CopyDataMessage message{header.wParam, header.dwData, connection->reader.takeData()};
    qint32 result = 0;
    // Only copy-data reaches the procedure; any other message gets the default answer 0.
    if (header.message == WM_COPYDATA) {
        const Procedure procedure = m_procedure; // it may be replaced while it runs
        if (procedure) {
            // The result stays 0 when no procedure is set.
            runGuarded([&] { result = procedure(message); });
        }
    }
    char bytes[4];
    // Sent as four little-endian bytes; a result of -1 goes out as ff ff ff ff.
    putU32(bytes, quint32(result));
    // A sender that already left only costs us the write; never a signal.
    writeAllWithin(connection->fd.get(), bytes, sizeof(bytes), resultWriteLimitMs);
    connection->busy = false;
    // One frame per connection: after its answer the connection is closed and removed.
    drop(connection);
}

void BusReceiver::drop(const std::shared_ptr<BusConnection> &connection)
{
    // The notifier is disabled and released before the descriptor it watches is closed.
    release(std::move(connection->notifier));
    connection->fd.reset();
    // Erasing does nothing when close has already cleared the list.
    std::erase(m_connections, connection);
    updateStallTimer();
}

void BusReceiver::dropStalled(Clock::time_point now)
{
    const auto self = shared_from_this();
    // Works on a snapshot, since drop removes entries from m_connections; busy connections are
    // never timed out.
    for (const auto &connection : readableConnections()) {
        // With stallLimit 5 s, a connection last heard at t=10 s is checked from t=15 s on.
        if (now - connection->lastProgress < stallLimit) {
            continue;
        }
        // Bytes that wait unread mean we were busy, not that the peer stalled.
        if (pollOne(connection->fd.get(), POLLIN, 0) & POLLIN) {
            continue;
        }
        drop(connection);
    }
}

std::optional<BusReceiver::Clock::time_point> BusReceiver::nextDeadline() const
{
    std::optional<Clock::time_point> deadline;
    // While accepting is paused, its resumption is itself a deadline for the wait.
    if (!accepting(Clock::now())) {
        deadline = m_acceptPausedUntil;
    }
    for (const auto &connection : m_connections) {
        // Time spent in a procedure does not count toward a stall.
        if (connection->busy) {
            continue;
        }
        const auto due = connection->lastProgress + stallLimit;
        // The earliest of the pause end and every stall due time wins.
        if (!deadline || due < *deadline) {
            deadline = due;
        }
    }
    return deadline;
}

std::vector<std::shared_ptr<BusConnection>> BusReceiver::readableConnections() const
{
    std::vector<std::shared_ptr<BusConnection>> result;
    for (const auto &connection : m_connections) {
        if (!connection->busy && connection->fd.valid()) {
            result.push_back(connection);
        }
    }
    return result;
}

void BusReceiver::pauseAccepting()
{
    // The time is recorded for waits that check accepting(); the loop's notifier is disabled
    // separately.
    m_acceptPausedUntil = Clock::now() + acceptPause;
    if (!m_listenNotifier) {
        return;
    }
    m_listenNotifier->setEnabled(false);
    std::weak_ptr<BusReceiver> weak = weak_from_this();
    // The notifier is the context, so the callback never runs once the notifier is gone; it
    // rechecks that the receiver is open.
    QTimer::singleShot(acceptPause, m_listenNotifier.get(), [weak] {
        if (auto self = weak.lock(); self && !self->m_closed && self->m_listenNotifier) {
            self->m_listenNotifier->setEnabled(true);
        }
    });
}

void BusReceiver::updateStallTimer()
{
    if (!m_stallTimer) {
        return;
    }
    // The timer runs only while at least one connection waits for bytes.
    const bool waiting = !readableConnections().empty();
    if (waiting && !m_stallTimer->isActive()) {
        m_stallTimer->start();
    } else if (!waiting && m_stallTimer->isActive()) {
        m_stallTimer->stop();
    }
}

} // namespace platform
