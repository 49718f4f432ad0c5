// SPDX-License-Identifier: MIT
// The client component against a scripted server window in the same process: every request
// and its reply, replies that arrive during a request, quit notices and broken messages.
#include "bus/MessageBus.h"
#include "common/ModalWatcher.h"
#include "common/StdStringCompare.h"
#include "core/Exception.h"
#include "core/ExePath.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/EMentaro.h"
#include "hostformat/ServerDiscovery.h"
#include "hostlink/KdbDemonClient.h"
#include "translate/Lexaro2000.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records one message the fake server got: command is the copy-data dwData, from is the sender
// handle carried in wParam, and payload is the message content.
struct Received
{
    quint32 command = 0;
    quint32 from = 0;
    QByteArray payload;
};

// A server window whose answers the test scripts. By default it answers nothing.
class FakeServer
{
public:
    using Script = std::function<void(FakeServer &, const TMentaroMessageStream &)>;

    // Opens a bus window under the server window's class and name. The tests show that a client
    // created afterwards finds this window as its ServerEntity.
    FakeServer() : m_window(ServerWindowClassName(""), ServerWindowName(""))
    {
        // Each incoming message is rebuilt as a stream and recorded before the script runs, so
        // checks made after a request see it even when the script sends no answer. The procedure
        // always returns 0.
        m_window.setProcedure([this](const platform::CopyDataMessage &message) {
            auto request = TMentaroMessageStream::FromDataBlock(nullptr, message.wParam,
                                                                message.dwData, message.data);
            received.push_back({message.dwData, message.wParam, request->Content()});
            if (script) {
                script(*this, *request);
            }
            return 0;
        });
    }

    quint32 handle() const { return m_window.handle(); }

    // The stamps are set before the payload is written, and the block is sent from the server
    // window to the target handle.
    void send(quint32 target, quint32 command, qint32 time, qint32 date, const QByteArray &payload)
    {
        TMentaroMessageStream message;
        message.Time = time;
        message.Date = date;
        message.Write(payload.constData(), payload.size());
        platform::sendCopyData(target, handle(), command, message.ToDataBlock());
    }

    // Echoes the request's Time and Date with kdbReply. unclaimedReplies shows that a reply whose
    // Date differs from the request's is not taken as its answer.
    void reply(const TMentaroMessageStream &request, const QByteArray &payload)
    {
        send(request.Sender.Handle, kdbReply, request.Time, request.Date, payload);
    }

    std::vector<quint32> commands() const
    {
        std::vector<quint32> codes;
        for (const Received &r : received) {
            codes.push_back(r.command);
        }
        return codes;
    }

    Script script;
    std::vector<Received> received;

private:
    platform::BusWindow m_window;
};

// Encodes text the way WriteString does. It is used to build string replies and to compare the
// bytes of requests.
QByteArray counted(const std::string &text)
{
    TMentaroMessageStream message;
    message.WriteString(text);
    return message.Content();
}

// Serialises an entity with WriteTo, in the form used for answers to kdbFindPeer.
QByteArray record(quint32 handle, quint32 lock, const std::string &exe, const std::string &title)
{
    TEntity entity;
    entity.Handle = handle;
    entity.LockHandle = lock;
    entity.setExeName(exe);
    entity.setTitle(title);
    TMentaroMessageStream message;
    entity.WriteTo(message);
    return message.Content();
}

std::string exePath()
{
    return platform::executablePath().toStdString();
}

} // namespace

class TestHostlinkClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void requestsAndReplies();
    void fileStreams();
    void envValueWithoutServer();
    void emptyNamesAreRefreshedFromTheServer();
    void unansweredRequests();
    void executeFailures();
    void replyDuringNestedRequest();
    void unclaimedReplies();
    void unaskedRepliesAreNotKept();
    void quitDuringRequestWaitsForIt();
    void quitNotices_data();
    void quitNotices();
    void quitWithoutItsByte();
    void shortBlockIsReported();
    void paramsMessages();
    void loadedRegistersAndLoadsTheLanguage();
    void withoutServerUseNoRegistration();
    void connectWithoutServerFails();

