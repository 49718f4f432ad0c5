// SPDX-License-Identifier: MIT
// The whole program: the real tintara and mentaro-server as separate processes on a display
// and a bus of their own, seen and driven from outside.
#include "ProgramUnderTest.h"
#include "bus/MessageBus.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/Entity.h"
#include "hostformat/MentaroMessageStream.h"
#include "hostformat/ServerDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kTintara = QStringLiteral(TINTARA_BINARY);
const QString kCMake = QStringLiteral(CMAKE_COMMAND);
const QString kBuild = QStringLiteral(TINTARA_BUILD_DIR);
const QString kServer = QStringLiteral(MENTARO_SERVER_BINARY);

// The mix panel's middle, in the main window's client coordinates.
const QPoint kMixPanel(220, 400);
// The About button, and the About box's home-page link when it is shown.
const QPoint kAboutButton(172, 20);
const QPoint kHomePageLink(200, 272);

// A copy of tintara in a folder of its own, with a language file beside it.
struct InstalledCopy
{
    QTemporaryDir folder;
    QString program;

    explicit InstalledCopy(const QByteArray &language, const QString &subfolder = QString())
    {
        QString directory = folder.path();
        if (!subfolder.isEmpty()) {
            directory = folder.filePath(subfolder);
            QDir().mkpath(directory);
        }
        program = directory + QStringLiteral("/tintara");
        QFile::copy(kTintara, program);
        QFile file(directory + QStringLiteral("/tintara.itl"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(language);
        }
    }
    bool isValid() const { return folder.isValid() && QFile::exists(program); }
    QString beside(const QString &name) const
    {
        return QFileInfo(program).absolutePath() + "/" + name;
    }
};

// The desktop's opener as a script that writes down what it was given and exits with `exit`.
QProcessEnvironment withOpener(const QTemporaryDir &bin, int exit)
{
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\nprintf '%s' \"$*\" > '" +
                     QFile::encodeName(bin.filePath(QStringLiteral("given"))) + "'\nexit " +
                     QByteArray::number(exit) + "\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), bin.path() + ":" + qEnvironmentVariable("PATH"));
    return environment;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QColor pixelAt(const QImage &shot, QPoint at)
{
    return shot.isNull() ? QColor() : QColor(shot.pixel(at));
}

// The program writes every parameter list it takes over on standard output.
QProcessEnvironment tracingParams()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TINTARA_TRACE_PARAMS"), QStringLiteral("1"));
    return environment;
}

// The first list in such output: "params" and each ParamStr percent-encoded, as texts.
QStringList tracedParams(const QByteArray &output)
{
    const QList<QByteArray> fields = output.left(output.indexOf('\n')).split(' ');
    if (fields.value(0) != "params") {
        return {QString::fromLocal8Bit(output)};
    }
    QStringList params;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        params << QString::fromLocal8Bit(QByteArray::fromPercentEncoding(fields[i]));
    }
    return params;
}

// Registers the program's window with the server, as a program that uses the server does
// itself.
bool registerWithServer(const Desktop &desktop, qint64 processId)
{
    qputenv("TORVANE_BUS_DIR", QFile::encodeName(desktop.busDirectory()));
    const quint32 window = platform::findWindowOfProcess(ClientWindowClassName, quint32(processId));
    const quint32 server =
        platform::findWindow(ServerWindowClassName("00000000"), ServerWindowName("00000000"));
    if (window == 0 || server == 0) {
        return false;
    }
    TEntity entity;
    entity.Handle = window;
    entity.LockHandle = 1;
    entity.setExeName(QFile::encodeName(kTintara).toStdString());
    entity.setTitle("Tintara");
    TMentaroMessageStream request;
    request.Command = kdbRegister;
    entity.WriteTo(request);
    request.StampNow();
    return platform::sendCopyData(server, window, kdbRegister, request.ToDataBlock()).has_value();
}

// The windows on a bus: each a socket and a descriptor file.
QStringList windowEntries(const QString &bus)
{
    return QDir(bus).entryList({QStringLiteral("*.sock"), QStringLiteral("*.win")},
                               QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
}

// True when nobody holds any single-instance lock on the bus.
bool locksAreFree(const QString &bus)
{
    for (const QString &name : QDir(bus).entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        const int fd =
            ::open(QFile::encodeName(bus + "/" + name).constData(), O_RDONLY | O_CLOEXEC);
        const bool unlocked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!unlocked) {
            return false;
        }
    }
    return true;
}

