// SPDX-License-Identifier: MIT
#include "BusDirectory_unix_p.h"
#include "BusFrame_p.h"
#include "PeerProcess.h"
#include "SocketIo_unix_p.h"
#include "WindowDescriptor_p.h"
#include "bus/MessageBus.h"
#include "common/TestBusDirectory.h"
#include "core/Exception.h"
#include "core/UniqueFd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// Turns a handle into the text that names its files in the bus directory (followed by ".sock" or
// ".win") and that the peer's "send" command takes as its target.
QString hexHandle(WindowHandle handle)
{
    return QString::fromStdString(handleText(handle));
}

// What a window procedure of this process saw.
struct Received
{
    // Every message the procedure got, in arrival order; tests compare its size to show that a
    // send was served exactly once, or not at all.
    std::vector<CopyDataMessage> messages;
};

// The procedure captures `received` by reference, so callers declare the Received before the
// window to keep it alive as long as the window. The fixed class and window names are what
// deepDirectoryHoldsWindows searches for.
std::unique_ptr<BusWindow> recordingWindow(Received &received, qint32 result = 0)
{
    auto window = std::make_unique<BusWindow>("TestClass", "TestWindow");
    window->setProcedure([&received, result](const CopyDataMessage &message) {
        received.messages.push_back(message);
        return result;
    });
    return window;
}

// A connection of our own making to a window, for peers that misbehave on purpose.
UniqueFd rawConnect(WindowHandle handle)
{
    // The socket path comes from the same directory lookup the bus uses. A failed connect yields
    // an empty UniqueFd, which probesAndCutShortFramesAreIgnored checks with valid().
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const BusDirectory directory;
    const sockaddr_un address = unixSocketAddress(directory.reach(busSocketName(handle)));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        return UniqueFd();
    }
    return fd;
}

void rawWrite(int fd, const QByteArray &bytes)
{
    // MSG_NOSIGNAL makes writing to a connection the window already closed fail with an error
    // instead of raising SIGPIPE in the test process. The whole buffer has to go out in one call.
    QVERIFY(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size());
}

QByteArray header(quint32 cbData)
{
    // Keeps the first 12 bytes of a real frame with an empty block and puts the given length after
    // them, in host byte order, as the declared block size. Tests can then announce more or fewer
    // bytes than they send: header(10) followed by "12345" promises 10 bytes and delivers 5.
    return encodeBusFrame({WM_COPYDATA, 1, 2, 0}, {}).left(12) +
           QByteArray(reinterpret_cast<const char *>(&cbData), 4);
}

// The result a window sent back on a raw connection, or nothing within ten seconds.
std::optional<qint32> rawResult(int fd)
{
    // A timeout and a read shorter than four bytes both count as no result.
    qint32 result = 0;
    if (!(pollOne(fd, POLLIN, 10000) & POLLIN) ||
        ::recv(fd, &result, sizeof(result), 0) != ssize_t(sizeof(result))) {
        return std::nullopt;
    }
    return result;
}

// True once the window closed our end, waiting while the event loop serves our windows.
bool closedByPeer(int fd, int timeoutMs)
{
    // Events are processed on every pass so that windows of this process, served from the event
    // loop, can read and close their side. Each poll lasts 5 ms. On readiness, a recv returning 0
    // (end of stream) or an error counts as closed. A byte of data returns false at once, with no
    // further waiting.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        if (pollOne(fd, POLLIN, 5) & (POLLIN | POLLHUP)) {
            char byte;
            return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
        }
    }
    return false;
}

// Byte i is i*7 + i/251, truncated to a char. For example, i = 1 gives 7 and i = 251 gives 1758,
// which is 222 in a byte. The i/251 term shifts the sequence every 251 bytes, so a dropped,
// repeated or moved chunk changes the MD5 digest the peer reports.
QByteArray patterned(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        data[i] = char(i * 7 + i / 251);
    }
    return data;
}

} // namespace

// Qt Test runs init before each slot, and runs every slot ending in _data first to supply rows for
// the slot of the same name.
class TestMessageBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sendReturnsTheReceiversResult();
    void windowServedFromTheEventLoop();
    void sendToOwnWindowIsServedWhileWaiting();
    void nestedRepliesAreServedWhileWaiting_data();
    void nestedRepliesAreServedWhileWaiting();
    void nestingStopsAtItsBound();
    void largestBlockArrivesWhole();
    void windowDestroyedByItsOwnProcedureStillAnswers_data();
    void windowDestroyedByItsOwnProcedureStillAnswers();
    void findWindowIgnoresAsciiCase_data();
    void findWindowIgnoresAsciiCase();
    void windowFilesAndTheirRemoval();
    void windowsOfAKilledPeerAreSkippedAndRemoved();
    void probesAndCutShortFramesAreIgnored();
    void bytesBehindAFrameAreNotPartOfIt();
    void oversizedBlockIsRefused();
    void stalledPeerIsDroppedWithoutBlockingOthers();
    void stalledPeerIsDroppedWhileThisThreadSends();
    void frameBegunDuringASendIsFinishedFromTheEventLoop();
    void receiverEndingWithoutResultFailsTheSend();
    void receiverOutOfDescriptorsRecovers();
    void foreignUserIsDropped();
    void insecureDirectoryIsRefused_data();
    void insecureDirectoryIsRefused();
    void linkedDirectoryIsRefused();
    void windowOfAnotherUserGetsNoByte();
    void deepDirectoryHoldsWindows();
    void windowEntriesStayInTheirDirectory();
    void missingWindowFailsTheSend();
    void boundedSendGivesUpOnAStoppedReceiver();
    void windowOfProcessIsTheListenersOwn();

