// SPDX-License-Identifier: MIT
// The host link between real processes: mentaro-server and demo_client, each test on a bus
// directory of its own.
#include "BusDirectory_unix_p.h"
#include "BusFrame_p.h"
#include "PeerProcess.h"
#include "SocketIo_unix_p.h"
#include "WindowDescriptor_p.h"
#include "bus/InstanceLock.h"
#include "bus/MessageBus.h"
#include "core/UniqueFd.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/Entity.h"
#include "hostformat/MentaroMessageStream.h"
#include "hostformat/MessageStamp.h"
#include "hostformat/ServerDiscovery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the server and the demo client as real child processes and checks the host link through
// what they print. Each Program collects a child's standard output as lines, and tests poll those
// lines with QTRY macros or qWaitFor until an expected line appears or the timeout (milliseconds)
// runs out. init gives every test a fresh temporary directory with content files, settings, a
// registry file and its own bus directory, which m_env carries to each child; cleanup kills every
// child before that directory goes. Tests that need a server start it first, because startServer
// waits for its window line, and they read window handles back from printed lines. Lower-level
// requests go straight to a window's socket through startRequest and PendingRequests, or through
// platform::sendCopyData, so a test can keep many requests open at once.
constexpr int Timeout = 20000;
// Hundreds of processes on a busy machine, sanitizers included.
constexpr int LoadTimeout = 120000;

// A program under test whose standard output is collected line by line.
class Program
{
public:
    // Wires up the output handler before start() so no early line is missed, then starts the child
    // at once. The child gets only the environment passed in, and stderr stays on a separate
    // channel for errorOutput.
    Program(const QString &path, const QStringList &arguments, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // The handler's context object is m_process itself, so the connection ends when the
        // process member is destroyed. Output arrives in arbitrary chunks: bytes gather in
        // m_buffer, and only complete lines move to m_lines. For example, "ab" followed later by
        // "c\nd" yields the line "abc" and leaves "d" waiting for its newline.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            m_buffer += m_process.readAllStandardOutput();
            qsizetype end;
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                m_lines << QString::fromLocal8Bit(m_buffer.left(end));
                // Drops the line and its '\n' together, so the next indexOf finds the following
                // line. A trailing piece without a newline is kept, not lost.
                m_buffer.remove(0, end + 1);
            }
        });
        m_process.start(path, arguments);
    }
    // A child that is still running is killed with a bounded 5000 ms wait, so a failed test cannot
    // leave processes behind.
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    const QStringList &lines() const { return m_lines; }
    // Matches a whole line exactly. The prefix helpers below match only the start of a line.
    bool has(const QString &line) const { return m_lines.contains(line); }
    bool hasPrefix(const QString &prefix) const { return !withPrefix(prefix).isEmpty(); }
    QStringList withPrefix(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : m_lines) {
            if (line.startsWith(prefix)) {
                found << line;
            }
        }
        return found;
    }
    // Returns the earliest line with the prefix, or an empty string when none has been printed
    // yet. Comparisons against it then fail instead of crashing.
    QString first(const QString &prefix) const { return withPrefix(prefix).value(0); }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    // The newline is what lets the child read the text as one command line.
    void send(const QString &line) { m_process.write((line + "\n").toLocal8Bit()); }
    // Sends the raw signal to the child's pid. This is how tests stop, resume or kill a program
    // without going through QProcess.
    void signal(int number) { ::kill(static_cast<pid_t>(pid()), number); }
    QString dump() const { return m_lines.join(u'\n'); }
    // Drains the stderr collected so far, so a second call returns only newer output.
    QString errorOutput() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
};

// Writes a small REGEDIT4-style text file with CRLF line ends, naming the given handle as
// ViewerHandle. Children find it through TORVANE_REGISTRY. QVERIFY inside a void helper only
// returns from the helper, so a failed open does not stop the calling test.
void writeRegistry(const QString &path, const QByteArray &viewerHandle)
{
    QFile registry(path);
    QVERIFY(registry.open(QIODevice::WriteOnly));
    registry.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon]\r\n"
                   "\"ViewerHandle\"=\"" +
                   viewerHandle + "\"\r\n");
}

// Waits until a client runs on; a client that ends instead fails at once, with its output.
#define WAIT_RUNNING(client)                                                                       \
    do {                                                                                           \
        QTRY_VERIFY_WITH_TIMEOUT((client)->has("running lock=1") || (client)->finished(),          \
                                 Timeout);                                                         \
        QVERIFY2((client)->has("running lock=1"), qPrintable((client)->dump()));                   \
    } while (false)

// The title the client registers under, used by the control commands to address it.
QString clientTitle()
{
    return QStringLiteral("Demo_client");
}

} // namespace

class TestHostlinkProcesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registrationAndRequests();
    void executeWithAndWithoutWaiting();
    void secondInstanceHandsOverItsParams();
    void secondInstanceWithoutServer_data();
    void secondInstanceWithoutServer();
    void secondInstanceAsksOnceWhenTheHolderIsKnown();
    void secondInstanceGivesUpOnAStoppedFirst_data();
    void secondInstanceGivesUpOnAStoppedFirst();
    void lockFileEntriesThatAreNotTheFirst_data();
    void lockFileEntriesThatAreNotTheFirst();
    void quitNotices_data();
    void quitNotices();
    void stoppedServerSendsServerDown();
    void paramsAndCommandsFromTheCommandLine();
    void requestWhileHandlingAMessage();
    void serverSuffixAndParamsFilter();
    void toolkitOptionsAreParameters();
    void registryNamesTheServer();
    void serverKilledDuringARequest();
    void leftoversOfKilledProcesses();
    void shortBlockIsReportedNotDispatched();
    void twentySimultaneousStarts();
    void peerThatNeverAnswersCannotNestTheServer();
    void everyRequestIsAnsweredUnderLoad();
    void stoppedClientsDoNotHoldUpTheOthers();
    void shutdownDoesNotWaitForAClientThatNeverAnswers();
    void logReaderGoingAwayDoesNotEndTheServer();

private:
    Program *startServer(const QStringList &extra = {});
    Program *startClient(const QStringList &arguments = {},
                         const QList<QPair<QString, QString>> &env = {});
    Program *control(const QStringList &arguments);
    QString clientHandle(Program *client) const;
    QString serverHandle() const;
    std::vector<Program *> startLoadClients(int count, int requests, const QStringList &extra = {});
    QString serverLog() const { return m_server ? m_server->dump() : QString(); }

    // Owned per test: created in init and removed in cleanup, after the children that use it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcessEnvironment m_env;
    // m_content is the directory the server is given with --content. m_contentCanonical is its
    // canonical path plus a trailing slash, in the form the server reports paths, so expected
    // lines can be built by simple concatenation.
    QString m_content;
    QString m_contentCanonical;
    // Non-owning: it points into m_programs, which owns every child started here.
    Program *m_server = nullptr;
    std::vector<std::unique_ptr<Program>> m_programs;
};