private:
    std::unique_ptr<TkdbDemonClient> makeClient(bool useServer = true);

    // m_bus gives each test its own directory; m_owner is the parent of clients that delete
    // themselves after a quit; m_boxes collects the text of each message box shown.
    std::unique_ptr<QTemporaryDir> m_bus;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<QObject> m_owner;
    QStringList m_boxes;
};

void TestHostlinkClient::initTestCase()
{
    qputenv("TORVANE_REGISTRY", "/nonexistent/registry.reg");
    // A single watcher serves every test, and it appends each message box's text to m_boxes.
    new ModalWatcher(
        [this](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                m_boxes << box->text();
            }
        },
        this);
}

void TestHostlinkClient::init()
{
    m_bus = std::make_unique<QTemporaryDir>();
    QVERIFY(m_bus->isValid());
    // Set before FakeServer is built, so each test's server and clients use that test's fresh
    // directory.
    qputenv("TORVANE_BUS_DIR", m_bus->filePath("bus").toLocal8Bit());
    m_server = std::make_unique<FakeServer>();
    m_owner = std::make_unique<QObject>();
    m_boxes.clear();
}

void TestHostlinkClient::cleanup()
{
    // Only these two tests expect a message box; every other test must end with none. Pending
    // events are processed first because boxes are shown from the event loop.
    const char *const expectsBox[] = {"quitWithoutItsByte", "shortBlockIsReported"};
    if (std::find(std::begin(expectsBox), std::end(expectsBox),
                  std::string_view(QTest::currentTestFunction())) == std::end(expectsBox)) {
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes, QStringList());
    }
    // Clients are destroyed first, while the fake server still exists to receive an unregister,
    // then the server, then the directory.
    m_owner.reset();
    m_server.reset();
    m_bus.reset();
}

std::unique_ptr<TkdbDemonClient> TestHostlinkClient::makeClient(bool useServer)
{
    // The client has no parent; the caller owns it through the unique_ptr.
    auto client = std::make_unique<TkdbDemonClient>(nullptr);
    client->setUseTorvaneServer(useServer);
    return client;
}

void TestHostlinkClient::requestsAndReplies()
{
    auto client = makeClient();
    QCOMPARE(client->ServerEntity.Handle, m_server->handle());
    QVERIFY(client->OwnEntity.Handle != 0);
    m_server->script = [](FakeServer &server, const TMentaroMessageStream &request) {
        TMentaroMessageStream copy;
        copy.CopyFromMessage(request);
        switch (request.Command) {
        case kdbFindPeer:
            // A title search carries a kind byte and then the title. Only "Peer" finds a record;
            // any other search gets an empty reply, which the client treats as not found.
            if (copy.ReadByte() == kdbFindByTitle && copy.ReadString() == "Peer") {
                server.reply(request, record(0x77, 3, "/opt/peer", "Peer"));
            } else {
                server.reply(request, QByteArray());
            }
            break;
        case kdbExecute:
            // The reply is a little-endian 32-bit process id: 0x00003039, which is 12345.
            server.reply(request, QByteArray("\x39\x30\0\0", 4));
            break;
        case kdbMapFileName:
            server.reply(request, counted("/content/" + copy.ReadString()));
            break;
        case kdbQueryString:
            server.reply(request, counted("answer to " + copy.ReadString()));
            break;
        case kdbGetEnvValue:
            server.reply(request, counted("value of " + copy.ReadString()));
            break;
        default:
            break;
        }
    };
    const std::unique_ptr<TEntity> peer = client->FindPeerByTitle("Peer");
    QVERIFY(peer);
    QCOMPARE(peer->Handle, 0x77u);
    QCOMPARE(peer->LockHandle, 3u);
    QCOMPARE(peer->ExeName(), std::string("/opt/peer"));
    QCOMPARE(peer->Title(), std::string("Peer"));
    QCOMPARE(peer->Owner, client.get());
    QVERIFY(!client->FindPeerByTitle("Nobody"));
    QVERIFY(!client->FindPeerByHandle(0x1234));
    QCOMPARE(client->Execute("tool", "-a b", false, 7), 12345);
    QCOMPARE(client->MapFileName("demo.exe"), std::string("/content/demo.exe"));
    QCOMPARE(client->QueryServerString("q"), std::string("answer to q"));
    QCOMPARE(client->GetEnvValue("TorvaneWorkArea"), std::string("value of TorvaneWorkArea"));

    const auto &received = m_server->received;
    // There are three kdbFindPeer requests: two title searches and one handle search.
    QCOMPARE(m_server->commands(),
             (std::vector<quint32>{kdbFindPeer, kdbFindPeer, kdbFindPeer, kdbExecute,
                                   kdbMapFileName, kdbQueryString, kdbGetEnvValue}));
    for (const Received &r : received) {
        QCOMPARE(r.from, client->OwnEntity.Handle);
    }
    // A title search is sent as byte 2 followed by the counted title. A handle search, two entries
    // later, is byte 1 followed by 0x1234 as four little-endian bytes.
    QCOMPARE(received[0].payload, QByteArray("\x02") + counted("Peer"));
    QCOMPARE(received[2].payload, QByteArray("\x01\x34\x12\0\0", 5));
    // Execute sends the name and the parameters as counted strings, then a zero wait byte, then
    // the last argument, 7, as a little-endian int32.
    QCOMPARE(received[3].payload,
             counted("tool") + counted("-a b") + QByteArray("\0\x07\0\0\0", 5));
}