private:
    // Replaced for every test by init; tests build file names under its path() and filePath().
    std::unique_ptr<TestBusDirectory> m_busDir;
};

void TestMessageBus::init()
{
    // A fresh directory per test keeps entries left by one test out of the next test's entryList
    // checks.
    m_busDir = std::make_unique<TestBusDirectory>();
    QVERIFY(m_busDir->isValid());
}

void TestMessageBus::sendReturnsTheReceiversResult()
{
    PeerProcess peer({"serve", "PeerClass", "PeerWindow", "--result", "-42"});
    // The peer prints "READY" followed by its window handle in hex. A parse failure gives 0, which
    // the next line rejects.
    const WindowHandle handle = peer.waitForLine("READY ").toUInt(nullptr, 16);
    QVERIFY(handle != 0);

    // The peer's MSG line holds wParam as eight hex digits, then dwData, the block size and the
    // block itself.
    QCOMPARE(sendCopyData(handle, 0x1234, 7, "hello"), std::optional<qint32>(-42));
    QCOMPARE(peer.waitForLine("MSG "), QString("00001234 7 5 hello"));
    // An empty block still reaches the procedure and gets the same result; its MSG line ends after
    // the size field.
    QCOMPARE(sendCopyData(handle, 0, 0, QByteArray()), std::optional<qint32>(-42));
    QCOMPARE(peer.waitForLine("MSG "), QString("00000000 0 0"));
}

void TestMessageBus::windowServedFromTheEventLoop()
{
    Received received;
    const auto window = recordingWindow(received, 1234);
    // The sender is another process, so the window can only be served from this process's event
    // loop while the test waits for the peer's RESULT line. The peer parses wParam as hex and
    // dwData as decimal, as the checks below show.
    PeerProcess sender({"send", hexHandle(window->handle()), "abcdef01", "99", "payload"});
    QCOMPARE(sender.waitForLine("RESULT "), QString("1234"));
    QCOMPARE(received.messages.size(), std::size_t(1));
    QCOMPARE(received.messages[0].wParam, WindowHandle(0xabcdef01));
    QCOMPARE(received.messages[0].dwData, quint32(99));
    QCOMPARE(received.messages[0].data, QByteArray("payload"));
}

void TestMessageBus::sendToOwnWindowIsServedWhileWaiting()
{
    Received received;
    const auto window = recordingWindow(received, 5);
    // Nothing else runs the event loop here, so the send has to serve its own target window while
    // it waits for the reply; otherwise it would wait for itself.
    QCOMPARE(sendCopyData(window->handle(), 1, 2, "self"), std::optional<qint32>(5));
    QCOMPARE(received.messages.size(), std::size_t(1));
}

void TestMessageBus::nestedRepliesAreServedWhileWaiting_data()
{
    QTest::addColumn<quint32>("depth");
    QTest::newRow("one reply") << 1u;
    QTest::newRow("ping-pong eight deep") << 8u;
}

// We send to the peer; it sends back to us before it answers; we send to it again before we
// answer, and so on: every level is served by the send that waits below it.
void TestMessageBus::nestedRepliesAreServedWhileWaiting()
{
    // Worked through for depth 8: we send level 0, the peer replies with 1, we send 2, and so on.
    // Our procedure sees the odd levels 1, 3, 5 and 7, and the peer sees 0, 2, 4, 6 and 8. At 8
    // the peer stops replying and answers 77.
    QFETCH(quint32, depth);
    PeerProcess peer(
        {"serve", "Peer", "Peer", "--result", "77", "--reply-below", QString::number(depth)});
    const WindowHandle peerHandle = peer.waitForLine("READY ").toUInt(nullptr, 16);

    BusWindow window("Own", "Own");
    std::vector<quint32> seen;
    std::vector<std::optional<qint32>> nestedResults;
    // Our own handle goes out as wParam so that the peer knows where to send its reply. Sending
    // stops once dwData reaches depth.
    window.setProcedure([&](const CopyDataMessage &message) {
        seen.push_back(message.dwData);
        if (message.dwData < depth) {
            nestedResults.push_back(
                sendCopyData(message.wParam, window.handle(), message.dwData + 1, message.data));
        }
        return qint32(message.dwData);
    });

    QCOMPARE(sendCopyData(peerHandle, window.handle(), 0, "nest"), std::optional<qint32>(77));
    std::vector<quint32> expected;
    for (quint32 level = 1; level <= depth; level += 2) {
        expected.push_back(level);
    }
    QCOMPARE(seen, expected); // all of it happened inside the one send
    for (const auto &result : nestedResults) {
        QCOMPARE(result, std::optional<qint32>(77));
    }
    for (quint32 level = 0; level <= depth; level += 2) {
        // The peer's MSG lines come in the order it received them; field 1 is dwData, so they must
        // read 0, 2, 4 and so on up to depth.
        QCOMPARE(peer.waitForLine("MSG ").section(' ', 1, 1).toUInt(), level);
    }
}