QProcessEnvironment withLanguage(const QString &locale)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LANG"), locale);
    return environment;
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

    // Starts tintara, closes its About box with a key and gives its main window (0 when it
    // did not come up).
    quint64 startPastTheAboutBox(Desktop &desktop, QProcess **process = nullptr,
                                 const QProcessEnvironment &environment = {})
    {
        QProcess *started = desktop.start(kTintara, {}, environment);
        if (process != nullptr) {
            *process = started;
        }
        const quint64 about = desktop.waitForWindow(QStringLiteral("About"));
        if (about == 0) {
            return 0;
        }
        desktop.key(about, QStringLiteral("Return"));
        return desktop.waitForWindow(QStringLiteral("Tintara"));
    }

    // Sends a quit notice to the program through the server; true once the sender is done.
    static bool sendQuit(Desktop &desktop, QProcess *tintara, bool serverDown)
    {
        QStringList quit{"--send-quit", QStringLiteral("pid:%1").arg(tintara->processId())};
        if (serverDown) {
            quit << QStringLiteral("--server-down");
        }
        QProcess *sender = desktop.start(kServer, quit);
        return sender->waitForFinished(10000) && sender->exitCode() == 0;
    }

    // The server that the control commands (--send-quit, --send-params) go through.
    static bool startServer(Desktop &desktop)
    {
        QProcess *server = desktop.start(kServer, {"--content", desktop.busDirectory()});
        return server->waitForReadyRead(10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            QSKIP("needs a display: run under xvfb-run");
        }
    }

    void aboutBoxComesFirst_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("escape") << "Escape";
        QTest::newRow("enter") << "Return";
    }

    void aboutBoxComesFirst()
    {
        QFETCH(QString, key);
        Desktop desktop;
        QVERIFY(desktop.isValid());
        QProcess *tintara = desktop.start(kTintara);
        const quint64 about = desktop.waitForWindow(QStringLiteral("About"));
        QVERIFY(about != 0);
        QVERIFY(!desktop.isWindowShown(QStringLiteral("Tintara")));
        desktop.key(about, key);
        const quint64 main = desktop.waitForWindow(QStringLiteral("Tintara"));
        QVERIFY(main != 0);
        QVERIFY(!desktop.isWindowShown(QStringLiteral("About")));

        // The Exit button ends the program normally.
        desktop.click(main, 60, 20);
        QVERIFY(tintara->waitForFinished(10000));
        QCOMPARE(tintara->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tintara->exitCode(), 0);
    }

    void keysOnTheBarsChangeTheMixedColour()
    {
        Desktop desktop;
        QVERIFY(desktop.isValid());
        const quint64 main = startPastTheAboutBox(desktop);
        QVERIFY(main != 0);
        QTRY_COMPARE(pixelAt(desktop.screenshot(main), kMixPanel), QColor(128, 128, 128));
        // The red bar has the focus first; Tab moves on to green.
        desktop.key(main, QStringLiteral("End"));
        QTRY_COMPARE(pixelAt(desktop.screenshot(main), kMixPanel), QColor(255, 128, 128));
        desktop.key(main, QStringLiteral("Tab Home"));
        QTRY_COMPARE(pixelAt(desktop.screenshot(main), kMixPanel), QColor(255, 0, 128));
        desktop.key(main, QStringLiteral("Tab Right Right"));
        QTRY_COMPARE(pixelAt(desktop.screenshot(main), kMixPanel), QColor(255, 0, 130));
    }

    void aSecondStartEndsAtOnce()
    {
        Desktop desktop;
        QVERIFY(desktop.isValid());
        QProcess *server =
            desktop.start(kServer, {QStringLiteral("--content"), desktop.busDirectory()});
        QVERIFY(server->waitForReadyRead(10000));
        QProcess *first = nullptr;
        QVERIFY(startPastTheAboutBox(desktop, &first) != 0);

        QProcess *second = desktop.start(kTintara, {QStringLiteral("second")});
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(desktop.isWindowShown(QStringLiteral("Tintara")));
        // The program does not use the server, so it never registered; the second start still
        // says goodbye to it when its window is destroyed.
        QByteArray log;
        QTRY_VERIFY((log += server->readAllStandardOutput()).contains("4099 kdbUnregister"));
    }

    // Covered by another window, the first comes to the front when a second start hands it
    // its parameters, and takes them as its own; with no server, with a server that does not
    // know the first (the program does not use it), and with one that has it registered.
    void secondStartBringsTheFirstToTheFront_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("no server") << "none";
        QTest::newRow("server named in the registry") << "unaware";
        QTest::newRow("server that has the first registered") << "registered";
    }

    void secondStartBringsTheFirstToTheFront()
    {
        QFETCH(QString, server);
        Desktop desktop(Desktop::WindowManager::Openbox);
        QVERIFY(desktop.isValid());
        QProcess *serverProcess = nullptr;
        if (server != "none") {
            serverProcess = desktop.start(kServer, {"--content", desktop.busDirectory()});
            QVERIFY(serverProcess->waitForReadyRead(10000));
        }
        QProcess *first = nullptr;
        const quint64 main = startPastTheAboutBox(desktop, &first, tracingParams());
        QVERIFY(main != 0);
        if (server == "registered") {
            QVERIFY(registerWithServer(desktop, first->processId()));
        }
        desktop.start(QStringLiteral("xmessage"),
                      {"-geometry", "1280x1024+0+0", QStringLiteral("covers the first")});
        const quint64 cover = desktop.waitForWindow(QStringLiteral("xmessage"));
        QVERIFY(cover != 0);
        desktop.activate(cover);
        QTRY_COMPARE(desktop.activeWindow(), cover);
        QTRY_COMPARE(desktop.topWindow(), cover);

        const QStringList given{QStringLiteral("W\u00f6rter"), QStringLiteral("two words")};
        QProcess *second = desktop.start(kTintara, given);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE(desktop.activeWindow(), main);
        QTRY_COMPARE(desktop.topWindow(), main);
        QByteArray output;
        QTRY_VERIFY((output += first->readAllStandardOutput()).contains('\n'));
        QCOMPARE(tracedParams(output), QStringList{kTintara} + given);

        if (serverProcess != nullptr) {
            // The server was asked first; only the one that knows the first named it.
            QByteArray log;
            QTRY_VERIFY((log += serverProcess->readAllStandardOutput())
                            .contains("by-title \"Tintara\" -> "));
            QCOMPARE(log.contains("by-title \"Tintara\" -> none"), server == "unaware");
        }
        QCOMPARE(first->state(), QProcess::Running);
    }

    // A first that does not answer holds a second start only for a while.
    void secondStartGivesUpOnAStoppedFirst()
    {
        Desktop desktop;
        QVERIFY(desktop.isValid());
        QProcess *first = nullptr;
        QVERIFY(startPastTheAboutBox(desktop, &first) != 0);
        ::kill(pid_t(first->processId()), SIGSTOP);
        QProcess *second = desktop.start(kTintara, {QStringLiteral("late")});
        const bool ended = second->waitForFinished(20000);
        ::kill(pid_t(first->processId()), SIGCONT);
        QVERIFY(ended);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 1);
    }

    void quitNoticeFromTheServer_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("server going down") << true;
        QTest::newRow("asked to end") << false;
    }

    void quitNoticeFromTheServer()
    {
        QFETCH(bool, serverDown);
        Desktop desktop;
        QVERIFY(desktop.isValid());
        QProcess *server = desktop.start(kServer, {"--content", desktop.busDirectory()});
        QVERIFY(server->waitForReadyRead(10000));
        QProcess *tintara = nullptr;
        QVERIFY(startPastTheAboutBox(desktop, &tintara) != 0);

        QVERIFY(sendQuit(desktop, tintara, serverDown));
        QVERIFY(tintara->waitForFinished(10000));
        QCOMPARE(tintara->exitCode(), 0);

        // A look-up after the end: once the server has logged it, it has logged whatever the
        // program sent before it ended.
        QProcess *probe = desktop.start(kServer, {"--send-quit", "NoSuchProgram"});
        QVERIFY(probe->waitForFinished(10000));
        QByteArray log;
        QTRY_VERIFY((log += server->readAllStandardOutput()).contains("NoSuchProgram"));
        QCOMPARE(log.contains("4099 kdbUnregister"), !serverDown);
    }

    void terminationSignalsEndItAsExitDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP (logout)") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void terminationSignalsEndItAsExitDoes()
    {
        QFETCH(int, signalNumber);
        Desktop desktop;
        QVERIFY(desktop.isValid());
        QProcess *server = desktop.start(kServer, {"--content", desktop.busDirectory()});
        QVERIFY(server->waitForReadyRead(10000));
        const QStringList serverEntries = windowEntries(desktop.busDirectory());
        QProcess *tintara = nullptr;
        QVERIFY(startPastTheAboutBox(desktop, &tintara) != 0);
        QVERIFY(windowEntries(desktop.busDirectory()) != serverEntries);

        QCOMPARE(::kill(pid_t(tintara->processId()), signalNumber), 0);
        QVERIFY(tintara->waitForFinished(10000));
        QCOMPARE(tintara->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tintara->exitCode(), 0);
        QCOMPARE(windowEntries(desktop.busDirectory()), serverEntries);
        QVERIFY(locksAreFree(desktop.busDirectory()));
        QByteArray log;
        QTRY_VERIFY((log += server->readAllStandardOutput()).contains("4099 kdbUnregister"));
    }

    void languageFileBesideTheExecutable()
    {
        QTemporaryDir books;
        QVERIFY(books.isValid());
        const QString program = books.filePath(QStringLiteral("tintara"));
        QVERIFY(QFile::copy(kTintara, program));
        QFile language(books.filePath(QStringLiteral("tintara.itl")));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write("[About]=\xDC"
                       "ber Tintara|$$\r\n[OK]=Gut|$$\r\n");
        language.close();

        Desktop desktop;
        QVERIFY(desktop.isValid());
        desktop.start(program);
        const quint64 about = desktop.waitForWindow(QStringLiteral("\u00DCber Tintara"));
        QVERIFY(about != 0);
        desktop.key(about, QStringLiteral("Escape"));
        QVERIFY(desktop.waitForWindow(QStringLiteral("Tintara")) != 0);
    }

    // Installed into a prefix of its own and started through its command link, the program
    // takes the first of the user's languages that it has from its data folder; a language file
    // beside the real executable wins over it. The locale need not exist on the machine.
    void installedProgramSpeaksTheUsersLanguage()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(kCMake, {"--install", kBuild, "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
        const QString command = prefix.filePath(QStringLiteral("bin/tintara"));
        QVERIFY(QFileInfo(command).isSymLink());

        // Where the captions of the main window stand, and a part that no caption touches.
        const QRect captions[] = {{8, 5, 105, 29}, {8, 56, 161, 17}, {8, 539, 136, 16}};
        const QRect mix(8, 272, 425, 257);
        // The desktop's language list (LANGUAGE, as KDE and Ubuntu set it) comes before LANG.
        struct Case
        {
            QString title;
            QProcessEnvironment environment;
        };
        QProcessEnvironment languageList = withLanguage(QStringLiteral("en_US.UTF-8"));
        languageList.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de:en"));
        const Case cases[] = {
            {QStringLiteral("About"), withLanguage(QStringLiteral("C.UTF-8"))},
            {QStringLiteral("\u00DCber Tintara"), withLanguage(QStringLiteral("de_DE.UTF-8"))},
            {QStringLiteral("\u00DCber Tintara"), languageList},
            {QStringLiteral("Σχετικά"), withLanguage(QStringLiteral("el_GR.UTF-8"))},
        };
        QImage shots[std::size(cases)];
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const QString what = cases[i].environment.toStringList().join(u' ');
            Desktop desktop;
            QVERIFY(desktop.isValid());
            desktop.start(command, {}, cases[i].environment);
            const quint64 about = desktop.waitForTitle(cases[i].title);
            QVERIFY2(about != 0, qPrintable(what));
            desktop.key(about, QStringLiteral("Escape"));
            const quint64 main = desktop.waitForWindow(QStringLiteral("Tintara"));
            QVERIFY2(main != 0, qPrintable(what));
            QTRY_VERIFY(pixelAt(shots[i] = desktop.screenshot(main), kMixPanel) ==
                        QColor(128, 128, 128));
        }
        for (std::size_t i = 1; i < std::size(cases); ++i) {
            QCOMPARE(shots[i].size(), shots[0].size());
            QCOMPARE(shots[i].copy(mix), shots[0].copy(mix));
            for (const QRect &caption : captions) {
                QVERIFY2(shots[i].copy(caption) != shots[0].copy(caption),
                         qPrintable(QStringLiteral("the caption at %1, %2 did not change (%3)")
                                        .arg(caption.x())
                                        .arg(caption.y())
                                        .arg(cases[i].title)));
            }
        }

        QFile beside(prefix.filePath(QStringLiteral("lib/tintara/tintara.itl")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.write("[About]=Info|$$\r\n");
        beside.close();
        Desktop desktop;
        QVERIFY(desktop.isValid());
        desktop.start(command, {}, withLanguage(QStringLiteral("de_DE.UTF-8")));
        QVERIFY(desktop.waitForTitle(QStringLiteral("Info")) != 0);
    }

    // A dock groups the window with its launcher by the class that the desktop entry names,
    // and offers no second window of a single-instance program. (The standard key for the
    // latter, SingleMainWindow, is refused by Debian 12's desktop-file-validate.)
    void desktopEntryNamesTheWindowClass()
    {
        QFile entry(QStringLiteral(TINTARA_DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QString> keys;
        for (const QByteArray &line : entry.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0) {
                keys.insert(QString::fromUtf8(line.left(equals)),
                            QString::fromUtf8(line.mid(equals + 1)));
            }
        }
        QCOMPARE(keys.value(QStringLiteral("X-GNOME-SingleWindow")), QStringLiteral("true"));

        Desktop desktop;
        QVERIFY(desktop.isValid());
        const quint64 main = startPastTheAboutBox(desktop);
        QVERIFY(main != 0);
        const QStringList names = desktop.classOf(main);
        QCOMPARE(names.size(), 2);
        QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), names.at(1));
    }

    // A quit notice ends the program wherever it arrives, a modal box up or not.
    void quitNoticeEndsItWherever_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("serverDown");
        for (const char *where : {"start-up About box", "About button", "message box"}) {
            QTest::addRow("%s", where) << QString::fromLatin1(where) << false;
            QTest::addRow("%s, server down", where) << QString::fromLatin1(where) << true;
        }
    }

    void quitNoticeEndsItWherever()
    {
        QFETCH(QString, where);
        QFETCH(bool, serverDown);
        // An icon file that holds no picture makes the start-up show a message box.
        InstalledCopy copy(where == "message box" ? "[AppIconName]=broken.ico|$$\r\n" : "");
        QVERIFY(copy.isValid());
        QFile broken(copy.beside(QStringLiteral("broken.ico")));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("no picture") > 0);
        broken.close();
        Desktop desktop;
        QVERIFY(desktop.isValid());
        QVERIFY(startServer(desktop));
        QProcess *tintara = desktop.start(copy.program);
        if (where == "start-up About box") {
            QVERIFY(desktop.waitForWindow(QStringLiteral("About")) != 0);
        } else if (where == "About button") {
            const quint64 about = desktop.waitForWindow(QStringLiteral("About"));
            QVERIFY(about != 0);
            desktop.key(about, QStringLiteral("Return"));
            const quint64 main = desktop.waitForWindow(QStringLiteral("Tintara"));
            QVERIFY(main != 0);
            desktop.click(main, kAboutButton.x(), kAboutButton.y());
            QVERIFY(desktop.waitForWindow(QStringLiteral("About")) != 0);
        } else {
            // The box comes before the main window, and carries the program's title.
            QVERIFY(desktop.waitForWindow(QStringLiteral("Tintara")) != 0);
        }

        QVERIFY(sendQuit(desktop, tintara, serverDown));
        QVERIFY2(tintara->waitForFinished(10000), "the program runs on after the quit notice");
        QCOMPARE(tintara->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tintara->exitCode(), 0);
    }

    // Restoring a minimised window, by hand or through a parameters message, greets no more.
    void restoreShowsNoAboutBox()
    {
        Desktop desktop(Desktop::WindowManager::Openbox);
        QVERIFY(desktop.isValid());
        QVERIFY(startServer(desktop));
        QProcess *tintara = nullptr;
        const quint64 main = startPastTheAboutBox(desktop, &tintara);
        QVERIFY(main != 0);

        desktop.minimize(main);
        QTRY_VERIFY(!desktop.isWindowShown(QStringLiteral("Tintara")));
        desktop.activate(main);
        QVERIFY(desktop.waitForWindow(QStringLiteral("Tintara")) != 0);

        desktop.minimize(main);
        QTRY_VERIFY(!desktop.isWindowShown(QStringLiteral("Tintara")));
        QProcess *sender = desktop.start(
            kServer, {"--send-params", QStringLiteral("pid:%1").arg(tintara->processId()), "x"});
        // The sender gets its answer at once, not when somebody closes a box.
        QVERIFY2(sender->waitForFinished(10000), "the parameters message got no answer");
        QCOMPARE(sender->exitCode(), 0);
        QVERIFY(desktop.waitForWindow(QStringLiteral("Tintara")) != 0);
        QVERIFY(!desktop.isWindowShown(QStringLiteral("About")));
        QCOMPARE(tintara->state(), QProcess::Running);
    }

    // Options the toolkit would obey are parameters: the window looks as without them.
    void toolkitOptionsDoNotRestyle()
    {
        QImage plain;
        for (const QStringList &arguments :
             {QStringList(), QStringList{"-reverse", "-style", "windows", "-qwindowtitle",
                                         "Changed", "-stylesheet", "/dev/null", "-widgetcount"}}) {
            Desktop desktop;
            QVERIFY(desktop.isValid());
            desktop.start(kTintara, arguments);
            const quint64 about = desktop.waitForWindow(QStringLiteral("About"));
            QVERIFY2(about != 0, qPrintable(arguments.join(u' ')));
            desktop.key(about, QStringLiteral("Return"));
            const quint64 main = desktop.waitForWindow(QStringLiteral("Tintara"));
            QVERIFY2(main != 0, qPrintable(arguments.join(u' ')));
            QImage shot;
            QTRY_VERIFY(pixelAt(shot = desktop.screenshot(main), kMixPanel) ==
                        QColor(128, 128, 128));
            if (plain.isNull()) {
                plain = shot;
            } else {
                QVERIFY(shot == plain);
            }
        }
    }

    void linkOpensTheAddressAsStored_data()
    {
        QTest::addColumn<int>("openerExit");
        QTest::newRow("opened") << 0;
        QTest::newRow("desktop cannot open it") << 4;
    }

    void linkOpensTheAddressAsStored()
    {
        QFETCH(int, openerExit);
        const QString address = QStringLiteral("HTTP://EXAMPLE.ORG/Path|%zz x");
        InstalledCopy copy("[HomePage]=Startseite|$$\r\n[HomePageURL]=" + address.toLatin1() +
                           "|$$\r\n");
        QVERIFY(copy.isValid());
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        Desktop desktop;
        QVERIFY(desktop.isValid());
        desktop.start(copy.program, {}, withOpener(bin, openerExit));
        const quint64 about = desktop.waitForWindow(QStringLiteral("About"));
        QVERIFY(about != 0);
        desktop.click(about, kHomePageLink.x(), kHomePageLink.y());
        QTRY_COMPARE_WITH_TIMEOUT(readText(bin.filePath(QStringLiteral("given"))), address, 10000);
        // The failure is shown in a box captioned with the program's title.
        if (openerExit != 0) {
            QVERIFY(desktop.waitForWindow(QStringLiteral("Tintara")) != 0);
        } else {
            QVERIFY(!desktop.isWindowShown(QStringLiteral("Tintara")));
        }
    }

    // An install folder outside Windows-1252 still finds the icon the language file names.
    void iconUnderAFolderOutsideWindows1252()
    {
        InstalledCopy copy("[AppIconName]=tintara-icon.png|$$\r\n",
                           QStringLiteral("\u0394\u03AC\u03C3\u03BA\u03B1\u03BB\u03BF\u03C2"));
        QVERIFY(copy.isValid());
        QImage icon(32, 32, QImage::Format_RGB32);
        icon.fill(QColor(1, 2, 3));
        QVERIFY(icon.save(copy.beside(QStringLiteral("tintara-icon.png"))));
        Desktop desktop;
        QVERIFY(desktop.isValid());
        desktop.start(copy.program);
        const quint64 about = desktop.waitForWindow(QStringLiteral("About"));
        QVERIFY(about != 0);
        // The icon the window carries is the one from the folder.
        QTRY_VERIFY(desktop.iconOf(about).pixelColor(16, 16) == QColor(1, 2, 3));
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
