// SPDX-License-Identifier: MIT
// The program as a host server sees it, on the platform it was made for: tintara.exe, a host
// server written from the documented messages alone (independent_server.exe) and this test
// run as separate Windows processes under one wineserver, and every observation is one the
// system itself offers: the server's log of what reached it, the named mutex, the windows.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <windows.h>

namespace {

const QString kSuffix = QStringLiteral("0000beef");
const char *const kDemonKey = "Software\\Zantro\\torvane\\demon";
const char *const kClientClass = "ThisIsTheMentaroClientComponentWindowClass";

// A Linux path as this Windows process reaches it: drive Z: is the root of the file system.
QString windowsPath(const char *unixPath)
{
    return QStringLiteral("Z:") + QString::fromLocal8Bit(unixPath).replace(u'/', u'\\');
}

// The host-link window of a process: the client class, owned by that process.
HWND clientWindowOf(qint64 processId)
{
    HWND window = nullptr;
    while ((window = ::FindWindowExA(nullptr, window, kClientClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == DWORD(processId)) {
            return window;
        }
    }
    return nullptr;
}

bool mutexExists(const char *name)
{
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (mutex == nullptr) {
        return false;
    }
    ::CloseHandle(mutex);
    return true;
}

// ViewerHandle in the 32-bit registry view, where the host system's installer writes it;
// removed again when the test ends.
class RegistryValue
{
public:
    explicit RegistryValue(const QByteArray &value)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDemonKey, 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                              nullptr) == ERROR_SUCCESS) {
            m_written = ::RegSetValueExA(key, "ViewerHandle", 0, REG_SZ,
                                         reinterpret_cast<const BYTE *>(value.constData()),
                                         DWORD(value.size() + 1)) == ERROR_SUCCESS;
            ::RegCloseKey(key);
        }
    }
    ~RegistryValue()
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDemonKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &key) ==
            ERROR_SUCCESS) {
            ::RegDeleteValueA(key, "ViewerHandle");
            ::RegCloseKey(key);
        }
    }
    bool written() const { return m_written; }

private:
    bool m_written = false;
};