// A peer that answers every send with one more would nest both sides until a stack runs out;
// past the bound the deeper send is refused and the chain unwinds.
void TestMessageBus::nestingStopsAtItsBound()
{
    // With --reply-below 1000 the peer never stops on its own, and our procedure below always
    // sends deeper, so only the serving bound can end the chain.
    PeerProcess peer({"serve", "Peer", "Peer", "--result", "77", "--reply-below", "1000"});
    const WindowHandle peerHandle = peer.waitForLine("READY ").toUInt(nullptr, 16);

    BusWindow window("Own", "Own");
    std::vector<std::optional<qint32>> nestedResults;
    window.setProcedure([&](const CopyDataMessage &message) {
        nestedResults.push_back(
            sendCopyData(message.wParam, window.handle(), message.dwData + 1, message.data));
        return qint32(message.dwData);
    });

    QCOMPARE(sendCopyData(peerHandle, window.handle(), 0, "nest"), std::optional<qint32>(77));
    // Our sends wait at levels 2 and deeper, the outermost one at level 1.
    QCOMPARE(nestedResults.size(), std::size_t(maxServingDepth));
    for (const auto &result : nestedResults) {
        QCOMPARE(result, std::optional<qint32>(77));
    }
    // The peer's deepest send was the one refused.
    QVERIFY(!peer.waitForLine("NESTED FAILED").isNull());
}

void TestMessageBus::largestBlockArrivesWhole()
{
    // With --digest the peer prints the block's MD5 digest in hex in place of the data itself.
    PeerProcess peer({"serve", "Big", "Big", "--result", "1", "--digest"});
    const WindowHandle handle = peer.waitForLine("READY ").toUInt(nullptr, 16);
    const QByteArray data = patterned(qsizetype(busMaxDataSize));
    // The result comes back only after the peer has read the whole block of busMaxDataSize bytes.
    QCOMPARE(sendCopyData(handle, 0, 3, data), std::optional<qint32>(1));
    const QString expected =
        "00000000 3 " + QString::number(data.size()) + " " +
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    QCOMPARE(peer.waitForLine("MSG "), expected);
    // One byte more is refused by the sender before anything is written.
    QCOMPARE(sendCopyData(handle, 0, 3, data + 'x'), std::nullopt);
}

void TestMessageBus::windowDestroyedByItsOwnProcedureStillAnswers_data()
{
    // One row is served by a peer process's send through this process's event loop, the other by
    // this thread's own send while it waits.
    QTest::addColumn<bool>("fromEventLoop");
    QTest::newRow("served by the event loop") << true;
    QTest::newRow("served while this thread sends") << false;
}

// A quit notice destroys the window that receives it; the sender still gets its result.
void TestMessageBus::windowDestroyedByItsOwnProcedureStillAnswers()
{
    QFETCH(bool, fromEventLoop);
    // The handle is taken before the procedure runs, because the window object is gone afterwards.
    // The lambda resets the very unique_ptr that owns the window, from inside its own procedure.
    auto window = std::make_unique<BusWindow>("Quits", "Quits");
    const WindowHandle handle = window->handle();
    window->setProcedure([&window](const CopyDataMessage &) {
        window.reset();
        return 9;
    });
    if (fromEventLoop) {
        PeerProcess sender({"send", hexHandle(handle), "0", "0", "quit"});
        QCOMPARE(sender.waitForLine("RESULT "), QString("9"));
    } else {
        QCOMPARE(sendCopyData(handle, 0, 0, "quit"), std::optional<qint32>(9));
    }
    // Afterwards the pointer is null, the handle no longer resolves, and both of the window's
    // entries have left the bus directory.
    QVERIFY(!window);
    QVERIFY(!isWindow(handle));
    QVERIFY(QDir(m_busDir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
}

void TestMessageBus::findWindowIgnoresAsciiCase_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("windowName");
    QTest::addColumn<bool>("found");
    // "\xC4" and "\xE4" differ only in bit 0x20, the same bit as ASCII case, but lie outside
    // ASCII. The third row must therefore miss, while the second row flips only ASCII letters and
    // keeps "\xC4".
    QTest::newRow("same") << QByteArray("TkdbServer") << QByteArray("Mentaro\xC4") << true;
    QTest::newRow("ascii case") << QByteArray("TKDBSERVER") << QByteArray("mENTARO\xC4") << true;
    QTest::newRow("non-ascii case differs")
        << QByteArray("TkdbServer") << QByteArray("Mentaro\xE4") << false;
    // A class name that is a prefix of the real one must not match, so names compare whole; the
    // next row checks the same for the window name.
    QTest::newRow("other class") << QByteArray("TkdbServe") << QByteArray("Mentaro\xC4") << false;
    QTest::newRow("other window") << QByteArray("TkdbServer") << QByteArray("Mentaro") << false;
    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
}

void TestMessageBus::findWindowIgnoresAsciiCase()
{
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, windowName);
    QFETCH(bool, found);
    // The decoy shares the window name but not the class, so a search matching on the window name
    // alone would return the wrong handle.
    BusWindow decoy("Decoy", "Mentaro\xC4");
    BusWindow window("TkdbServer", "Mentaro\xC4");
    const WindowHandle handle = findWindow(className.toStdString(), windowName.toStdString());
    // Not found is reported as handle 0.
    QCOMPARE(handle, found ? window.handle() : WindowHandle(0));
}

