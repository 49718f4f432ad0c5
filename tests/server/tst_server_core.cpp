// SPDX-License-Identifier: MIT
// What the substitute server answers, without the bus: the content directory's boundary,
// the settings file, the registry of clients and the start of programs.
#include "common/StdStringCompare.h"
#include "core/Exception.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/MentaroMessageStream.h"
#include "server/ServerCore.h"
#include "server/ServerOptions.h"

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QTemporaryDir>
#include <QTest>
#include <set>

// Registers std::string with Qt's meta-type system, so that the QCOMPARE checks below can take the
// std::string values that ServerCore and ServerOptions hand back.
Q_DECLARE_METATYPE(std::string)

namespace {

// One start request as the fake launcher in makeCore received it. The execute test reads the last
// one to check how a request was turned into a program, an argument list and a working directory.
struct Launch
{
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// QVERIFY returns only from this helper. If the open fails, the test is marked failed but the
// caller goes on with its setup.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Builds a request through the callback, then rewinds to the start. ServerCore::handle reads from
// the current position, so without the Seek it would find nothing left to read.
TMentaroMessageStream request(const std::function<void(TMentaroMessageStream &)> &write)
{
    TMentaroMessageStream message;
    write(message);
    message.Seek(0);
    return message;
}

// Wraps the reply bytes in a rewound stream. When the outcome carries no reply, the stream stays
// empty (Size() is 0), and the lookup tests read that as "not found".
TMentaroMessageStream replyOf(const ServerCore::Outcome &outcome)
{
    TMentaroMessageStream reply;
    if (outcome.reply) {
        reply.Write(outcome.reply->constData(), outcome.reply->size());
    }
    reply.Seek(0);
    return reply;
}

// A client record whose executable name is "/opt/" followed by its title. A lock of 0 is the
// default, and titleLookupPrefersTheLockHolder passes a nonzero lock to make a client the lock
// holder.
TEntity client(quint32 handle, const std::string &title, quint32 lock = 0)
{
    TEntity entity;
    entity.Handle = handle;
    entity.LockHandle = lock;
    entity.setTitle(title);
    entity.setExeName("/opt/" + title);
    return entity;
}

} // namespace

// Drives ServerCore::handle and ServerOptions::parse directly. Liveness and program starts are
// faked through the two callbacks given in makeCore, so no real client or process is involved.
class TestServerCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void files_data();
    void files();
    void mapFileName();
    void settingsAndStrings();
    void workAreaIsAlwaysTheContentDirectory();
    void registration();
    void titleLookupPrefersTheLockHolder();
    void deadClientsAreForgotten();
    void execute();
    void truncatedRequestsFail_data();
    void truncatedRequestsFail();
    void options();
    void optionArgumentsTakenAsTheyAre_data();
    void optionArgumentsTakenAsTheyAre();
    void badCommandLines_data();
    void badCommandLines();
    void helpAndVersion_data();
    void helpAndVersion();
    void helpNamesEveryOption();

private:
    // Each call builds a fresh core over the current temporary content directory. Tests that need
    // different settings build a second core.
    std::unique_ptr<ServerCore> makeCore(const std::string &settingsText = {});

    // Held by pointer so that init can replace it with a new empty directory before every test.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_content;
    // Handles the liveness callback reports as alive. Tests fill this to decide which registered
    // clients count as alive.
    std::set<quint32> m_alive;
    // Every launch the fake launcher received, in order.
    std::vector<Launch> m_launches;
    // The process id the fake launcher reports for a successful start. execute raises it past 32
    // bits to see how the reply copes.
    qint64 m_nextPid = 4242;
};

// Runs before every test function, so each one starts with the same tree: files inside content,
// secret.txt beside it, and three links. escape.txt points outward, link.txt points inward, and up
// points to the whole root.
void TestServerCore::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_content = m_root->filePath(QStringLiteral("content"));
    QVERIFY(QDir().mkpath(m_content + "/sub"));
    writeFile(m_content + "/book.itl", "[Exit]=Ende|$$");
    writeFile(m_content + "/empty.txt", "");
    writeFile(m_content + "/sub/inner.txt", "inner");
    writeFile(m_root->filePath("secret.txt"), "secret");
    QVERIFY(QFile::link(m_root->filePath("secret.txt"), m_content + "/escape.txt"));
    QVERIFY(QFile::link(m_content + "/sub/inner.txt", m_content + "/link.txt"));
    QVERIFY(QFile::link(m_root->path(), m_content + "/up"));
    m_alive.clear();
    m_launches.clear();
}