// The independent server, its log read line by line.
class Server
{
public:
    explicit Server(const QString &logPath) : m_logPath(logPath)
    {
        m_process.start(windowsPath(INDEPENDENT_SERVER), {kSuffix, logPath});
    }
    ~Server()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QStringList lines() const
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The first line that starts with `prefix`, waiting for it a while; null when none came.
    QString waitForLine(const QString &prefix, int timeoutMs = 20000) const
    {
        QString found;
        // A null line tells the caller that none came.
        (void)QTest::qWaitFor(
            [&] {
                for (const QString &line : lines()) {
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    bool hasLine(const QString &prefix) const
    {
        for (const QString &line : lines()) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    }
    HWND window() const
    {
        return ::FindWindowA(("ThisIsTheMentaroServerComponentWindowClass" + kSuffix).toLatin1(),
                             ("ThisIsTheMentaroServerComponentWindow" + kSuffix).toLatin1());
    }

private:
    QString m_logPath;
    QProcess m_process;
};

// tintara.exe started with `arguments`; killed at the end of the test if still running.
std::unique_ptr<QProcess> startProgram(const QStringList &arguments)
{
    auto program = std::make_unique<QProcess>();
    program->setProgram(windowsPath(TINTARA_EXE));
    program->setArguments(arguments);
    program->start();
    return program;
}

void stop(QProcess &program)
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(10000);
    }
}

} // namespace

class TestWineHostlink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY2(!mutexExists("MN_tintara.exe"), "an earlier program still runs");
    }

    // The single-instance mutex exists while the program runs, and a quit notice from the
    // server ends it; it then unregisters, unless the server said it is going down.
    void quitNotice_data()
    {
        QTest::addColumn<int>("serverDown");
        QTest::addColumn<bool>("unregisters");
        QTest::newRow("server stays") << 0 << true;
        QTest::newRow("server down") << 1 << false;
    }
    void quitNotice()
    {
        QFETCH(int, serverDown);
        QFETCH(bool, unregisters);
        Server server(m_dir->filePath(QStringLiteral("server.log")));
        QVERIFY(!server.waitForLine(QStringLiteral("ready")).isNull());
        auto program = startProgram({QStringLiteral("/serverhandle=") + kSuffix});
        HWND client = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (client = clientWindowOf(program->processId())); },
                                30000));
        QTRY_VERIFY_WITH_TIMEOUT(mutexExists("MN_tintara.exe"), 30000);

        ::PostMessageA(server.window(), WM_APP, WPARAM(client), LPARAM(serverDown));
        QVERIFY(program->waitForFinished(30000));
        QCOMPARE(program->exitCode(), 0);
        QVERIFY(!mutexExists("MN_tintara.exe"));
        const QString handle = QString::asprintf("%08x", quint32(quintptr(client)));
        QCOMPARE(server.hasLine(QStringLiteral("unregister ") + handle), unregisters);
    }

    // The server's suffix comes from the registry's 32-bit view as well as from the command
    // line: the program that found the server there sends it its unregistration at the end.
    void discoveryThroughTheRegistry()
    {
        const RegistryValue value(kSuffix.toLatin1());
        QVERIFY(value.written());
        Server server(m_dir->filePath(QStringLiteral("server.log")));
        QVERIFY(!server.waitForLine(QStringLiteral("ready")).isNull());
        auto program = startProgram({});
        HWND client = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (client = clientWindowOf(program->processId())); },
                                30000));
        ::PostMessageA(server.window(), WM_APP, WPARAM(client), 0);
        QVERIFY(program->waitForFinished(30000));
        const QString handle = QString::asprintf("%08x", quint32(quintptr(client)));
        QVERIFY(!server.waitForLine(QStringLiteral("unregister ") + handle).isNull());
    }

    // A second start asks the server for the first by title and hands it its parameters: the
    // list's entries in the ANSI code page, each ended by CR LF; then it ends with 0 and
    // unregisters. The stand-in peer of the server plays the first, so the bytes are seen.
    void secondStartHandsOverThroughTheServer()
    {
        Server server(m_dir->filePath(QStringLiteral("server.log")));
        QVERIFY(!server.waitForLine(QStringLiteral("ready")).isNull());
        QVERIFY(::PostMessageA(server.window(), WM_APP + 1, 0, 0));
        QVERIFY2(!server.waitForLine(QStringLiteral("stand-in registered")).isNull(),
                 qPrintable(server.lines().join(u'|')));
        // The running first instance, as far as the second can tell.
        HANDLE first = ::CreateMutexA(nullptr, TRUE, "MN_tintara.exe");
        QVERIFY(first != nullptr);
        const QString words = QStringLiteral("Zwei W\u00F6rter");
        auto second = startProgram(
            {QStringLiteral("/serverhandle=") + kSuffix, QStringLiteral("eins"), words});
        const bool ended = second->waitForFinished(30000);
        ::CloseHandle(first);
        QVERIFY(ended);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QVERIFY(!server.waitForLine(QStringLiteral("find Tintara -> ")).isNull());
        const QString params = server.waitForLine(QStringLiteral("params "));
        QVERIFY(!params.isNull());
        const QByteArray bytes = QByteArray::fromHex(params.mid(7).toLatin1());
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 4); // three entries, each ended by CR LF
        QVERIFY(lines[0].endsWith("tintara.exe\r"));
        QCOMPARE(lines[1], QByteArray("eins\r"));
        QCOMPARE(lines[2], words.toLocal8Bit() + '\r');
        QCOMPARE(lines[3], QByteArray());
        QCOMPARE(::GetACP() == 1252, words.toLocal8Bit() == QByteArray("Zwei W\xF6rter"));
        QVERIFY(!server.waitForLine(QStringLiteral("unregister ")).isNull());
    }

    // With its server gone, the program still runs, and a second start neither hangs nor
    // runs beside it.
    void serverGone()
    {
        auto first = startProgram({QStringLiteral("/serverhandle=") + kSuffix});
        QTRY_VERIFY_WITH_TIMEOUT(mutexExists("MN_tintara.exe"), 30000);
        auto second = startProgram({QStringLiteral("/serverhandle=") + kSuffix});
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        stop(*first);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir; // a fresh one, and a fresh server log, for each test
};

QTEST_GUILESS_MAIN(TestWineHostlink)
#include "tst_wine_hostlink.moc"