void TestMessageBus::windowFilesAndTheirRemoval()
{
    const QDir dir(m_busDir->path());
    QString socketName, descriptorName;
    {
        BusWindow window("Class", "Name");
        socketName = hexHandle(window.handle()) + ".sock";
        descriptorName = hexHandle(window.handle()) + ".win";
        // QDir::System is needed to list the socket. Sorted by name, ".sock" comes before ".win",
        // and these two must be the only entries.
        QCOMPARE(dir.entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({socketName, descriptorName}));
        QFile file(dir.filePath(descriptorName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The ".win" file holds the class, the window name and the creating process's id.
        const auto descriptor = parseWindowDescriptor(file.readAll());
        QVERIFY(descriptor.has_value());
        QCOMPARE(descriptor->className, std::string("Class"));
        QCOMPARE(descriptor->windowName, std::string("Name"));
        QCOMPARE(descriptor->processId, quint32(::getpid()));
        QVERIFY(isWindow(window.handle()));
        // A second window with the same names gets a handle of its own; it is a temporary,
        // destroyed at the end of this statement.
        QVERIFY(BusWindow("Class", "Name").handle() != window.handle());
    }
    // Leaving the scope destroys the window, and both of its entries must be gone.
    QVERIFY(dir.entryList(QDir::System | QDir::Files | QDir::Hidden).isEmpty());
}

void TestMessageBus::windowsOfAKilledPeerAreSkippedAndRemoved()
{
    PeerProcess dead({"serve", "Server", "Suffix"});
    const WindowHandle deadHandle = dead.waitForLine("READY ").toUInt(nullptr, 16);
    // killHard stops the peer before it can remove its entries, as the next check shows.
    dead.killHard();
    const QDir dir(m_busDir->path());
    QVERIFY(dir.exists(hexHandle(deadHandle) + ".win")); // SIGKILL leaves them behind

    // After these lookups and the send, both of the dead window's files must be gone, so a stale
    // entry is cleaned up instead of being reported.
    QVERIFY(!isWindow(deadHandle));
    QCOMPARE(sendCopyData(deadHandle, 0, 0, "x"), std::nullopt);
    QCOMPARE(findWindow("Server", "Suffix"), WindowHandle(0));
    QVERIFY(!dir.exists(hexHandle(deadHandle) + ".win"));
    QVERIFY(!dir.exists(hexHandle(deadHandle) + ".sock"));

    // Nor does a descriptor that is no file hold up the search.
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("0000abcd.win")).constData(), 0600) == 0);
    // Opening a FIFO for reading blocks until a writer appears, so a search that opened this entry
    // like a descriptor file would hang here.
    QCOMPARE(findWindow("Server", "Suffix"), WindowHandle(0));

    PeerProcess alive({"serve", "Server", "Suffix", "--result", "8"});
    const WindowHandle aliveHandle = alive.waitForLine("READY ").toUInt(nullptr, 16);
    // The live peer is found even though its names differ in ASCII case from the query.
    QCOMPARE(findWindow("server", "SUFFIX"), aliveHandle);
    QCOMPARE(sendCopyData(aliveHandle, 0, 0, "x"), std::optional<qint32>(8));
}