// Builds the files the tests rely on: demo.txt with 5 bytes, a translation file whose 14 bytes the
// server later reports, a settings file giving Color=red and the query ping=pong, and an empty
// secret.txt outside the content directory.
void TestHostlinkProcesses::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_content = m_dir->filePath("content");
    QVERIFY(QDir().mkpath(m_content));
    // Canonicalising resolves symbolic links in the temporary path, so it matches the paths the
    // server prints.
    m_contentCanonical = QDir(m_content).canonicalPath() + "/";
    QFile text(m_content + "/demo.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    QFile itl(m_content + "/demo_client.itl");
    QVERIFY(itl.open(QIODevice::WriteOnly));
    itl.write("[Exit]=Ende|$$");
    itl.close();
    QFile settings(m_dir->filePath("settings.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("Color=red\n[strings]\nping=pong\n");
    settings.close();
    QFile secret(m_dir->filePath("secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.close();

    // An installed host system names the default suffix in its registry.
    writeRegistry(m_dir->filePath("registry.reg"), "00000000");

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("TORVANE_BUS_DIR", m_dir->filePath("bus"));
    m_env.insert("TORVANE_REGISTRY", m_dir->filePath("registry.reg"));
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
    // Also sets the bus directory in this process's own environment. In-process calls and helpers
    // started from here without m_env then work on the same directory as the children.
    qputenv("TORVANE_BUS_DIR", m_dir->filePath("bus").toLocal8Bit());
    m_server = nullptr;
}

// Order matters: destroying the Programs kills any running child before the temporary directory,
// with its bus sockets and lock files, is deleted.
void TestHostlinkProcesses::cleanup()
{
    m_programs.clear();
    m_server = nullptr;
    m_dir.reset();
}

// The server gets the content and settings paths plus any extra arguments.
Program *TestHostlinkProcesses::startServer(const QStringList &extra)
{
    m_programs.push_back(std::make_unique<Program>(
        MENTARO_SERVER,
        QStringList{"--content", m_content, "--settings", m_dir->filePath("settings.ini")} + extra,
        m_env));
    m_server = m_programs.back().get();
    // Clients look for the server once, when they start; it has to be there first.
    if (!QTest::qWaitFor([this] { return m_server->hasPrefix("mentaro-server: window"); },
                         Timeout)) {
        qWarning("the server did not start: %s", qPrintable(m_server->dump()));
    }
    return m_server;
}

// Each call copies m_env and overrides the given variables, so per-client settings do not leak
// into later starts.
Program *TestHostlinkProcesses::startClient(const QStringList &arguments,
                                            const QList<QPair<QString, QString>> &env)
{
    QProcessEnvironment environment = m_env;
    for (const auto &[name, value] : env) {
        environment.insert(name, value);
    }
    m_programs.push_back(std::make_unique<Program>(DEMO_CLIENT, arguments, environment));
    return m_programs.back().get();
}

// Runs the server binary as a one-shot command-line sender; tests wait for it to finish and check
// its exit code.
Program *TestHostlinkProcesses::control(const QStringList &arguments)
{
    m_programs.push_back(std::make_unique<Program>(MENTARO_SERVER, arguments, m_env));
    return m_programs.back().get();
}

// Takes the second word of the client's first "handle " line, e.g. "handle 1a2b3c4d server …"
// gives "1a2b3c4d". The result is empty if no such line has been printed.
QString TestHostlinkProcesses::clientHandle(Program *client) const
{
    return client->first("handle ").section(u' ', 1, 1);
}

// Takes the third word of the server's window line and strips the comma, e.g. "mentaro-server:
// window 0000abcd, …" gives "0000abcd". Requires m_server to be set.
QString TestHostlinkProcesses::serverHandle() const
{
    return m_server->first("mentaro-server: window ").section(' ', 2, 2).remove(',');
}

// Load clients whose windows are up; each sends its requests once told "go".
std::vector<Program *> TestHostlinkProcesses::startLoadClients(int count, int requests,
                                                               const QStringList &extra)
{
    // Every load client is given the server's handle and its request count on the command line.
    // Its "READY " line signals that its window is up.
    std::vector<Program *> clients;
    for (int i = 0; i < count; ++i) {
        m_programs.push_back(std::make_unique<Program>(
            LOAD_CLIENT, QStringList{serverHandle(), QString::number(requests)} + extra, m_env));
        clients.push_back(m_programs.back().get());
    }
    const auto allReady = [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](Program *client) { return client->hasPrefix("READY "); });
    };
    // Waits for all clients together under LoadTimeout. A timeout only warns, so callers check
    // READY for each client themselves.
    if (!QTest::qWaitFor(allReady, LoadTimeout)) {
        qWarning("the load clients did not start");
    }
    return clients;
}

void TestHostlinkProcesses::registrationAndRequests()
{
    Program *server = startServer();
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("mentaro-server: window"), Timeout);
    Program *client = startClient({"first"});
    WAIT_RUNNING(client);
    const QString handle = clientHandle(client);
    // Registered without the lock, then again once it holds it.
    const QStringList registrations = server->withPrefix("4098 kdbRegister from " + handle);
    QCOMPARE(registrations.size(), 2);
    QVERIFY(registrations[0].contains(" lock=0 title=\"Demo_client\""));
    QVERIFY(!registrations[1].contains(" lock=0 "));
    // The server serves demo_client.itl from the canonical content path, and 14 bytes is the
    // length of "[Exit]=Ende|$$" as written in init.
    QVERIFY(server->dump().contains("4103 kdbGetFile from " + handle + ": file=\"" +
                                    m_contentCanonical + "demo_client.itl\" -> 14 bytes"));

    // Each pair is a tab-separated command for the client and the start of the line it must answer
    // with. The expected values come from init's files: settings give red and pong, demo.txt gives
    // 5 bytes, and the path leading out of the content directory answers none.
    const std::vector<std::pair<QString, QString>> requests = {
        {"env\tTorvaneWorkArea", "result env " + m_contentCanonical},
        {"env\tColor", "result env red"},
        {"query\tping", "result query pong"},
        {"file\tdemo.txt", "result file 5 hello"},
        {"file\t../secret.txt", "result file none"},
        {"map\tC:\\Books\\x.exe", "result map " + m_contentCanonical + "x.exe"},
        {"handle\t" + handle, "result handle " + handle + " "},
        {"title\tdemo_CLIENT", "result title " + handle + " "},
        {"title\tNobody", "result title none"},
        {"translate\tExit", "result translate Ende"},
    };
    // Requests run one after another. The check compares against the most recent line, so each
    // answer must arrive before the next request is sent.
    for (const auto &[request, expected] : requests) {
        client->send(request);
        QTRY_VERIFY2_WITH_TIMEOUT(client->lines().last().startsWith(expected),
                                  qPrintable(client->dump()), Timeout);
    }
    // Exactly the two env requests in the table reach the server as kdbGetEnvValue.
    QCOMPARE(server->withPrefix("4106 kdbGetEnvValue from " + handle).size(), 2);
    client->send("close");
    // A normal close must end the client with code 0 and unregister it on the server.
    QTRY_VERIFY_WITH_TIMEOUT(client->finished(), Timeout);
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(server->hasPrefix("4099 kdbUnregister from " + handle));
}

void TestHostlinkProcesses::executeWithAndWithoutWaiting()
{
    startServer();
    // The client runs without the server, so exec is handled by the client alone.
    Program *client = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(client);
    const QString marker = m_dir->filePath("done.txt");
    // The last field is 1, asking the client to wait for the command. The shell sleeps 0.3 s
    // before writing the marker, so a result that came back early would show up as a missing file.
    client->send("exec\t/bin/sh\t-c \"sleep 0.3; echo done > '" + marker + "'\"\t1");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("result exec") || client->hasPrefix("error exec"),
                             Timeout);
    // Waiting means the program has ended: its file is there the moment the result is.
    QCOMPARE(client->first("result exec"), QStringLiteral("result exec 0"));
    QVERIFY(QFile::exists(marker));

    // Without waiting, the second result carries a positive number in its third word instead of an
    // exit code.
    client->send("exec\t/bin/true\t\t0");
    QTRY_COMPARE_WITH_TIMEOUT(client->withPrefix("result exec").size(), 2, Timeout);
    QVERIFY(client->withPrefix("result exec")[1].section(u' ', 2).toLongLong() > 0);

    // A path that does not exist comes back as an error line, not as a result.
    client->send("exec\t/nonexistent/tool\t\t0");
    QTRY_VERIFY_WITH_TIMEOUT(client->has("error exec Could not execute \"/nonexistent/tool.\""),
                             Timeout);
}