std::unique_ptr<ServerCore> TestServerCore::makeCore(const std::string &settingsText)
{
    // The core gets the content directory, the parsed settings, a liveness check answered from
    // m_alive, and a launcher that only records the call.
    return std::make_unique<ServerCore>(
        ContentDirectory(m_content), ServerSettings::fromText(settingsText),
        [this](quint32 handle) { return m_alive.count(handle) != 0; },
        [this](const QString &program, const QStringList &arguments, const QString &directory) {
            m_launches.push_back({program, arguments, directory});
            // A program path ending in "missing" reports pid 0, which execute expects to come back
            // as a failed start.
            return program.endsWith(u"missing") ? qint64(0) : m_nextPid;
        });
}

// In names, '@' stands for the content directory and '#' for the temporary root, so absolute paths
// can be listed before the directory exists. Unavailable rows expect no content after the flag
// byte.
void TestServerCore::files_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("relative") << "book.itl" << true << QByteArray("[Exit]=Ende|$$");
    QTest::newRow("absolute inside") << "@/sub/inner.txt" << true << QByteArray("inner");
    QTest::newRow("empty file") << "empty.txt" << true << QByteArray();
    QTest::newRow("dot dot inside") << "sub/../book.itl" << true << QByteArray("[Exit]=Ende|$$");
    QTest::newRow("dot dot out") << "../secret.txt" << false << QByteArray();
    QTest::newRow("absolute outside") << "#/secret.txt" << false << QByteArray();
    // QFile::link makes shortcut files on Windows, plain files that are served as they are.
    if (QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows) {
        QTest::newRow("link inside") << "link.txt" << true << QByteArray("inner");
        QTest::newRow("link escaping") << "escape.txt" << false << QByteArray();
        QTest::newRow("directory link escaping") << "up/secret.txt" << false << QByteArray();
    }
    QTest::newRow("directory") << "sub" << false << QByteArray();
    QTest::newRow("missing") << "nothing.txt" << false << QByteArray();
    QTest::newRow("empty name") << "" << false << QByteArray();
    QTest::newRow("etc passwd") << "/etc/passwd" << false << QByteArray();
}

void TestServerCore::files()
{
    QFETCH(QString, name);
    QFETCH(bool, available);
    QFETCH(QByteArray, content);
    // For example, "@/sub/inner.txt" becomes "<temp>/content/sub/inner.txt", which must still be
    // served because it lies inside the content directory.
    name.replace(u'@', m_content).replace(u'#', m_root->path());
    auto core = makeCore();
    TMentaroMessageStream message =
        request([&](TMentaroMessageStream &m) { m.WriteString(name.toStdString()); });
    // The second argument is the sender's handle. For a file request it does not matter which
    // handle is given.
    TMentaroMessageStream reply = replyOf(core->handle(kdbGetFile, 1, message));
    // The reply is one availability byte, 1 or 0, followed by the file's bytes. An empty file is
    // told apart from a refusal only by this byte.
    QCOMPARE(reply.ReadByte(), quint8(available ? 1 : 0));
    QCOMPARE(reply.RemainingContent(), content);
}

// A requested executable path is mapped to its base name inside the content directory. The Windows
// form with backslashes and the POSIX form give the same answer, and the expected directory is the
// canonical path with a trailing '/'.
void TestServerCore::mapFileName()
{
    auto core = makeCore();
    const std::string directory = QDir(m_content).canonicalPath().toStdString() + "/";
    for (const std::string &path :
         {std::string("C:\\Books\\book.exe"), std::string("/opt/book.exe")}) {
        TMentaroMessageStream message =
            request([&](TMentaroMessageStream &m) { m.WriteString(path); });
        TMentaroMessageStream reply = replyOf(core->handle(kdbMapFileName, 1, message));
        QCOMPARE(reply.ReadString(), directory + "book.exe");
    }
}

