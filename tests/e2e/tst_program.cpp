// SPDX-License-Identifier: MIT
// The whole program: the real tintara and mentaro-server as separate processes on a display
// and a bus of their own, seen and driven from outside.
#include "ProgramUnderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    quint64 startPastTheAboutBox(Desktop &desktop, QProcess **process = nullptr)
    {
        QProcess *started = desktop.start(kTintara);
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
    // takes the language of the user's locale from its data folder; a language file beside
    // the real executable wins over it. The locale need not exist on the machine.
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
        QImage shots[2];
        const QString titles[] = {QStringLiteral("About"), QStringLiteral("\u00DCber Tintara")};
        const QString locales[] = {QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8")};
        for (int i = 0; i < 2; ++i) {
            Desktop desktop;
            QVERIFY(desktop.isValid());
            desktop.start(command, {}, withLanguage(locales[i]));
            const quint64 about = desktop.waitForTitle(titles[i]);
            QVERIFY2(about != 0, qPrintable(locales[i]));
            desktop.key(about, QStringLiteral("Escape"));
            const quint64 main = desktop.waitForWindow(QStringLiteral("Tintara"));
            QVERIFY2(main != 0, qPrintable(locales[i]));
            QTRY_VERIFY(pixelAt(shots[i] = desktop.screenshot(main), kMixPanel) ==
                        QColor(128, 128, 128));
        }
        QCOMPARE(shots[1].size(), shots[0].size());
        QCOMPARE(shots[1].copy(mix), shots[0].copy(mix));
        for (const QRect &caption : captions) {
            QVERIFY2(shots[1].copy(caption) != shots[0].copy(caption),
                     qPrintable(QStringLiteral("the caption at %1, %2 did not change")
                                    .arg(caption.x())
                                    .arg(caption.y())));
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