void TestHostlinkProcesses::secondInstanceHandsOverItsParams()
{
    Program *server = startServer();
    Program *first = startClient({"one"});
    WAIT_RUNNING(first);
    // The argument "three words" contains spaces and must arrive as a single parameter.
    Program *second = startClient({"two", "three words"});
    QTRY_VERIFY_WITH_TIMEOUT(second->finished(), Timeout);
    QVERIFY2(second->has("terminating"), qPrintable(second->dump()));
    QCOMPARE(second->exitCode(), 0);
    // The second start passes its parameters to the running first one and exits 0. The first gets
    // them with its own executable as entry 0 and the entries joined by '|'.
    QTRY_COMPARE_WITH_TIMEOUT(first->withPrefix("params-change").size(), 1, Timeout);
    QCOMPARE(first->first("params-change"),
             "params-change " + QString(DEMO_CLIENT) + "|two|three words");
    // The second registered with the server before handing over, so its unregister is logged too.
    QVERIFY(server->hasPrefix("4099 kdbUnregister from " + clientHandle(second)));

    first->send("params");
    // The hand-over replaces the first one's parameters: "params" now reports 2 entries with the
    // new values.
    QTRY_VERIFY_WITH_TIMEOUT(first->hasPrefix("result params"), Timeout);
    QCOMPARE(first->first("result params"),
             "result params 2 " + QString(DEMO_CLIENT) + "|two|three words");
}

// The server names a peer without a lock while the holder never registers: the holder's
// announcement tells the second start that asking again would change nothing.
void TestHostlinkProcesses::secondInstanceAsksOnceWhenTheHolderIsKnown()
{
    Program *server = startServer();
    // DEMO_MULTISTART lets this client run without the lock and register with the server as
    // lock=0.
    Program *unlocked = startClient({}, {{"DEMO_MULTISTART", "1"}});
    QTRY_VERIFY2_WITH_TIMEOUT(unlocked->has("running lock=0"), qPrintable(unlocked->dump()),
                              Timeout);
    // The holder takes the lock but never talks to the server, so the server only knows the
    // unlocked client.
    Program *holder = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(holder);
    Program *second = startClient({"late"}, {{"DEMO_USE_SERVER", "0"}});
    QTRY_VERIFY_WITH_TIMEOUT(second->finished(), Timeout);
    QVERIFY2(second->has("terminating"), qPrintable(second->dump()));
    QTRY_VERIFY_WITH_TIMEOUT(unlocked->hasPrefix("params-change"), Timeout);
    // Exactly one kdbFindPeer from the second: after the server's answer, it does not ask again.
    QCOMPARE(server->withPrefix("4100 kdbFindPeer from " + clientHandle(second)).size(), 1);
    // The parameters went to the peer the server named, not to the lock holder.
    QVERIFY(!holder->hasPrefix("params-change"));
}

// The server does not know the first (there is none, or the first never registered): the
// second start reaches it through the window the first names in the lock file.
void TestHostlinkProcesses::secondInstanceWithoutServer_data()
{
    QTest::addColumn<bool>("withServer");
    QTest::newRow("no server") << false;
    QTest::newRow("a server that does not know it") << true;
}

void TestHostlinkProcesses::secondInstanceWithoutServer()
{
    QFETCH(bool, withServer);
    // Parameterised by the data rows: with no server at all, or with a server that never saw the
    // first instance register.
    Program *server = withServer ? startServer() : nullptr;
    Program *first = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(first);
    // The umlaut checks that non-ASCII parameters survive the trip unchanged.
    Program *second = startClient({"x", "W\u00f6rter"}, {{"DEMO_USE_SERVER", "0"}});
    QTRY_VERIFY_WITH_TIMEOUT(second->finished(), Timeout);
    QVERIFY2(second->has("terminating"), qPrintable(second->dump()));
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(first->withPrefix("params-change").size(), 1, Timeout);
    QCOMPARE(first->first("params-change"),
             "params-change " + QString(DEMO_CLIENT) + "|x|W\u00f6rter");
    if (server != nullptr) {
        // The server was asked by title and found nobody, so delivery can only have gone through
        // the lock file.
        QVERIFY2(server->has("4100 kdbFindPeer from " + clientHandle(second) +
                             ": by-title \"Demo_client\" -> none"),
                 qPrintable(serverLog()));
    } else {
        QVERIFY(second->first("handle").endsWith("server 00000000 title Demo_client"));
    }
}