void TestHostlinkClient::fileStreams()
{
    auto client = makeClient();
    m_server->script = [](FakeServer &server, const TMentaroMessageStream &request) {
        if (request.Command != kdbGetFile) {
            return;
        }
        TMentaroMessageStream copy;
        copy.CopyFromMessage(request);
        const std::string name = copy.ReadString();
        // A first byte of 1 means found, and the rest of the reply is the file's content. A single
        // 0 byte means missing, and the client returns no stream.
        if (name == "full") {
            server.reply(request, QByteArray("\x01"
                                             "abc\0d",
                                             6));
        } else if (name == "empty") {
            server.reply(request, QByteArray("\x01"));
        } else {
            server.reply(request, QByteArray(1, '\0'));
        }
    };
    const auto full = client->GetFileStream("full");
    QVERIFY(full);
    // The returned stream starts at position 0, so its content can be read at once.
    QCOMPARE(full->pos(), 0);
    QCOMPARE(full->readAll(), QByteArray("abc\0d", 5));
    const auto empty = client->GetFileStream("empty");
    QVERIFY(empty);
    QCOMPARE(empty->size(), 0);
    QVERIFY(!client->GetFileStream("missing"));
}

void TestHostlinkClient::envValueWithoutServer()
{
    auto client = makeClient(false);
    // The executable's directory, ending in '/', is the value of both known names when no server
    // is used.
    const std::string directory = platform::directoryPart(platform::executablePath()).toStdString();
    QCOMPARE(directory.back(), '/');
    QCOMPARE(client->GetEnvValue("TorvaneWorkArea"), directory);
    QCOMPARE(client->GetEnvValue("TorvaneHomeDir"), directory);
    // Names are matched case-sensitively: lowercase and unknown names give "". No request reaches
    // the server in either case.
    QCOMPARE(client->GetEnvValue("torvaneworkarea"), std::string());
    QCOMPARE(client->GetEnvValue("Other"), std::string());
    QVERIFY(m_server->received.empty());
}