void TestMessageBus::probesAndCutShortFramesAreIgnored()
{
    Received received;
    const auto window = recordingWindow(received, 6);
    {
        // Three misbehaving connections: one sends nothing, one sends 9 of the 16 header bytes,
        // and one announces 10 block bytes but sends 5. All three close at the end of the scope,
        // so the window sees each stream end in the middle of a frame.
        UniqueFd probe = rawConnect(window->handle());
        QVERIFY(probe.valid());
        UniqueFd shortHeader = rawConnect(window->handle());
        rawWrite(shortHeader.get(), header(10).left(9));
        UniqueFd shortBody = rawConnect(window->handle());
        rawWrite(shortBody.get(), header(10) + "12345");
    }
    PeerProcess sender({"send", hexHandle(window->handle()), "0", "1", "whole"});
    QCOMPARE(sender.waitForLine("RESULT "), QString("6"));
    QCOMPARE(received.messages.size(), std::size_t(1));
    QCOMPARE(received.messages[0].data, QByteArray("whole"));
}

// The first read takes more than a header; what a peer sends behind its frame must neither
// join the block nor keep the frame from being answered.
void TestMessageBus::bytesBehindAFrameAreNotPartOfIt()
{
    Received received;
    const auto window = recordingWindow(received, 7);
    UniqueFd fd = rawConnect(window->handle());
    // The single write carries a full five-byte frame, a second whole frame and 300 stray bytes,
    // so a read larger than one header picks up more than the first frame.
    rawWrite(fd.get(), header(5) + "whole" + header(3) + "xyz" + QByteArray(300, 'j'));
    // QTRY_COMPARE runs the event loop until the window has been served or the wait times out.
    QTRY_COMPARE(received.messages.size(), std::size_t(1));
    QCOMPARE(received.messages[0].data, QByteArray("whole"));
    QCOMPARE(rawResult(fd.get()), std::optional<qint32>(7));
}

void TestMessageBus::oversizedBlockIsRefused()
{
    Received received;
    const auto window = recordingWindow(received);
    UniqueFd fd = rawConnect(window->handle());
    // The declared size is one byte over the limit, so the window must close the connection
    // without calling the procedure, however many bytes follow.
    rawWrite(fd.get(), header(busMaxDataSize + 1) + "abc");
    QVERIFY(closedByPeer(fd.get(), 10000));
    QVERIFY(received.messages.empty());
}

void TestMessageBus::stalledPeerIsDroppedWithoutBlockingOthers()
{
    Received received;
    const auto window = recordingWindow(received, 3);
    // This connection announces 100 bytes and sends only 7, so its frame can never complete.
    UniqueFd stalled = rawConnect(window->handle());
    rawWrite(stalled.get(), header(100) + "partial");
    QElapsedTimer sinceStall;
    sinceStall.start();

    PeerProcess sender({"send", hexHandle(window->handle()), "0", "1", "meanwhile"});
    // Another sender is answered within 4 s, so the stalled frame does not hold up the window.
    QCOMPARE(sender.waitForLine("RESULT "), QString("3"));
    QVERIFY(sinceStall.elapsed() < 4000);
    // Right after that, the stalled connection must still be open: it is not dropped merely
    // because someone else was served.
    QVERIFY(!(pollOne(stalled.get(), POLLIN, 0) & (POLLIN | POLLHUP))); // still waited for

    QVERIFY(closedByPeer(stalled.get(), 15000));
    // The drop must come no earlier than 4.5 s after the stall began.
    QVERIFY2(sinceStall.elapsed() >= 4500, qPrintable(QString::number(sinceStall.elapsed())));
    QCOMPARE(received.messages.size(), std::size_t(1));
}

// The same limit holds while this thread waits inside a send: a helper thread opens the
// peer's gate only once our window has dropped the stalled connection.
void TestMessageBus::stalledPeerIsDroppedWhileThisThreadSends()
{
    // The peer's procedure waits until something is written to this FIFO, so our send to it stays
    // blocked for as long as the gate is shut.
    const QString fifo = m_busDir->filePath("gate");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    PeerProcess peer({"serve", "Slow", "Slow", "--result", "2", "--wait-fifo", fifo});
    const WindowHandle peerHandle = peer.waitForLine("READY ").toUInt(nullptr, 16);

    Received received;
    const auto window = recordingWindow(received);
    UniqueFd stalled = rawConnect(window->handle());
    rawWrite(stalled.get(), header(100));
    QElapsedTimer sinceStall;
    sinceStall.start();
    qint64 droppedAfter = -1;
    // The helper records when our window closes the stalled connection, then opens the gate.
    // Opening a FIFO for writing blocks until the peer opens it for reading. droppedAfter is
    // written by the helper and read only after join.
    std::thread opener([&] {
        if (pollOne(stalled.get(), POLLIN, 20000) & (POLLIN | POLLHUP)) {
            droppedAfter = sinceStall.elapsed();
        }
        QFile gate(fifo);
        if (gate.open(QIODevice::WriteOnly)) {
            gate.write("go\n");
        }
    });
    // While this call waits, only the send's own wait can serve our window. If the stalled
    // connection were never dropped, the helper would give up after 20 s and leave droppedAfter at
    // -1.
    const auto result = sendCopyData(peerHandle, window->handle(), 0, "slow");
    opener.join();
    QCOMPARE(result, std::optional<qint32>(2));
    QVERIFY2(droppedAfter >= 4500 && droppedAfter < 15000,
             qPrintable(QString::number(droppedAfter)));
    // The stalled frame never completed, so the procedure was never called.
    QVERIFY(received.messages.empty());
}