// A stopped first, found through the lock file or named by the server, holds the second start
// only for a while; it then says so and fails.
void TestHostlinkProcesses::secondInstanceGivesUpOnAStoppedFirst_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("found through the lock file") << false;
    QTest::newRow("named by the server") << true;
}

void TestHostlinkProcesses::secondInstanceGivesUpOnAStoppedFirst()
{
    // When registered, the stopped first is the one the server names; otherwise only the lock file
    // points to it.
    QFETCH(bool, registered);
    Program *server = startServer();
    Program *first = startClient({}, {{"DEMO_USE_SERVER", registered ? "1" : "0"}});
    WAIT_RUNNING(first);
    // SIGSTOP leaves the first alive but unable to answer, so the second's send to it cannot
    // complete.
    first->signal(SIGSTOP);
    Program *second = startClient({"late"}, {{"DEMO_USE_SERVER", "0"}});
    QTRY_VERIFY_WITH_TIMEOUT(second->finished(), Timeout);
    // Resumes the first once the second has ended.
    first->signal(SIGCONT);
    // Giving up means exit code 1 together with the message on stderr; the exit-0 path is kept for
    // successful hand-overs.
    QCOMPARE(second->exitCode(), 1);
    QVERIFY2(second->has("terminating"), qPrintable(second->dump()));
    const QString errors = second->errorOutput();
    QVERIFY2(errors.split(u'\n').contains("Demo_client: the running instance does not answer"),
             qPrintable(errors));
    const QString asked = "4100 kdbFindPeer from " + clientHandle(second) + ": by-title ";
    // The server answers "none" exactly when the first did not register with it.
    QCOMPARE(server->first(asked).endsWith(" -> none"), !registered);
}

// What the lock file names is sent to only when it is the window of a live process of this
// user that runs the same executable and listens on that window's socket.
void TestHostlinkProcesses::lockFileEntriesThatAreNotTheFirst_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("an instance's own window") << "own" << true;
    QTest::newRow("a window that is gone") << "gone" << false;
    QTest::newRow("a window that another process listens on") << "forged" << false;
    QTest::newRow("a dead process") << "dead" << false;
    QTest::newRow("another executable") << "other executable" << false;
    QTest::newRow("another user") << "other user" << false;
}

void TestHostlinkProcesses::lockFileEntriesThatAreNotTheFirst()
{
    QFETCH(QString, entry);
    QFETCH(bool, delivered);
    // The other-user row needs to start a client under another uid, which only root can do.
    if (entry == "other user" && ::geteuid() != 0) {
        QSKIP("only root can run a peer as another user");
    }
    // The lock's holder never announces itself: the test writes what the lock file says.
    PeerProcess holder({"lock", "MN_demo_client"});
    QVERIFY(!holder.waitForLine("WAITING").isNull());
    holder.write("go\n");
    QVERIFY(!holder.waitForLine("LOCKED").isNull());
    // An instance of the same executable that runs beside the lock, as MultiStart allows.
    Program *instance = startClient({}, {{"DEMO_USE_SERVER", "0"},
                                         {"DEMO_MULTISTART", "1"},
                                         {"DEMO_AS_USER", entry == "other user" ? "65534" : ""}});
    QTRY_VERIFY2_WITH_TIMEOUT(instance->has("running lock=0"), qPrintable(instance->dump()),
                              Timeout);
    // A second helper serves a window of the client's window class with an empty title; its READY
    // line gives the handle in hex.
    PeerProcess other({"serve", ClientWindowClassName, ""});
    const quint32 otherWindow = other.waitForLine("READY ").toUInt(nullptr, 16);
    QVERIFY(otherWindow != 0);

    // By default the lock names the instance's pid with the other process's window. Each row below
    // changes one of these.
    qint64 pid = instance->pid();
    quint32 named = otherWindow;
    if (entry == "own" || entry == "other user") {
        named = clientHandle(instance).toUInt(nullptr, 16);
    } else if (entry == "gone") {
        // For the gone row the lock names a fixed handle instead of a window that exists.
        named = 0x0badf00d;
    } else if (entry == "dead") {
        // Runs /bin/true to completion, so its pid no longer belongs to a live process.
        QProcess ended;
        ended.start("/bin/true");
        QVERIFY(ended.waitForFinished(Timeout));
        pid = ended.processId();
    } else if (entry == "other executable") {
        // The pid of the helper process, which runs a different executable.
        pid = other.process().processId();
    }
    // Rewrites the other window's descriptor to claim the pid written in the lock: the instance's
    // pid in the forged row, the dead pid in the dead row. Only the socket's real listener then
    // betrays the mismatch.
    if (entry == "forged" || entry == "dead") {
        QFile descriptor(QString::fromStdString(
            platform::BusDirectory().shown(platform::busDescriptorName(otherWindow))));
        QVERIFY(descriptor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        descriptor.write(
            platform::encodeWindowDescriptor({ClientWindowClassName, "", quint32(pid)}));
    }
    QFile lock(QString::fromStdString(platform::InstanceLock::lockFilePath("MN_demo_client")));
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The lock line is the pid in decimal and the window as 8 zero-padded hex digits. For example
    // pid 4242 with window 0x1a is written "4242 0000001a".
    lock.write(QString("%1 %2\n").arg(pid).arg(named, 8, 16, QChar(u'0')).toLatin1());
    lock.close();

    Program *second = startClient({"x"}, {{"DEMO_USE_SERVER", "0"}});
    QTRY_VERIFY_WITH_TIMEOUT(second->finished(), Timeout);
    QVERIFY2(second->has("terminating"), qPrintable(second->dump()));
    // The second start ends with code 0 in every row, whether or not its parameters were
    // delivered.
    QCOMPARE(second->exitCode(), 0);
    if (delivered) {
        QTRY_COMPARE_WITH_TIMEOUT(instance->first("params-change"),
                                  "params-change " + QString(DEMO_CLIENT) + "|x", Timeout);
    }
    // Whatever reached the other window came before this probe.
    QCOMPARE(platform::sendCopyData(otherWindow, 0, 1, "probe"), std::optional<qint32>(0));
    // waitForLine returns the other window's first MSG line. If the second had sent anything
    // there, that line would come before the probe and the comparison would fail.
    QCOMPARE(other.waitForLine("MSG "), QStringLiteral("00000000 1 5 probe"));
    // A round trip through the instance makes sure any params-change sent to it has been printed
    // before the final check.
    instance->send("pending");
    QTRY_VERIFY_WITH_TIMEOUT(instance->hasPrefix("result pending"), Timeout);
    QCOMPARE(instance->hasPrefix("params-change"), delivered);
}

void TestHostlinkProcesses::quitNotices_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("deny");
    QTest::newRow("quit") << false << false;
    QTest::newRow("server down") << true << false;
    QTest::newRow("refused") << false << true;
}