void TestHostlinkClient::emptyNamesAreRefreshedFromTheServer()
{
    auto client = makeClient();
    bool answer = true;
    m_server->script = [&answer](FakeServer &server, const TMentaroMessageStream &request) {
        if (request.Command == kdbFindPeer && answer) {
            server.reply(request, record(0x55, 2, "/opt/peer", "Peer"));
        } else if (request.Command == kdbFindPeer) {
            server.reply(request, QByteArray());
        }
    };
    // The entity has an owner and a handle but no names. Reading Title sends one handle search,
    // for 0x55, and the same answer also fills LockHandle and ExeName.
    TEntity known(client.get());
    known.Handle = 0x55;
    QCOMPARE(known.Title(), std::string("Peer"));
    QCOMPARE(known.LockHandle, 2u);
    QCOMPARE(known.ExeName(), std::string("/opt/peer"));
    QCOMPARE(m_server->received.size(), size_t(1));
    QCOMPARE(m_server->received[0].payload, QByteArray("\x01\x55\0\0\0", 5));

    answer = false;
    TEntity unknown(client.get());
    unknown.Handle = 0x66;
    TMentaroMessageStream message;
    unknown.WriteTo(message);
    // When nothing is found, WriteTo writes the 4-byte handle 0x66 followed by 12 zero bytes,
    // after two more unanswered searches, giving 3 requests in all.
    QCOMPARE(message.Content(), QByteArray("\x66\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    QCOMPARE(m_server->received.size(), size_t(3));
}

void TestHostlinkClient::unansweredRequests()
{
    // Runs twice: first with a server whose empty script never answers, then with no server at
    // all. In both runs the finds return null, the other requests throw EReadError, and register
    // and unregister do not throw.
    for (bool serverRuns : {true, false}) {
        if (!serverRuns) {
            m_server.reset();
        }
        auto client = makeClient();
        QCOMPARE(client->ServerEntity.Handle != 0, serverRuns);
        QVERIFY(!client->FindPeerByTitle("x"));
        QVERIFY(!client->FindPeerByHandle(1));
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, client->Execute("x", "", false, 0));
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, client->GetFileStream("x"));
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, client->MapFileName("x"));
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, client->QueryServerString("x"));
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, client->GetEnvValue("x"));
        client->RegisterWithServer();
        client->UnregisterFromServer();
    }
}

void TestHostlinkClient::executeFailures()
{
    auto client = makeClient();
    qint32 pid = 0;
    // Each request, whatever its command, is answered with the current value of pid as an int32.
    m_server->script = [&pid](FakeServer &server, const TMentaroMessageStream &request) {
        TMentaroMessageStream reply;
        reply.WriteInt32(pid);
        server.reply(request, reply.Content());
    };
    try {
        client->Execute("demo.exe", "", false, 0);
        QFAIL("a process id of 0 was taken as a start");
    } catch (const EMentaro &error) {
        // A process id of 0 is reported as a failure. The name in the error text is followed by a
        // dot inside the quotes.
        QCOMPARE(std::string(error.what()), std::string("Could not execute \"demo.exe.\""));
    }
    // No such process to wait for.
    pid = 0x7ffffff0;
    // Without waiting, a large id is returned as it is. Asking to wait for it throws.
    QCOMPARE(client->Execute("demo.exe", "", false, 0), pid);
    QVERIFY_THROWS_EXCEPTION(EMentaro, client->Execute("demo.exe", "", true, 0));
}

void TestHostlinkClient::replyDuringNestedRequest()
{
    auto client = makeClient();
    std::string nested;
    // Handling any incoming message makes a second request from inside the message handler.
    client->OnGotAMessage = [&nested](TkdbCustomDemon *sender, TMentaroMessageStream &) {
        nested = sender->GetEnvValue("Inner");
    };
    m_server->script = [](FakeServer &server, const TMentaroMessageStream &request) {
        if (request.Command != kdbQueryString && request.Command != kdbGetEnvValue) {
            return;
        }
        TMentaroMessageStream copy;
        copy.CopyFromMessage(request);
        const std::string text = copy.ReadString();
        if (request.Command == kdbQueryString) {
            // Message 5000 is sent while the outer request is still unanswered. The client's
            // handler then asks for "Inner", and this script answers that inner request before it
            // sends the reply to "Outer".
            server.send(request.Sender.Handle, 5000, 0, 0, QByteArray("poke"));
        }
        server.reply(request, counted("reply to " + text));
    };
    QCOMPARE(client->QueryServerString("Outer"), std::string("reply to Outer"));
    QCOMPARE(nested, std::string("reply to Inner"));
    QCOMPARE(client->PendingReplyCount(), size_t(0));
}