void TestServerCore::settingsAndStrings()
{
    // The top-level line and the [settings] entries answer GetEnvValue, while [strings] answers
    // QueryString only. The value "red " comes back trimmed, names match case-sensitively, and
    // neither the comment nor the malformed line prevents parsing.
    auto core =
        makeCore("# comment\nColor = red \n[strings]\nping=pong\n[settings]\nSize=3\nbad line\n");
    const auto ask = [&](quint32 command, const std::string &text) {
        TMentaroMessageStream message =
            request([&](TMentaroMessageStream &m) { m.WriteString(text); });
        return replyOf(core->handle(command, 1, message)).ReadString();
    };
    QCOMPARE(ask(kdbGetEnvValue, "Color"), std::string("red"));
    QCOMPARE(ask(kdbGetEnvValue, "Size"), std::string("3"));
    QCOMPARE(ask(kdbGetEnvValue, "color"), std::string());
    QCOMPARE(ask(kdbGetEnvValue, "ping"), std::string());
    QCOMPARE(ask(kdbQueryString, "ping"), std::string("pong"));
    QCOMPARE(ask(kdbQueryString, "Color"), std::string());
}

// The work area always names the content directory, even when the settings give a different one.
// The home directory is taken from the settings when given, and otherwise falls back to the
// content directory, as the second core shows.
void TestServerCore::workAreaIsAlwaysTheContentDirectory()
{
    auto core = makeCore("TorvaneWorkArea=/elsewhere/\nTorvaneHomeDir=/home/books/\n");
    const std::string directory = QDir(m_content).canonicalPath().toStdString() + "/";
    const auto ask = [&](const std::string &name) {
        TMentaroMessageStream message =
            request([&](TMentaroMessageStream &m) { m.WriteString(name); });
        return replyOf(core->handle(kdbGetEnvValue, 1, message)).ReadString();
    };
    QCOMPARE(ask("TorvaneWorkArea"), directory);
    QCOMPARE(ask("TorvaneHomeDir"), std::string("/home/books/"));
    QCOMPARE(ask("TorvaneWorkArea").back(), '/');
    auto plain = makeCore();
    TMentaroMessageStream message =
        request([](TMentaroMessageStream &m) { m.WriteString("TorvaneHomeDir"); });
    QCOMPARE(replyOf(plain->handle(kdbGetEnvValue, 1, message)).ReadString(), directory);
}

void TestServerCore::registration()
{
    auto core = makeCore();
    // Both handles are marked alive before registering, so the lookups below do not drop them as
    // dead clients.
    m_alive = {0x10, 0x20};
    for (const TEntity &entity : {client(0x10, "Demo"), client(0x20, "Other")}) {
        TEntity copy = entity;
        TMentaroMessageStream message = request([&](TMentaroMessageStream &m) { copy.WriteTo(m); });
        // Registering gives no reply, so the outcome's optional reply stays empty.
        QVERIFY(!core->handle(kdbRegister, copy.Handle, message).reply);
    }
    // A peer lookup is a sub-command byte followed by its key, here a 32-bit handle. The reply is
    // a serialized entity, or nothing when no client matches.
    const auto findByHandle = [&](quint32 handle) {
        TMentaroMessageStream message = request([&](TMentaroMessageStream &m) {
            m.WriteByte(kdbFindByHandle);
            m.WriteUInt32(handle);
        });
        return replyOf(core->handle(kdbFindPeer, 1, message));
    };
    TMentaroMessageStream found = findByHandle(0x20);
    TEntity entity;
    entity.ReadFrom(found);
    QCOMPARE(entity.Handle, 0x20u);
    QCOMPARE(entity.storedTitle(), std::string("Other"));
    QCOMPARE(entity.storedExeName(), std::string("/opt/Other"));
    QCOMPARE(findByHandle(0x30).Size(), 0);

    TEntity gone = client(0x20, "Other");
    TMentaroMessageStream message = request([&](TMentaroMessageStream &m) { gone.WriteTo(m); });
    QVERIFY(!core->handle(kdbUnregister, 0x20, message).reply);
    QCOMPARE(findByHandle(0x20).Size(), 0);
    // Only 0x10 is left after 0x20 unregisters.
    QCOMPARE(core->clients().clients().size(), size_t(1));
}