void TestHostlinkProcesses::quitNotices()
{
    QFETCH(bool, serverDown);
    QFETCH(bool, deny);
    Program *server = startServer();
    Program *client = startClient({}, {{"DEMO_DENY_QUIT", deny ? "1" : "0"}});
    WAIT_RUNNING(client);
    // The quit notice is sent by title from a one-shot run of the server binary; --server-down
    // adds that flag to the notice.
    QStringList arguments{"--send-quit", clientTitle()};
    if (serverDown) {
        arguments << "--server-down";
    }
    Program *sender = control(arguments);
    QTRY_VERIFY_WITH_TIMEOUT(sender->finished(), Timeout);
    QCOMPARE(sender->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("quit-notice"), Timeout);
    // The client prints the flags it received: server-down as given, and allow=0 only when it was
    // told to refuse.
    QCOMPARE(client->first("quit-notice"),
             QString("quit-notice server-down=%1 allow=%2").arg(int(serverDown)).arg(int(!deny)));
    const QString unregister = "4099 kdbUnregister from " + clientHandle(client);
    // A client that refuses keeps running and still answers, so the test ends here.
    if (deny) {
        client->send("params");
        QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("result params"), Timeout);
        QVERIFY(!client->finished());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(client->finished(), Timeout);
    QVERIFY(client->has("exit"));
    // The log is complete up to the client's end: anything it sent was received before.
    server->signal(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(server->finished(), Timeout);
    // Only a plain quit unregisters; a client told the server is down ends without unregistering.
    QCOMPARE(server->hasPrefix(unregister), !serverDown);
}

void TestHostlinkProcesses::stoppedServerSendsServerDown()
{
    Program *server = startServer();
    Program *client = startClient();
    WAIT_RUNNING(client);
    // Today's date stamp is read before the server stops; it is compared with the stamp the notice
    // carries.
    const qint32 today = CurrentStamp().Date;
    server->signal(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(client->finished(), Timeout);
    QVERIFY(client->has("quit-notice server-down=1 allow=1"));
    // Sent today (or, across midnight, tomorrow), not at the zero stamp.
    static const QRegularExpression stamp("^quit-stamp date=(\\d+) time=(\\d+)$");
    const QRegularExpressionMatch sent = stamp.match(client->first("quit-stamp"));
    QVERIFY2(sent.hasMatch(), qPrintable(client->dump()));
    // The difference may be 0, or 1 if midnight passes between the two readings.
    QVERIFY(sent.captured(1).toInt() - today == 0 || sent.captured(1).toInt() - today == 1);
    QTRY_VERIFY_WITH_TIMEOUT(server->finished(), Timeout);
    QCOMPARE(server->exitCode(), 0);
    QVERIFY(server->hasPrefix("quit notice with ServerDown to " + clientHandle(client)));
    // No unregister at all: the client left on a server-down notice.
    QVERIFY(!server->hasPrefix("4099"));
}

void TestHostlinkProcesses::paramsAndCommandsFromTheCommandLine()
{
    startServer();
    Program *client = startClient({"orig"});
    WAIT_RUNNING(client);
    // The sender addresses the client by title and sends /other/prog as entry 0 with "a" as entry
    // 1.
    Program *params = control({"--send-params", clientTitle(), "/other/prog", "a"});
    QTRY_VERIFY_WITH_TIMEOUT(params->finished(), Timeout);
    QCOMPARE(params->exitCode(), 0);
    // The notice shows the entries exactly as sent, including the foreign entry 0.
    QCOMPARE(client->first("params-change"), QStringLiteral("params-change /other/prog|a"));
    client->send("params");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("result params"), Timeout);
    // Entry 0 stays the running executable whatever the message said.
    QCOMPARE(client->first("result params"), "result params 1 " + QString(DEMO_CLIENT) + "|a");

    // Sending no parameters at all leaves the client with nothing to index: afterwards, asking for
    // entry 0 gives the error checked below.
    Program *empty = control({"--send-params", clientTitle()});
    QTRY_VERIFY_WITH_TIMEOUT(empty->finished(), Timeout);
    client->send("paramstr\t0");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("error paramstr"), Timeout);
    QCOMPARE(client->first("error paramstr"),
             QStringLiteral("error paramstr Illegal \"ParamStr\" parameter: 0"));

    // Sends a plain command with code 5000 and the payload "hello", which the client prints as a
    // message line.
    Program *command = control({"--send-command", clientTitle(), "5000", "hello"});
    QTRY_VERIFY_WITH_TIMEOUT(command->finished(), Timeout);
    QVERIFY(client->first("message 5000 from ").endsWith(" payload hello"));

    // With no window titled "Nobody", the sender fails with exit code 1.
    Program *nobody = control({"--send-quit", "Nobody"});
    QTRY_VERIFY_WITH_TIMEOUT(nobody->finished(), Timeout);
    QCOMPARE(nobody->exitCode(), 1);
}

void TestHostlinkProcesses::requestWhileHandlingAMessage()
{
    startServer();
    // While handling code 5001, the client asks the server for the Color setting.
    Program *client =
        startClient({}, {{"DEMO_NESTED_CODE", "5001"}, {"DEMO_NESTED_SETTING", "Color"}});
    WAIT_RUNNING(client);
    Program *command = control({"--send-command", clientTitle(), "5001"});
    // "nested red" shows that the inner request was answered while the outer message was still
    // being handled. The sender then finishes with 0.
    QTRY_VERIFY_WITH_TIMEOUT(client->has("nested red"), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(command->finished(), Timeout);
    QCOMPARE(command->exitCode(), 0);
}

void TestHostlinkProcesses::serverSuffixAndParamsFilter()
{
    // The server is started with the suffix sfx; its handle is read back from its window line.
    Program *server = startServer({"--suffix", "sfx"});
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("mentaro-server: window"), Timeout);
    const QString serverHandle =
        server->first("mentaro-server: window").section(u' ', 2, 2).remove(u',');
    // Only the argument whose value matches the server's suffix, even in a different letter case,
    // is consumed. The one with another value stays as an ordinary parameter.
    Program *client = startClient({"/SERVERHANDLE=Zz", "/serverhandle=SFX", "keep"});
    WAIT_RUNNING(client);
    QVERIFY(client->first("handle ").contains(" server " + serverHandle + " "));
    client->send("params");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("result params"), Timeout);
    // Two parameters remain, in their original order, with the executable as entry 0.
    QCOMPARE(client->first("result params"),
             "result params 2 " + QString(DEMO_CLIENT) + "|/SERVERHANDLE=Zz|keep");
}