// A frame that the wait of a send began to read, and that arrives whole only after the send
// returned, is served by the event loop: the wait hands over what it leaves.
void TestMessageBus::frameBegunDuringASendIsFinishedFromTheEventLoop()
{
    Received received;
    const auto window = recordingWindow(received, 8);
    Received own;
    const auto answering = recordingWindow(own, 5);
    // The window gets a frame that announces 5 bytes and delivers only 2 of them.
    UniqueFd late = rawConnect(window->handle());
    rawWrite(late.get(), header(5) + "ab");
    // Both windows' connections wait before the send does: its wait accepts them together.
    QCOMPARE(sendCopyData(answering->handle(), 0, 0, "now"), std::optional<qint32>(5));
    // The send's wait has read the first two bytes, but the frame is still incomplete, so the
    // procedure has not run.
    QVERIFY(received.messages.empty());

    rawWrite(late.get(), "cde");
    QTRY_COMPARE(received.messages.size(), std::size_t(1));
    // The three later bytes are joined to the two the send's wait read earlier, giving the whole
    // block.
    QCOMPARE(received.messages[0].data, QByteArray("abcde"));
    QCOMPARE(rawResult(late.get()), std::optional<qint32>(8));
}

void TestMessageBus::receiverEndingWithoutResultFailsTheSend()
{
    // With --die the peer ends without answering; the checks below show its procedure still
    // received the whole frame and that it exits with code 3.
    PeerProcess peer({"serve", "Dies", "Dies", "--die"});
    const WindowHandle handle = peer.waitForLine("READY ").toUInt(nullptr, 16);
    QCOMPARE(sendCopyData(handle, 0, 0, "last words"), std::nullopt);
    QVERIFY(!peer.waitForLine("MSG ").isNull()); // the procedure had the whole frame
    QVERIFY(peer.waitForExit());
    QCOMPARE(peer.process().exitCode(), 3);
}

// Connections wait in the backlog while the receiver has no descriptor to accept them with;
// once some are freed, the waiting send is served.
void TestMessageBus::receiverOutOfDescriptorsRecovers()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer runtime needs descriptors of its own to check memory");
#endif
    // The option's value 2 matches the check below: the peer's descriptor count may grow by only 2
    // before accepting stops.
    PeerProcess peer({"serve", "Tight", "Tight", "--result", "4", "--fd-limit-extra", "2"});
    const QString handleText = peer.waitForLine("READY ");
    const WindowHandle handle = handleText.toUInt(nullptr, 16);
    const QDir peerFds(QString("/proc/%1/fd").arg(peer.process().processId()));
    // On Linux every open descriptor of the peer appears as an entry in /proc/<pid>/fd.
    const qsizetype before = peerFds.entryList(QDir::Files | QDir::System).size();

    std::vector<UniqueFd> held;
    held.reserve(6);
    for (int i = 0; i < 6; ++i) {
        held.push_back(rawConnect(handle));
    }
    // The count settles at exactly two more, so the other four connections wait unaccepted in the
    // listen backlog.
    QTRY_COMPARE(peerFds.entryList(QDir::Files | QDir::System).size(), before + 2);
    PeerProcess sender({"send", handleText, "0", "5", "queued"});
    // Running out of descriptors must neither end the peer nor drop the queued send.
    QVERIFY(peer.process().state() == QProcess::Running);
    // Closing all six held connections frees the peer's descriptors, so it can accept the sender's
    // connection and answer with 4.
    held.clear();
    QCOMPARE(sender.waitForLine("RESULT ", 20000), QString("4"));
    // dwData 5, a six-byte block and its text show that the queued frame arrived intact.
    QCOMPARE(peer.waitForLine("MSG "), QString("00000000 5 6 queued"));
}

// Needs root to become another user; the bus directory then has to let that user reach the
// socket, which the rules allow (search permission only).
void TestMessageBus::foreignUserIsDropped()
{
    if (::getuid() != 0) {
        QSKIP("only root can run a peer as another user");
    }
    Received received;
    const auto window = recordingWindow(received, 1);
    const QString socket = m_busDir->filePath(hexHandle(window->handle()) + ".sock");
    // 0711 gives other users search permission only, which the directory rule accepts: the refused
    // rows below add read or write permission for group or others. The socket itself is opened to
    // everyone, so only the window's own check can turn the peer away.
    QVERIFY(::chmod(QFile::encodeName(m_busDir->path()).constData(), 0711) == 0);
    QVERIFY(::chmod(QFile::encodeName(socket).constData(), 0777) == 0);

    // The peer connects as user 65534 and prints DROPPED when the window closes the connection on
    // it.
    PeerProcess foreign({"foreign-send", socket, "65534"});
    QCOMPARE(foreign.waitForLine("", 20000), QString("DROPPED"));
    QVERIFY(received.messages.empty());
}