void TestHostlinkClient::unclaimedReplies()
{
    auto client = makeClient();
    m_server->script = [](FakeServer &server, const TMentaroMessageStream &request) {
        if (request.Command != kdbQueryString) {
            return;
        }
        TMentaroMessageStream copy;
        copy.CopyFromMessage(request);
        if (copy.ReadString() == "twice") {
            server.reply(request, counted("first"));
            server.reply(request, counted("second"));
        } else {
            // Stamped a day early: a later request, sent a millisecond on, must not claim it.
            server.send(request.Sender.Handle, kdbReply, request.Time, request.Date - 1,
                        counted("late"));
        }
    };
    // Neither the reply that no request waits for nor the second answer to one is kept.
    QVERIFY_THROWS_EXCEPTION(platform::EReadError, client->QueryServerString("stale"));
    QCOMPARE(client->PendingReplyCount(), size_t(0));
    // Only the first of two replies to the same request is used; the second is dropped rather than
    // kept as pending.
    QCOMPARE(client->QueryServerString("twice"), std::string("first"));
    QCOMPARE(client->PendingReplyCount(), size_t(0));
}

// Replies that nobody asked for, large ones, sent to the window while a request waits and
// while none does: none is kept.
void TestHostlinkClient::unaskedRepliesAreNotKept()
{
    auto client = makeClient();
    // 1 MiB each. The first 100 are sent during a request with Time offsets from 1 to 100, so none
    // of them matches it. The second 100 are sent while no request waits.
    const QByteArray big(1 << 20, 'x');
    m_server->script = [&big](FakeServer &server, const TMentaroMessageStream &request) {
        if (request.Command != kdbQueryString) {
            return;
        }
        for (qint32 i = 1; i <= 100; ++i) {
            server.send(request.Sender.Handle, kdbReply, request.Time + i, request.Date, big);
        }
        server.reply(request, counted("asked"));
    };
    QCOMPARE(client->QueryServerString("q"), std::string("asked"));
    for (qint32 i = 1; i <= 100; ++i) {
        m_server->send(client->OwnEntity.Handle, kdbReply, i, 1, big);
    }
    QCOMPARE(client->PendingReplyCount(), size_t(0));
}

void TestHostlinkClient::quitDuringRequestWaitsForIt()
{
    // Parented to m_owner rather than held in a unique_ptr, because a quit makes the client delete
    // itself. The QPointer shows when that has happened.
    QPointer<TkdbDemonClient> client = new TkdbDemonClient(m_owner.get());
    bool aliveAfterReply = false;
    m_server->script = [](FakeServer &server, const TMentaroMessageStream &request) {
        if (request.Command != kdbQueryString) {
            return;
        }
        // The quit arrives before the reply. The client must get the reply and still exist when
        // QueryServerString returns, and it disappears only afterwards.
        server.send(request.Sender.Handle, kdbQuit, 0, 0, QByteArray(1, '\0'));
        server.reply(request, counted("still here"));
    };
    QCOMPARE(client->QueryServerString("q"), std::string("still here"));
    aliveAfterReply = !client.isNull() && client->PendingReplyCount() == 0;
    QVERIFY(aliveAfterReply);
    QTRY_VERIFY(client.isNull());
    // ServerDown was not set, so it said goodbye to the server.
    QCOMPARE(m_server->commands().back(), quint32(kdbUnregister));
}

void TestHostlinkClient::quitNotices_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("allowQuit");
    // Each row gives the quit byte's meaning and the handler's answer.
    QTest::newRow("quit") << false << true;
    QTest::newRow("server down") << true << true;
    QTest::newRow("refused") << false << false;
}