// Title matching ignores case, so "DEMO" and "demo" both find "Demo". Between two unlocked clients
// with the same title, handle 1, added first, wins. Once handle 2 registers again holding lock 7,
// it replaces its own entry (the count stays at 2) and wins the lookup.
void TestServerCore::titleLookupPrefersTheLockHolder()
{
    auto core = makeCore();
    m_alive = {1, 2, 3};
    core->clients().add(client(1, "Demo"));
    core->clients().add(client(2, "Demo"));
    const auto findByTitle = [&](const std::string &title) {
        TMentaroMessageStream message = request([&](TMentaroMessageStream &m) {
            m.WriteByte(kdbFindByTitle);
            m.WriteString(title);
        });
        TMentaroMessageStream reply = replyOf(core->handle(kdbFindPeer, 9, message));
        TEntity entity;
        // An empty reply leaves the entity untouched, so an unmatched title yields the default
        // handle, which the last check expects to be 0.
        if (reply.Size() > 0) {
            entity.ReadFrom(reply);
        }
        return entity.Handle;
    };
    QCOMPARE(findByTitle("DEMO"), 1u);
    core->clients().add(client(2, "Demo", 7)); // registers again, now holding its lock
    QCOMPARE(findByTitle("demo"), 2u);
    QCOMPARE(core->clients().clients().size(), size_t(2));
    QCOMPARE(findByTitle("Nobody"), 0u);
}

// Liveness is asked at lookup time. As soon as the callback reports handle 1 as dead, the lookup
// fails and the registry removes the entry.
void TestServerCore::deadClientsAreForgotten()
{
    auto core = makeCore();
    m_alive = {1};
    core->clients().add(client(1, "Demo"));
    QVERIFY(core->clients().findByTitle("Demo"));
    m_alive.clear();
    QVERIFY(!core->clients().findByTitle("Demo"));
    QVERIFY(core->clients().clients().empty());
}

void TestServerCore::execute()
{
    auto core = makeCore();
    writeFile(m_content + "/tool.sh", "#!/bin/sh\n");
    // A request carries the file, an argument string, then a byte and a 32-bit integer, both fixed
    // here. The reply is the started process id as a 32-bit integer.
    const auto run = [&](const std::string &file, const std::string &arguments) {
        TMentaroMessageStream message = request([&](TMentaroMessageStream &m) {
            m.WriteString(file);
            m.WriteString(arguments);
            m.WriteByte(1);
            m.WriteInt32(5);
        });
        return replyOf(core->handle(kdbExecute, 1, message)).ReadInt32();
    };
    // The argument string is split on spaces, with double quotes grouping, so 'one "two words"'
    // becomes ["one", "two words"]. The working directory is the canonical content path with a
    // trailing '/'.
    QCOMPARE(run("/bin/echo", "one \"two words\""), 4242);
    QCOMPARE(m_launches.back().program, QStringLiteral("/bin/echo"));
    QCOMPARE(m_launches.back().arguments, (QStringList{"one", "two words"}));
    QCOMPARE(m_launches.back().workingDirectory, QDir(m_content).canonicalPath() + "/");
    // A relative file name is resolved inside the content directory.
    QCOMPARE(run("tool.sh", ""), 4242);
    QCOMPARE(m_launches.back().program, QDir(m_content).canonicalPath() + "/tool.sh");
    QCOMPARE(run("/bin/missing", ""), 0);
    const size_t launches = m_launches.size();
    // An empty file name fails with 0 before the launcher is ever called, which the unchanged
    // launch count confirms.
    QCOMPARE(run("", ""), 0);
    QCOMPARE(m_launches.size(), launches);
    // A pid of 2^40 does not fit the 32-bit reply, so the core answers 0 rather than a cut-off
    // number.
    m_nextPid = qint64(1) << 40;
    QCOMPARE(run("/bin/echo", ""), 0);
}

// Each payload ends before a field its command needs, as the row name says. The core must throw
// EReadError instead of reading past the end.
void TestServerCore::truncatedRequestsFail_data()
{
    QTest::addColumn<quint32>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("register empty") << quint32(kdbRegister) << QByteArray();
    QTest::newRow("find without key") << quint32(kdbFindPeer) << QByteArray("\x02", 1);
    QTest::newRow("find handle short") << quint32(kdbFindPeer) << QByteArray("\x01\x01\x02", 3);
    QTest::newRow("execute without option")
        << quint32(kdbExecute) << QByteArray("\0\0\0\0\0\0\0\0\x01", 9);
    QTest::newRow("file name past end") << quint32(kdbGetFile) << QByteArray("\x09\0\0\0ab", 6);
    QTest::newRow("setting cut") << quint32(kdbGetEnvValue) << QByteArray("\x01\0", 2);
}