// The toolkit would take these out of the command line (and obey them).
void TestHostlinkProcesses::toolkitOptionsAreParameters()
{
    // Sixteen toolkit-style options, some followed by a value. All must reach the client unchanged
    // and in order.
    const QStringList options{
        "-reverse", "--reverse", "-style",        "X",  "-stylesheet",  "X",
        "-session", "X",         "-qwindowtitle", "X",  "-widgetcount", "-platformtheme",
        "X",        "-nograb",   "-platform",     "xcb"};
    Program *client = startClient(options, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(client);
    client->send("params");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("result params"), Timeout);
    // Expects the full count and the options joined by '|' after the executable.
    QCOMPARE(client->first("result params"), QString("result params %1 %2|%3")
                                                 .arg(options.size())
                                                 .arg(QString(DEMO_CLIENT), options.join(u'|')));
}

void TestHostlinkProcesses::registryNamesTheServer()
{
    // Overwrites init's registry file so that it names the suffix fromreg1, which is also the
    // suffix the server runs under.
    writeRegistry(m_dir->filePath("registry.reg"), "fromreg1");
    Program *server = startServer({"--suffix", "fromreg1"});
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("mentaro-server: window"), Timeout);
    // The client asks for another suffix on the command line, yet it still registers with the
    // server the registry names.
    Program *client = startClient({"/serverhandle=other"});
    WAIT_RUNNING(client);
    QVERIFY(server->hasPrefix("4098 kdbRegister from " + clientHandle(client)));
}

void TestHostlinkProcesses::serverKilledDuringARequest()
{
    Program *server = startServer();
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("mentaro-server: window"), Timeout);
    // The client does not register, but its query request still goes to the server.
    Program *client = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(client);
    // A stopped server cannot answer, so the query stays pending until the server is killed.
    server->signal(SIGSTOP);
    client->send("query\tping");
    QTRY_VERIFY_WITH_TIMEOUT(client->has("request query"), Timeout);
    server->signal(SIGKILL);
    // The killed connection shows up as a read error for that request only: the client keeps
    // running and answers "params".
    QTRY_VERIFY_WITH_TIMEOUT(client->has("error query Stream read error"), Timeout);
    client->send("params");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasPrefix("result params"), Timeout);
    QVERIFY(!client->finished());
}

void TestHostlinkProcesses::leftoversOfKilledProcesses()
{
    Program *server = startServer();
    Program *first = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(first);
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("mentaro-server: window"), Timeout);
    // Both are killed hard, so neither gets a chance to clear its lock or its bus files.
    first->signal(SIGKILL);
    server->signal(SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(first->finished() && server->finished(), Timeout);

    // The lock went with the process; the dead server's window is skipped.
    Program *next = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    // The stale lock from the killed client does not stop the next one from holding the lock.
    WAIT_RUNNING(next);
    QVERIFY(next->first("handle ").contains(" server 00000000 "));
    // This client uses the server by default, so it finds no running server and ends with the
    // loaded-error line.
    Program *needsServer = startClient({}, {{"DEMO_MULTISTART", "1"}});
    QTRY_VERIFY_WITH_TIMEOUT(needsServer->finished(), Timeout);
    QVERIFY(needsServer->has("loaded-error Mentaro server application is not running"));

    // A new server starts despite the killed one's leftovers in the bus directory.
    Program *again = startServer();
    QTRY_VERIFY_WITH_TIMEOUT(again->hasPrefix("mentaro-server: window"), Timeout);
}

void TestHostlinkProcesses::shortBlockIsReportedNotDispatched()
{
    Program *client = startClient({}, {{"DEMO_USE_SERVER", "0"}});
    WAIT_RUNNING(client);
    const quint32 handle = clientHandle(client).toUInt(nullptr, 16);
    // A 3-byte block under 4101 and a 7-byte block under 5000 are both accepted with result 0.
    // Each is reported as an "Integer overflow" message box instead of being handled.
    QCOMPARE(platform::sendCopyData(handle, 0, 4101, QByteArray("abc")), std::optional<qint32>(0));
    QCOMPARE(platform::sendCopyData(handle, 0, 5000, QByteArray(7, 'x')), std::optional<qint32>(0));
    QTRY_COMPARE_WITH_TIMEOUT(client->withPrefix("messagebox").size(), 2, Timeout);
    QCOMPARE(client->withPrefix("messagebox"),
             (QStringList{"messagebox Integer overflow", "messagebox Integer overflow"}));
    // Neither block is dispatched as a parameter change or as a message.
    QVERIFY(!client->hasPrefix("params-change"));
    QVERIFY(!client->hasPrefix("message "));
    // Closing the boxes does not end the program.
    client->send("pending");
    QTRY_VERIFY2_WITH_TIMEOUT(client->has("result pending 0"), qPrintable(client->dump()), Timeout);
}

void TestHostlinkProcesses::twentySimultaneousStarts()
{
    Program *server = startServer();
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("mentaro-server: window"), Timeout);
    std::vector<Program *> clients;
    clients.reserve(20);
    // Twenty clients start at once with the server running; each gets its index as "n=i" so
    // hand-overs can be traced.
    for (int i = 0; i < 20; ++i) {
        clients.push_back(startClient({QString("n=%1").arg(i)}));
    }
    // Settled means exactly one client holds the lock and the other 19 have ended. A generous 60 s
    // covers the start-up race.
    const auto settled = [&] {
        int running = 0;
        int ended = 0;
        for (Program *client : clients) {
            running += client->has("running lock=1") ? 1 : 0;
            ended += client->finished() ? 1 : 0;
        }
        return running == 1 && ended == 19;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);
    Program *survivor = nullptr;
    int survivorIndex = -1;
    // The survivor is the only client still running. Every other one must have ended with
    // "terminating" and exit code 0.
    for (int i = 0; i < 20; ++i) {
        if (!clients[i]->finished()) {
            survivor = clients[i];
            survivorIndex = i;
        } else {
            QVERIFY2(clients[i]->has("terminating"), qPrintable(clients[i]->dump()));
            QCOMPARE(clients[i]->exitCode(), 0);
        }
    }
    QVERIFY(survivor != nullptr);
    // Every other start handed its parameters to the one that runs on.
    QTRY_COMPARE_WITH_TIMEOUT(survivor->withPrefix("params-change").size(), 19, Timeout);
    std::set<int> handedOver;
    for (const QString &line : survivor->withPrefix("params-change")) {
        // Takes the text after '=' in each params-change line, e.g. "…|n=7" gives 7.
        handedOver.insert(line.section(u'=', 1).toInt());
    }
    std::set<int> others;
    for (int i = 0; i < 20; ++i) {
        if (i != survivorIndex) {
            others.insert(i);
        }
    }
    // Each of the other 19 indices arrives exactly once; the survivor's own index is never among
    // them.
    QCOMPARE(handedOver, others);
}