void TestHostlinkClient::quitNotices()
{
    QFETCH(bool, serverDown);
    QFETCH(bool, allowQuit);
    QPointer<TkdbDemonClient> client = new TkdbDemonClient(m_owner.get());
    std::vector<bool> seen;
    client->OnQuitMsgReceived = [&](TkdbCustomDemon *, bool down, bool &allow) {
        seen.push_back(down);
        // The client offers quitting as allowed before the handler decides.
        QVERIFY(allow);
        allow = allowQuit;
    };
    // Any nonzero quit byte (7 here) reports the server as down. In that case the client is
    // deleted without sending kdbUnregister.
    m_server->send(client->OwnEntity.Handle, kdbQuit, 0, 0, QByteArray(1, serverDown ? 7 : 0));
    QCOMPARE(seen, std::vector<bool>{serverDown});
    if (!allowQuit) {
        // Runs posted events and deferred deletions to show that a refused quit scheduled no
        // deletion.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!client.isNull());
        return;
    }
    QTRY_VERIFY(client.isNull());
    const bool unregistered =
        !m_server->commands().empty() && m_server->commands().back() == kdbUnregister;
    QCOMPARE(unregistered, !serverDown);
}

void TestHostlinkClient::quitWithoutItsByte()
{
    QPointer<TkdbDemonClient> client = new TkdbDemonClient(m_owner.get());
    bool called = false;
    client->OnQuitMsgReceived = [&](TkdbCustomDemon *, bool, bool &) { called = true; };
    // A quit with no byte fails to read, which shows a "Stream read error" box. The handler is
    // never called, and the client stays alive.
    m_server->send(client->OwnEntity.Handle, kdbQuit, 0, 0, QByteArray());
    QTRY_COMPARE(m_boxes, QStringList{"Stream read error"});
    QVERIFY(!called);
    QVERIFY(!client.isNull());
}

void TestHostlinkClient::shortBlockIsReported()
{
    auto client = makeClient();
    bool called = false;
    client->OnGotAMessage = [&](TkdbCustomDemon *, TMentaroMessageStream &) { called = true; };
    client->OnParamsChange = [&](TkdbCustomDemon *) { called = true; };
    // A three-byte block is too short for the client to read. The send still returns 0 at once,
    // and the error box ("Integer overflow") is shown later.
    const auto result = platform::sendCopyData(client->OwnEntity.Handle, m_server->handle(),
                                               kdbParams, QByteArray("abc"));
    QCOMPARE(result, std::optional<qint32>(0));
    QVERIFY(m_boxes.isEmpty()); // shown from the event loop, not inside the window procedure
    QTRY_COMPARE(m_boxes, QStringList{"Integer overflow"});
    QVERIFY(!called);
}

void TestHostlinkClient::paramsMessages()
{
    auto client = makeClient();
    int changes = 0;
    client->OnParamsChange = [&](TkdbCustomDemon *sender) {
        QCOMPARE(sender, client.get());
        ++changes;
    };
    // Lines are split on CRLF, LF and CR. ParamCount is 2 because Params()[0] is not counted, and
    // ParamStr(0) is this executable rather than "/other/prog".
    m_server->send(client->OwnEntity.Handle, kdbParams, 0, 0, "/other/prog\r\nA\nb c\r");
    QCOMPARE(changes, 1);
    QCOMPARE(client->Params(), (std::vector<std::string>{"/other/prog", "A", "b c"}));
    QCOMPARE(client->ParamCount(), 2);
    QCOMPARE(client->ParamStr(0), exePath());
    QCOMPARE(client->ParamStr(2), std::string("b c"));
    try {
        client->ParamStr(3);
        QFAIL("index past the end accepted");
    } catch (const EMentaro &error) {
        QCOMPARE(std::string(error.what()), std::string("Illegal \"ParamStr\" parameter: 3"));
    }
    QVERIFY_THROWS_EXCEPTION(EMentaro, client->ParamStr(-1));

    // An empty payload gives an empty list, so ParamCount is -1 and even ParamStr(0) throws.
    m_server->send(client->OwnEntity.Handle, kdbParams, 0, 0, QByteArray());
    QCOMPARE(changes, 2);
    QCOMPARE(client->ParamCount(), -1);
    try {
        client->ParamStr(0);
        QFAIL("ParamStr(0) of an empty list accepted");
    } catch (const EMentaro &error) {
        QCOMPARE(std::string(error.what()), std::string("Illegal \"ParamStr\" parameter: 0"));
    }
}