void TestMessageBus::insecureDirectoryIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("message");
    // The modes grant write or read permission to group or others. An owner of -1 leaves the owner
    // unchanged, and 65534 gives the directory to another user, which needs root. The message
    // column is the phrase the error must contain.
    QTest::newRow("others write") << 0703 << -1 << "other users";
    QTest::newRow("group write") << 0730 << -1 << "other users";
    QTest::newRow("others read") << 0704 << -1 << "other users";
    QTest::newRow("another owner") << 0700 << 65534 << "another user";
}

void TestMessageBus::insecureDirectoryIsRefused()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(QString, message);
    const QByteArray path = QFile::encodeName(m_busDir->path());
    if (owner >= 0 && ::getuid() != 0) {
        QSKIP("only root can give a directory away");
    }
    QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);
    if (owner >= 0) {
        QVERIFY(::chown(path.constData(), uid_t(owner), gid_t(-1)) == 0);
    }

    // True only when the call throws an Exception whose text names both the reason and the
    // directory path. Other exception types are not caught here, and a call that returns normally
    // counts as not refused.
    const auto refused = [&](auto &&use) {
        try {
            use();
        } catch (const Exception &error) {
            return QString::fromUtf8(error.what()).contains(message) &&
                   QString::fromUtf8(error.what()).contains(m_busDir->path());
        }
        return false;
    };
    // Creating a window, searching, sending and asking for the directory each have to run the
    // check for themselves.
    QVERIFY(refused([] { BusWindow("C", "W"); }));
    QVERIFY(refused([] { findWindow("C", "W"); }));
    QVERIFY(refused([] { sendCopyData(0x12345678, 0, 0, "x"); }));
    QVERIFY(refused([] { busDirectory(); }));
    // Resets the mode to 0700 so that TestBusDirectory can delete the directory afterwards.
    QVERIFY(::chmod(path.constData(), 0700) == 0); // so that it can be removed
}

// The bus directory's name is a link to a private folder of ours: with the fallback in the
// shared /tmp, anybody could have planted it, and could turn it to another folder at any time.
void TestMessageBus::linkedDirectoryIsRefused()
{
    const QString real = m_busDir->filePath("real");
    const QString link = m_busDir->filePath("link");
    QVERIFY(QDir().mkdir(real));
    QVERIFY(::chmod(QFile::encodeName(real).constData(), 0700) == 0);
    QVERIFY(QFile::link(real, link));
    // Points the bus at the link, whose target is a private 0700 directory, so only the fact that
    // it is a link can cause the refusal.
    qputenv("TORVANE_BUS_DIR", QFile::encodeName(link));

    const auto refused = [&](auto &&use) {
        try {
            use();
        } catch (const Exception &error) {
            return QString::fromUtf8(error.what()).contains("symbolic link");
        }
        return false;
    };
    QVERIFY(refused([] { BusWindow("C", "W"); }));
    QVERIFY(refused([] { findWindow("C", "W"); }));
    QVERIFY(refused([] { sendCopyData(0x12345678, 0, 0, "x"); }));
    QVERIFY(refused([] { busDirectory(); }));
    // None of the refused calls created anything in the linked-to directory.
    QVERIFY(QDir(real).isEmpty());
}

// A socket under a window's name on which another user listens: the send writes nothing to it.
void TestMessageBus::windowOfAnotherUserGetsNoByte()
{
    if (::getuid() != 0) {
        QSKIP("only root can listen as another user");
    }
    // No window of ours uses this handle; the foreign peer binds a socket under its name as user
    // 65534.
    const WindowHandle handle = 0x0badf00d;
    PeerProcess foreign({"foreign-listen",
                         QString::fromStdString(BusDirectory().shown(busSocketName(handle))),
                         "65534"});
    QVERIFY(!foreign.waitForLine("LISTENING").isNull());
    QVERIFY(!sendCopyData(handle, 0, 1, "secret").has_value());
    // The foreign listener reports how many bytes it got on the connection: none.
    QCOMPARE(foreign.waitForLine("RECEIVED "), QString("0"));
}

// A socket's name may be at most 107 bytes long; a directory name longer than that still holds
// windows, as their sockets are reached through the directory's descriptor.
void TestMessageBus::deepDirectoryHoldsWindows()
{
    // A 110-byte final component alone makes the path longer than a socket address can hold.
    const QString deep = m_busDir->filePath(QString(110, 'd'));
    qputenv("TORVANE_BUS_DIR", QFile::encodeName(deep));
    Received received;
    const auto window = recordingWindow(received, 3);
    // The window made in the deep directory can be found by class and window name.
    QCOMPARE(findWindow("TestClass", "TestWindow"), window->handle());
    PeerProcess sender({"send", hexHandle(window->handle()), "0", "1", "deep"});
    QCOMPARE(sender.waitForLine("RESULT "), QString("3"));
    QCOMPARE(received.messages.size(), std::size_t(1));
}