void TestServerCore::truncatedRequestsFail()
{
    QFETCH(quint32, command);
    QFETCH(QByteArray, payload);
    auto core = makeCore();
    TMentaroMessageStream message =
        request([&](TMentaroMessageStream &m) { m.Write(payload.constData(), payload.size()); });
    QVERIFY_THROWS_EXCEPTION(platform::EReadError, core->handle(command, 1, message));
    // A cut-off execute request must not reach the launcher.
    QVERIFY(m_launches.empty());
}

// Without options, the suffix is "00000000" and the mode is Serve. After --send-params, the title
// and everything that follows, even "--x", are kept as params. The command code 0x1389 is read as
// hexadecimal: 1·4096 + 3·256 + 8·16 + 9 = 5001.
void TestServerCore::options()
{
    const auto parse = [](const QStringList &arguments) {
        return ServerOptions::parse(QStringList{"mentaro-server"} + arguments);
    };
    ServerOptions plain = parse({});
    QCOMPARE(plain.suffix, std::string("00000000"));
    QVERIFY(plain.mode == ServerOptions::Mode::Serve);
    ServerOptions params = parse({"--suffix", "ab", "--send-params", "Demo", "/p", "--x"});
    QVERIFY(params.mode == ServerOptions::Mode::SendParams);
    QCOMPARE(params.suffix, std::string("ab"));
    QCOMPARE(params.params, (std::vector<std::string>{"/p", "--x"}));
    ServerOptions quit = parse({"--send-quit", "Demo", "--server-down"});
    QVERIFY(quit.mode == ServerOptions::Mode::SendQuit && quit.serverDown);
    ServerOptions command = parse({"--send-command", "Demo", "0x1389", "hi"});
    QCOMPARE(command.command, 5001u);
    QCOMPARE(command.payload, std::string("hi"));
    QVERIFY_THROWS_EXCEPTION(platform::Exception, parse({"--suffix"}));
    QVERIFY_THROWS_EXCEPTION(platform::Exception, parse({"--send-command", "Demo", "x"}));
    QVERIFY_THROWS_EXCEPTION(platform::Exception, parse({"--bogus"}));
}

namespace {

// Puts a program name in front, since parse treats the first entry as the program name rather than
// as an option.
ServerOptions parseServerOptions(const QStringList &arguments)
{
    return ServerOptions::parse(QStringList{"mentaro-server"} + arguments);
}

// Converts through the local 8-bit encoding, the same way the parser is expected to store its
// texts.
std::vector<std::string> stdStrings(const QStringList &texts)
{
    std::vector<std::string> result;
    for (const QString &text : texts) {
        result.push_back(text.toLocal8Bit().toStdString());
    }
    return result;
}

} // namespace

void TestServerCore::optionArgumentsTakenAsTheyAre_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("serverDown");

    // Once the title is read, every later argument becomes a param, including "--help" and "--".
    // So help does not win here, unlike in helpAndVersion.
    QTest::newRow("params after the title look like options")
        << QStringList{"--send-params", "Demo", "--suffix", "x", "--help", "--"} << "00000000"
        << ""
        << "Demo" << QStringList{"--suffix", "x", "--help", "--"} << "" << false;
    QTest::newRow("params with = and options before")
        << QStringList{"--suffix=ab", "--content", "/c", "--send-params=Demo", "-v"} << "ab"
        << "/c"
        << "Demo" << QStringList{"-v"} << "" << false;
    QTest::newRow("params empty") << QStringList{"--send-params", "Demo"} << "00000000"
                                  << ""
                                  << "Demo" << QStringList{} << "" << false;
    // --content takes "--send-params" as its value, and --send-quit then takes "-h" as its title,
    // so neither one is read as an option.
    QTest::newRow("an option's value that names another option")
        << QStringList{"--content", "--send-params", "--send-quit", "-h"} << "00000000"
        << "--send-params"
        << "-h" << QStringList{} << "" << false;
    QTest::newRow("payload that looks like an option")
        << QStringList{"--send-command", "Demo", "7", "--server-down"} << "00000000"
        << ""
        << "Demo" << QStringList{} << "--server-down" << false;
    // The "=" form names the title, and options after the payload are still parsed, so the suffix
    // becomes "cd".
    QTest::newRow("options after the payload still count")
        << QStringList{"--send-command=Demo", "7", "hi", "--suffix", "cd"} << "cd"
        << ""
        << "Demo" << QStringList{} << "hi" << false;
    // The bytes on the bus are UTF-8, as a second start's own arguments are.
    QTest::newRow("texts beyond ASCII")
        << QStringList{"--send-params", "Übung", "Zwei Wörter", "Ελληνικά"} << "00000000"
        << ""
        << "Übung" << QStringList{"Zwei Wörter", "Ελληνικά"} << "" << false;
    QTest::newRow("payload beyond ASCII")
        << QStringList{"--send-command", "Übung", "7", "Χρώμα"} << "00000000"
        << ""
        << "Übung" << QStringList{} << "Χρώμα" << false;
    // --server-down counts even when it comes before --send-quit, and a "pid:12" title is kept as
    // given.
    QTest::newRow("server down before the quit")
        << QStringList{"--server-down", "--send-quit", "pid:12"} << "00000000"
        << ""
        << "pid:12" << QStringList{} << "" << true;
}