void TestHostlinkClient::loadedRegistersAndLoadsTheLanguage()
{
    const std::string itlName = "/content/tst_hostlink_client.itl";
    // The name to map is cut just after the position of the executable path's last '/', and the
    // rest is prefixed with "/content/". Only the resulting itlName returns file content.
    m_server->script = [&](FakeServer &server, const TMentaroMessageStream &request) {
        TMentaroMessageStream copy;
        copy.CopyFromMessage(request);
        if (request.Command == kdbMapFileName) {
            server.reply(request,
                         counted("/content/" + copy.ReadString().substr(exePath().rfind('/') + 1)));
        }
        if (request.Command == kdbGetFile) {
            server.reply(request, copy.ReadString() == itlName ? QByteArray("\x01[Exit]=Ende|$$")
                                                               : QByteArray(1, '\0'));
        }
    };
    QWidget window;
    // The label's text is changed to "Ende" during Loaded, using the loaded dictionary.
    auto *label = new QLabel(QStringLiteral("LX_Exit"), &window);
    auto *client = new TkdbDemonClient(&window);
    client->Loaded();
    QVERIFY(!client->terminationRequested());
    QVERIFY(client->OwnEntity.LockHandle != 0);
    QCOMPARE(label->text(), QStringLiteral("Ende"));
    std::string value;
    client->Translator()->Translate("Exit", {}, value);
    QCOMPARE(value, std::string("Ende"));
    // Loaded registers, maps the file name, fetches the file, and then registers a second time.
    QCOMPARE(m_server->commands(),
             (std::vector<quint32>{kdbRegister, kdbMapFileName, kdbGetFile, kdbRegister}));
    TMentaroMessageStream first;
    first.Write(m_server->received[0].payload.constData(), m_server->received[0].payload.size());
    first.Seek(0);
    TEntity registered;
    registered.ReadFrom(first);
    QCOMPARE(registered.Handle, client->OwnEntity.Handle);
    // The first registration carries lock 0, this executable's path, and a title taken from the
    // executable name with its first letter capitalised.
    QCOMPARE(registered.LockHandle, 0u);
    QCOMPARE(registered.storedExeName(), exePath());
    QCOMPARE(registered.storedTitle(), std::string("Tst_hostlink_client"));
    // Deleting the client sends kdbUnregister.
    delete client;
    QCOMPARE(m_server->commands().back(), quint32(kdbUnregister));
}

void TestHostlinkClient::withoutServerUseNoRegistration()
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("LX_Exit"), &window);
    auto *client = new TkdbDemonClient(&window);
    client->setUseTorvaneServer(false);
    client->Loaded();
    // No language file beside the test: the window is translated with an empty dictionary.
    QCOMPARE(label->text(), QStringLiteral("Exit"));
    QVERIFY(m_server->received.empty());
    delete client;
    // Even without a server, deleting the client sends kdbUnregister.
    QCOMPARE(m_server->commands(), std::vector<quint32>{kdbUnregister});
}

void TestHostlinkClient::connectWithoutServerFails()
{
    // With no server window, Loaded throws instead of falling back.
    m_server.reset();
    auto client = makeClient();
    try {
        client->Loaded();
        QFAIL("loaded without a server");
    } catch (const EMentaro &error) {
        QCOMPARE(std::string(error.what()),
                 std::string("Mentaro server application is not running"));
    }
}

QTEST_MAIN(TestHostlinkClient)
#include "tst_hostlink_client.moc"
