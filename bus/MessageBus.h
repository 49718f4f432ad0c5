// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// A window on the message bus: 8 hex digits of a non-zero 32-bit number; 0 is "none".
using WindowHandle = quint32;

inline constexpr quint32 WM_COPYDATA = 0x004A;

// One copy-data send as the receiving window procedure sees it.
struct CopyDataMessage
{
    WindowHandle wParam = 0; // by convention the sender's own window
    quint32 dwData = 0;
    QByteArray data; // the cbData bytes
};

// A window of this process on the bus, served from the Qt event loop (and from inside
// sendCopyData while this process waits for another window).
class BusWindow : public QObject
{
    Q_OBJECT
public:
    // The window procedure: runs once per whole frame received; its result goes back to the
    // sender. It must not throw.
    using Procedure = std::function<qint32(const CopyDataMessage &)>;

    // Creates the window's socket and descriptor in the bus directory; throws
    // platform::Exception with a message that says what failed.
    BusWindow(const std::string &className, const std::string &windowName,
              QObject *parent = nullptr);
    ~BusWindow() override; // removes the window's files

    WindowHandle handle() const;
    void setProcedure(Procedure procedure);

private:
    class Private;
    std::unique_ptr<Private> m_d;
};

// The directory that stands for the desktop: created 0700; refused (platform::Exception)
// when another user owns it or others may read or write it.
QString busDirectory();

// A live window whose class and window name equal these, ignoring ASCII letter case; 0 when
// there is none. Entries of dead processes are skipped (and may be removed).
WindowHandle findWindow(const std::string &className, const std::string &windowName);

// A live window of the given class that the process `processId` owns; 0 when there is none.
// It reaches a program that never registered anywhere, by the process a person can see.
WindowHandle findWindowOfProcess(const std::string &className, quint32 processId);

// True when `handle` names a live window.
bool isWindow(WindowHandle handle);

// True when `handle` is a live window of the class `className` (ignoring ASCII letter case)
// whose descriptor names the process `processId` and whose socket that very process of this
// user listens on: a descriptor that names somebody else's process is not believed.
bool isWindowOfProcess(WindowHandle handle, const std::string &className, quint32 processId);

// A synchronous send: returns the receiver's result once its window procedure has run, or
// nothing when the window does not exist, listens as another user or closed before
// answering. While it waits, sends that reach this process's own windows are served on this
// thread.
//
// A send served so may itself send and wait, one level deeper each time. Past
// maxServingDepth levels a wait serves no send: one from a process that a send of this
// thread waits on is refused (the sender sees the window close without a result), so a peer
// that answers every send with another cannot nest a process until its stack runs out; any
// other waits its turn, served once the nesting has unwound.
inline constexpr int maxServingDepth = 32;
std::optional<qint32> sendCopyData(WindowHandle target, WindowHandle wParam, quint32 dwData,
                                   const QByteArray &data);

// What became of a send with a bound.
struct BoundedSend
{
    enum Status { Answered, Failed, TimedOut };
    Status status = Failed;
    qint32 result = 0; // the receiver's result (Answered only)
};

// sendCopyData, but given up after timeoutMs, for a receiver that may be stopped or hung:
// TimedOut then, even if the frame was already written whole (a receiver that wakes up
// later may still run its procedure on it).
BoundedSend sendCopyDataWithin(WindowHandle target, WindowHandle wParam, quint32 dwData,
                               const QByteArray &data, int timeoutMs);

} // namespace platform