void TestServerCore::optionArgumentsTakenAsTheyAre()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, suffix);
    QFETCH(QString, content);
    QFETCH(QString, title);
    QFETCH(QStringList, params);
    QFETCH(QString, payload);
    QFETCH(bool, serverDown);
    const ServerOptions options = parseServerOptions(arguments);
    QCOMPARE(options.suffix, suffix.toStdString());
    QCOMPARE(options.contentDirectory, content);
    // Texts are taken in the system's 8-bit encoding.
    QCOMPARE(options.title, title.toLocal8Bit().toStdString());
    QCOMPARE(options.params, stdStrings(params));
    QCOMPARE(options.payload, payload.toLocal8Bit().toStdString());
    QCOMPARE(options.serverDown, serverDown);
}

// Each of these command lines must make parse throw platform::Exception rather than fall back to
// some mode.
void TestServerCore::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("send-params without a title") << QStringList{"--send-params"};
    QTest::newRow("send-command without a code") << QStringList{"--send-command", "Demo"};
    QTest::newRow("two things to send")
        << QStringList{"--send-quit", "Demo", "--send-command", "Demo", "1"};
    QTest::newRow("a stray argument") << QStringList{"Demo"};
    // After "--", "--suffix" is a stray argument, not an option.
    QTest::newRow("a stray argument after --") << QStringList{"--", "--suffix"};
    QTest::newRow("an unknown short option") << QStringList{"-x"};
    // A switch that takes no value rejects the "=" form.
    QTest::newRow("a value for a switch") << QStringList{"--server-down=yes"};
}

void TestServerCore::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QVERIFY_THROWS_EXCEPTION(platform::Exception, parseServerOptions(arguments));
}

// Help wins even after a mode and its title have been given. -v means version when it comes after
// "--suffix ab", whereas after --send-params it would be a param.
void TestServerCore::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    const int help = int(ServerOptions::Mode::Help);
    const int version = int(ServerOptions::Mode::Version);
    QTest::newRow("--help") << QStringList{"--help"} << help;
    QTest::newRow("-h") << QStringList{"-h"} << help;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << help;
    QTest::newRow("help wins over a mode") << QStringList{"--send-quit", "Demo", "-h"} << help;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"--suffix", "ab", "-v"} << version;
}

void TestServerCore::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QCOMPARE(int(parseServerOptions(arguments).mode), mode);
}

// The help text must mention every option, the "pid:N" title form and the [strings] settings
// section.
void TestServerCore::helpNamesEveryOption()
{
    const QString help = ServerOptions::helpText();
    for (const char *option :
         {"--suffix", "--content", "--settings", "--send-params", "--send-quit", "--server-down",
          "--send-command", "--help", "--version", "pid:N", "[strings]"}) {
        QVERIFY2(help.contains(QLatin1String(option)), option);
    }
}

// Needs no GUI: only the core and the option parser run, with no widgets and no bus.
QTEST_GUILESS_MAIN(TestServerCore)
#include "tst_server_core.moc"
