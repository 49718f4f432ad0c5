// SPDX-License-Identifier: MIT
#pragma once

#include "BusDirectory_unix_p.h"
#include "BusFrame_p.h"
#include "bus/MessageBus.h"
#include "core/UniqueFd.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace platform {

// Deletes a Qt object through the event loop, after silencing it: it may be the very
// notifier whose signal is being delivered.
struct LaterDeleter
{
    void operator()(QObject *object) const;
};

// One connection that reached a window: a frame being read, then the procedure's result.
struct BusConnection
{
    UniqueFd fd;
    BusFrameReader reader;
    std::chrono::steady_clock::time_point lastProgress;
    bool busy = false; // its window procedure is running
    std::unique_ptr<QSocketNotifier, LaterDeleter> notifier;
};

// The receiving side of one window: its listening socket and files, the connections it has
// accepted, and the procedure that answers their frames. It is served from two places on its
// thread: Qt's event loop (socket notifiers) and the wait of a send from that thread; both use
// the same non-blocking steps, so either may pick up where the other stopped.
class BusReceiver : public std::enable_shared_from_this<BusReceiver>
{
public:
    using Procedure = BusWindow::Procedure;
    using Clock = std::chrono::steady_clock;
    // A peer that sends nothing for this long in the middle of a frame is dropped.
    static constexpr std::chrono::seconds stallLimit{5};
    // Connections held at once; past the nesting bound the rest stay in the backlog.
    static constexpr std::size_t maxConnections = 256;

    // Claims a handle, writes the descriptor and listens; throws platform::Exception.
    static std::shared_ptr<BusReceiver> create(const std::string &className,
                                               const std::string &windowName);
    // The live receivers of the calling thread.
    static std::vector<std::shared_ptr<BusReceiver>> ownReceivers();

    BusReceiver(const BusReceiver &) = delete;
    BusReceiver &operator=(const BusReceiver &) = delete;
    ~BusReceiver();

    WindowHandle handle() const { return m_handle; }
    int listenDescriptor() const { return m_listenFd.get(); }
    void setProcedure(Procedure procedure) { m_procedure = std::move(procedure); }

    // Removes the window's files and stops listening; connections whose procedure runs
    // still get their result. Safe to call more than once.
    void close();

    // Each takes the next connection that waits, if any.
    void acceptPending();
    // Past the nesting bound: takes the next connection without serving it. A send from a
    // process that this thread waits on would only nest deeper and is closed unheard (its
    // sender sees the window go without a result); any other waits for a shallower level.
    void deferPending();
    // Whether deferPending may take more: past this many the rest wait in the backlog.
    bool canDefer() const { return m_connections.size() < maxConnections; }
    // Reads what the connection has; once its frame is whole, runs the procedure and answers.
    void service(const std::shared_ptr<BusConnection> &connection);
    void dropStalled(Clock::time_point now);
    // When the next stalled peer may be dropped, or accepting resumes after a pause.
    std::optional<Clock::time_point> nextDeadline() const;
    // False for a while after accepting failed for want of descriptors or memory, so that a
    // listening socket that stays readable does not keep the thread spinning.
    bool accepting(Clock::time_point now) const { return now >= m_acceptPausedUntil; }
    // The connections waiting for bytes (not those whose procedure runs).
    std::vector<std::shared_ptr<BusConnection>> readableConnections() const;
    // Lets Qt's loop serve the connections that a wait accepted and left half read.
    void watchUnwatched();

private:
    BusReceiver() = default;
    void acceptNext(const std::function<void(UniqueFd)> &take);
    void claim(BusDirectory directory, const std::string &className, const std::string &windowName);
    void startNotifiers();
    void addConnection(UniqueFd fd);
    void watch(const std::shared_ptr<BusConnection> &connection);
    void release(std::unique_ptr<QSocketNotifier, LaterDeleter> notifier);
    void drop(const std::shared_ptr<BusConnection> &connection);
    void answer(const std::shared_ptr<BusConnection> &connection);
    void updateStallTimer();
    void pauseAccepting();

    WindowHandle m_handle = 0;
    std::optional<BusDirectory> m_directory; // where the entries below were made
    std::string m_socketName;
    std::string m_descriptorName;
    UniqueFd m_listenFd;
    Procedure m_procedure;
    bool m_closed = false;
    Clock::time_point m_acceptPausedUntil{};
    std::vector<std::shared_ptr<BusConnection>> m_connections;
    std::unique_ptr<QSocketNotifier, LaterDeleter> m_listenNotifier;
    // Notifiers of finished connections, kept to serve the next ones: making and deleting
    // one per connection cost more than the rest of the receiving.
    std::vector<std::unique_ptr<QSocketNotifier, LaterDeleter>> m_spareNotifiers;
    std::unique_ptr<QTimer, LaterDeleter> m_stallTimer;
};

} // namespace platform