QTEST_GUILESS_MAIN(TestHostlinkProcesses)
namespace {

// A request written to a window without waiting for its result: the test reads it later.
platform::UniqueFd startRequest(quint32 window, quint32 wParam, quint32 command,
                                const TMentaroMessageStream &request)
{
    // Connects to the window's socket in the bus directory. An empty UniqueFd is returned when
    // connecting or writing fails, which allStarted then reports.
    platform::UniqueFd fd(platform::newUnixStreamSocket());
    const platform::BusDirectory directory;
    const sockaddr_un address =
        platform::unixSocketAddress(directory.reach(platform::busSocketName(window)));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        return {};
    }
    const QByteArray block = request.ToDataBlock();
    // The frame header gives the message type, the sender in wParam, the command code and the
    // block's length, followed by the block itself.
    const QByteArray frame = platform::encodeBusFrame(
        {platform::WM_COPYDATA, wParam, command, quint32(block.size())}, block);
    // A window that refuses sends may accept and close before the frame is written; the
    // request was still made, and its outcome reads as refused.
    if (!platform::writeAllWithin(fd.get(), frame.constData(), size_t(frame.size()), 5000) &&
        errno != EPIPE && errno != ECONNRESET) {
        return {};
    }
    // The socket is returned without reading, so the test can keep many requests open and look for
    // their 4-byte results later.
    return fd;
}

// Waiting until something is readable; Answered after a full 4-byte result; Refused when the
// socket closes or yields fewer bytes.
enum class Outcome { Waiting, Answered, Refused };

// Requests started with startRequest and what became of each; a result is read only once.
class PendingRequests
{
public:
    void add(platform::UniqueFd fd)
    {
        m_fds.push_back(std::move(fd));
        m_outcomes.push_back(Outcome::Waiting);
    }
    bool allStarted() const
    {
        return std::all_of(m_fds.begin(), m_fds.end(), [](const auto &fd) { return fd.valid(); });
    }
    // Polls only the requests still waiting and keeps the final outcomes. A result is read once,
    // so repeated counts stay consistent.
    int count(Outcome wanted)
    {
        int n = 0;
        for (size_t i = 0; i < m_fds.size(); ++i) {
            if (m_outcomes[i] == Outcome::Waiting) {
                m_outcomes[i] = outcomeOf(m_fds[i].get());
            }
            n += m_outcomes[i] == wanted ? 1 : 0;
        }
        return n;
    }

private:
    static Outcome outcomeOf(int fd)
    {
        // A zero timeout makes this a non-blocking check: with no data and no hang-up the request
        // still waits.
        if (!(platform::pollOne(fd, POLLIN, 0) & (POLLIN | POLLHUP))) {
            return Outcome::Waiting;
        }
        char result[4];
        // MSG_WAITALL reads the whole 4-byte result. A closed socket returns 0 bytes and counts as
        // refused.
        return ::recv(fd, result, sizeof result, MSG_WAITALL) == 4 ? Outcome::Answered
                                                                   : Outcome::Refused;
    }

    std::vector<platform::UniqueFd> m_fds;
    std::vector<Outcome> m_outcomes;
};

} // namespace

// Every request names as its sender a window that takes sends and never answers, so the
// server's reply to each waits, and serves the next request one level deeper.
void TestHostlinkProcesses::peerThatNeverAnswersCannotNestTheServer()
{
    Program *server = startServer();
    // Parses the server's handle from its window line as hex. It is 0 when that line is missing.
    const quint32 serverHandle =
        server->first("mentaro-server: window ").section(' ', 2, 2).remove(',').toUInt(nullptr, 16);
    QVERIFY2(serverHandle != 0, qPrintable(serverLog()));
    const QString fifo = m_dir->filePath("never");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The mute helper serves a window and is given a fifo to wait on. It never answers what it
    // receives, so every reply the server sends to it hangs.
    PeerProcess mute({"serve", "Mute", "Mute", "--wait-fifo", fifo});
    const quint32 muteHandle = mute.waitForLine("READY ").toUInt(nullptr, 16);
    QVERIFY(muteHandle != 0);

    constexpr int requests = 100;
    TMentaroMessageStream request;
    request.WriteString("TorvaneWorkArea");
    PendingRequests pending;
    for (int i = 0; i < requests; ++i) {
        // Each request names the mute window as its sender in wParam, so the server's reply to
        // each one waits on that window.
        pending.add(startRequest(serverHandle, muteHandle, kdbGetEnvValue, request));
    }
    QVERIFY(pending.allStarted());
    // The outermost request and one per level of nesting are served and wait for the mute
    // window; the rest wait their turn, unserved, and none is refused.
    const auto served = [&] { return int(server->withPrefix("4106 kdbGetEnvValue").size()); };
    // The served count settles at the outermost request plus one per allowed nesting level, and
    // goes no further.
    QTRY_COMPARE_WITH_TIMEOUT(served(), 1 + platform::maxServingDepth, Timeout);
    QCOMPARE(pending.count(Outcome::Refused), 0);
    // With served requests equal to 1 plus the depth bound, at least the other 100 minus that
    // number are still waiting.
    QVERIFY(pending.count(Outcome::Waiting) >= requests - served());
    // Answers so far may lag behind served requests by at most the nesting bound plus one.
    QVERIFY(served() - pending.count(Outcome::Answered) <= 1 + platform::maxServingDepth);

    // Once the mute window goes, every waiting request unwinds and is answered.
    mute.killHard();
    // With the mute window gone, the waits unwind; every one of the 100 requests must end as
    // answered and none as refused.
    QTRY_COMPARE_WITH_TIMEOUT(pending.count(Outcome::Waiting), 0, Timeout);
    QCOMPARE(pending.count(Outcome::Answered), requests);
    QVERIFY(!server->finished());
    PendingRequests fresh;
    // A fresh request with sender 0 shows the server still serves normally afterwards.
    fresh.add(startRequest(serverHandle, 0, kdbGetEnvValue, request));
    QVERIFY(fresh.allStarted());
    QTRY_COMPARE_WITH_TIMEOUT(fresh.count(Outcome::Answered), 1, Timeout);
}

namespace {

// True when every load client has printed its "DONE " line.
bool allDone(const std::vector<Program *> &clients)
{
    return std::all_of(clients.begin(), clients.end(),
                       [](Program *client) { return client->hasPrefix("DONE "); });
}

// A process that SIGSTOP holds.
bool isStopped(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The command name in /proc/pid/stat sits in parentheses and may itself contain ')', so the
    // last one is used. The state letter follows a single space, and "T" means stopped. An
    // unreadable file counts as not stopped.
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) == "T";
}

} // namespace