// The directory's name is moved away and given to another directory while a window lives: the
// window's entries are removed from the directory it made them in, and the other one's entries
// under the same names are left alone.
void TestMessageBus::windowEntriesStayInTheirDirectory()
{
    const QString name = m_busDir->filePath("bus");
    const QString moved = m_busDir->filePath("moved");
    // The bus is pointed at "bus" inside the test directory, so renaming that directory moves the
    // window's entries along with it.
    qputenv("TORVANE_BUS_DIR", QFile::encodeName(name));
    auto window = std::make_unique<BusWindow>("C", "W");
    const QString descriptor = QString::fromStdString(busDescriptorName(window->handle()));
    const QString socket = QString::fromStdString(busSocketName(window->handle()));

    QVERIFY(QDir().rename(name, moved));
    // A new, private directory takes the old name and gets empty files under both of the window's
    // entry names.
    QVERIFY(QDir().mkdir(name));
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0700) == 0);
    for (const QString &entry : {descriptor, socket}) {
        QFile planted(name + "/" + entry);
        QVERIFY(planted.open(QIODevice::WriteOnly));
    }
    // Destroying the window must remove the entries from "moved", where it made them, and leave
    // the planted ones under "bus" in place.
    window.reset();

    const QDir::Filters files = QDir::Files | QDir::System | QDir::Hidden;
    QVERIFY(QDir(moved).entryList(files).isEmpty());
    // Sorted by name, the ".sock" entry comes before the ".win" entry.
    QCOMPARE(QDir(name).entryList(files, QDir::Name), QStringList({socket, descriptor}));
}

void TestMessageBus::missingWindowFailsTheSend()
{
    // Handle 0 and a handle with no entries both fail without a result, and neither counts as a
    // window.
    QCOMPARE(sendCopyData(0, 0, 0, "x"), std::nullopt);
    QCOMPARE(sendCopyData(0x0badf00d, 0, 0, "x"), std::nullopt);
    QVERIFY(!isWindow(0));
    QVERIFY(!isWindow(0x0badf00d));
}

void TestMessageBus::boundedSendGivesUpOnAStoppedReceiver()
{
    PeerProcess peer({"serve", "PeerClass", "PeerWindow", "--result", "7"});
    const WindowHandle handle = peer.waitForLine("READY ").toUInt(nullptr, 16);
    QVERIFY(handle != 0);
    // The last argument is the wait limit in milliseconds; an answered send carries the receiver's
    // result.
    const BoundedSend answered = sendCopyDataWithin(handle, 0, 1, "a", 20000);
    QCOMPARE(answered.status, BoundedSend::Answered);
    QCOMPARE(answered.result, 7);

    const auto pid = pid_t(peer.process().processId());
    // SIGSTOP freezes the peer, so a 200 ms limit must end in TimedOut instead of waiting; SIGCONT
    // lets it serve again.
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QCOMPARE(sendCopyDataWithin(handle, 0, 2, "b", 200).status, BoundedSend::TimedOut);
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QCOMPARE(sendCopyDataWithin(handle, 0, 3, "c", 20000).status, BoundedSend::Answered);
    // A handle with no window fails outright instead of timing out.
    QCOMPARE(sendCopyDataWithin(0x0badf00d, 0, 4, "d", 20000).status, BoundedSend::Failed);
}

void TestMessageBus::windowOfProcessIsTheListenersOwn()
{
    PeerProcess peer({"serve", "PeerClass", "PeerWindow"});
    const WindowHandle handle = peer.waitForLine("READY ").toUInt(nullptr, 16);
    QVERIFY(handle != 0);
    const auto pid = quint32(peer.process().processId());
    // The class compares without ASCII case, and the process id must be the peer's own.
    QVERIFY(isWindowOfProcess(handle, "peerCLASS", pid));
    QVERIFY(!isWindowOfProcess(handle, "OtherClass", pid));
    QVERIFY(!isWindowOfProcess(handle, "PeerClass", quint32(::getpid())));
    QVERIFY(!isWindowOfProcess(0x0badf00d, "PeerClass", pid));

    // A descriptor rewritten to name another process: the socket's listener says otherwise.
    QFile descriptor(QString::fromStdString(BusDirectory().shown(busDescriptorName(handle))));
    // Truncate keeps the old descriptor's bytes from trailing after the rewritten one.
    QVERIFY(descriptor.open(QIODevice::WriteOnly | QIODevice::Truncate));
    descriptor.write(encodeWindowDescriptor({"PeerClass", "PeerWindow", quint32(::getpid())}));
    descriptor.close();
    QVERIFY(!isWindowOfProcess(handle, "PeerClass", quint32(::getpid())));
}

// Runs the tests with a QCoreApplication, whose event loop serves this process's windows.
QTEST_GUILESS_MAIN(TestMessageBus)
#include "tst_message_bus.moc"