// Two hundred clients, each sending ten requests one after the other, all at once: every
// request is answered, however deep the server's waits nest. Each client takes a moment over
// its replies, so that many requests arrive while the server waits for one.
void TestHostlinkProcesses::everyRequestIsAnsweredUnderLoad()
{
    startServer();
    constexpr int clientCount = 200;
    constexpr int requests = 10;
    // Each load client takes 2 ms over every reply, so many requests arrive while the server
    // waits.
    const std::vector<Program *> clients =
        startLoadClients(clientCount, requests, {"--reply-takes-ms", "2"});
    for (Program *client : clients) {
        // Checked per client because startLoadClients only warns on a timeout.
        QVERIFY2(client->hasPrefix("READY "), qPrintable(client->dump()));
        client->send("go");
    }
    QTRY_VERIFY_WITH_TIMEOUT(allDone(clients), LoadTimeout);
    for (Program *client : clients) {
        QCOMPARE(client->first("DONE "), QString("DONE %1").arg(requests));
    }
    // The server must log exactly one kdbGetEnvValue per request: 200 clients times 10 gives 2000.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_server->withPrefix("4106 kdbGetEnvValue").size()),
                              clientCount * requests, Timeout);
}

// Forty clients stop while their replies wait, more than the nesting bound: the server gives
// up on each within its limit, and the requests of everyone else are answered.
void TestHostlinkProcesses::stoppedClientsDoNotHoldUpTheOthers()
{
    startServer();
    // These clients stop themselves when a reply reaches them, so the server's reply to each one
    // hangs.
    const std::vector<Program *> stopping = startLoadClients(40, 1, {"--stop-at-reply"});
    for (Program *client : stopping) {
        client->send("go");
    }
    const auto stoppedCount = [&] {
        return int(std::count_if(stopping.begin(), stopping.end(),
                                 [](Program *client) { return isStopped(client->pid()); }));
    };
    // Waits until at least the outermost level plus the nesting bound are held by stopped clients,
    // before the others start.
    QTRY_VERIFY_WITH_TIMEOUT(stoppedCount() >= 1 + platform::maxServingDepth, Timeout);

    constexpr int requests = 5;
    // Twenty clients that answer normally, five requests each, all of which must be answered.
    const std::vector<Program *> honest = startLoadClients(20, requests);
    for (Program *client : honest) {
        client->send("go");
    }
    QTRY_VERIFY_WITH_TIMEOUT(allDone(honest), LoadTimeout);
    for (Program *client : honest) {
        QCOMPARE(client->first("DONE "), QString("DONE %1").arg(requests));
    }
    // The server is still running afterwards; the stopped clients are killed in cleanup.
    QVERIFY(!m_server->finished());
}

// A registered client that takes the quit notice and never answers it: the server still ends
// on SIGTERM, having given up on that notice.
void TestHostlinkProcesses::shutdownDoesNotWaitForAClientThatNeverAnswers()
{
    Program *server = startServer();
    const QString fifo = m_dir->filePath("never");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PeerProcess mute({"serve", "Mute", "Mute", "--wait-fifo", fifo});
    const QString muteHandle = mute.waitForLine("READY ");
    QVERIFY(!muteHandle.isEmpty());

    // Registers the mute window with the server by hand, under the title "Mute", with the mute
    // window as sender, so SIGTERM sends it a quit notice.
    TEntity client;
    client.Handle = muteHandle.toUInt(nullptr, 16);
    client.setTitle("Mute");
    TMentaroMessageStream registration;
    client.WriteTo(registration);
    // Only delivery is checked here, not the value of the result.
    QVERIFY(platform::sendCopyData(serverHandle().toUInt(nullptr, 16), client.Handle, kdbRegister,
                                   registration.ToDataBlock())
                .has_value());
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPrefix("4098 kdbRegister from " + muteHandle), Timeout);

    server->signal(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(server->finished(), Timeout);
    QCOMPARE(server->exitCode(), 0);
    // The server records that the notice was not delivered, and still exits 0.
    QVERIFY(
        server->has("quit notice with ServerDown to " + muteHandle + " \"Mute\" (not delivered)"));
    // The mute window did receive the notice even though it never answered.
    QVERIFY(!mute.waitForLine("MSG ").isNull());
    mute.killHard();
}

// `mentaro-server | head -1`: the log's reader leaves after the first line, and the next line
// is written into a pipe that nobody reads any more.
void TestHostlinkProcesses::logReaderGoingAwayDoesNotEndTheServer()
{
    int log[2];
    // O_CLOEXEC keeps the pipe from leaking into other children. dup2 in the child clears that
    // flag on its standard output, which therefore stays open in the server.
    QCOMPARE(::pipe2(log, O_CLOEXEC), 0);
    QProcess server;
    server.setProcessEnvironment(m_env);
    // Setting an output file stops QProcess from creating its own stdout pipe. The modifier, run
    // in the child before exec, then points stdout at the pipe.
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setChildProcessModifier([writeEnd = log[1]] { ::dup2(writeEnd, STDOUT_FILENO); });
    server.start(MENTARO_SERVER, {"--content", m_content});
    ::close(log[1]);
    QVERIFY(server.waitForStarted(Timeout));
    QByteArray first;
    char byte = 0;
    // Reads one byte at a time and stops at the first newline, so nothing beyond the first line is
    // taken.
    while (!first.endsWith('\n') && (platform::pollOne(log[0], POLLIN, Timeout) & POLLIN) &&
           ::read(log[0], &byte, 1) == 1) {
        first += byte;
    }
    ::close(log[0]);
    // The first line is the server's window line; its third word, without the comma, is the handle
    // in hex.
    const quint32 handle =
        QString::fromLocal8Bit(first).section(' ', 2, 2).remove(',').toUInt(nullptr, 16);
    QVERIFY2(handle != 0, first.constData());

    TMentaroMessageStream request;
    request.WriteString("TorvaneWorkArea");
    // Two requests make the server write more log lines into the closed pipe. Each must still be
    // answered with 0.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(platform::sendCopyData(handle, 0, kdbGetEnvValue, request.ToDataBlock()),
                 std::optional<qint32>(0));
    }
    QCOMPARE(server.state(), QProcess::Running);

    ::kill(pid_t(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(Timeout));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    // After a normal end on SIGTERM the server has removed its .sock and .win entries from the bus
    // directory.
    QCOMPARE(QDir(m_dir->filePath("bus"))
                 .entryList({"*.sock", "*.win"}, QDir::AllEntries | QDir::System),
             QStringList());
}

#include "tst_hostlink_processes.moc"
