// SPDX-License-Identifier: MIT
#include "core/ProcessWait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <climits>
#include <csignal>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

// A child ends in one of two ways here: it reaches _exit with the row's code, or it is killed
// first by raising the row's signal.
class TestProcessWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childExitCode_data();
    void childExitCode();
    void otherProcessGivesZero();
    void processThatCannotBeOpened_data();
    void processThatCannotBeOpened();
};

void TestProcessWait::childExitCode_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 0 << 0;
    QTest::newRow("seven") << 7 << 0 << 7;
    QTest::newRow("255") << 255 << 0 << 255;
    // The raised SIGKILL ends the child before _exit, so the wait reports 128 plus the signal
    // number, as a shell does.
    QTest::newRow("killed") << 0 << int(SIGKILL) << 128 + SIGKILL;
}

void TestProcessWait::childExitCode()
{
    QFETCH(int, exitCode);
    QFETCH(int, signal);
    QFETCH(int, expected);
    // The child runs only the branch below and leaves through _exit, so it never returns into the
    // test framework or runs its exit handlers.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (signal != 0) {
            ::raise(signal);
        }
        ::_exit(exitCode);
    }
    QCOMPARE(waitForProcess(child), std::optional<int>(expected));
    // The wait must also reap the child: once reaped, waitpid finds no such child and returns -1,
    // where an unreaped one would give 0.
    QCOMPARE(::waitpid(child, nullptr, WNOHANG), -1); // reaped: no zombie left
}

// A detached process is not our child, so its exit code is not ours to read.
void TestProcessWait::otherProcessGivesZero()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("gate");
    // The shell's read cannot finish until somebody opens the FIFO for writing, so the process
    // stays alive until the test lets it go.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    qint64 pid = 0;
    QVERIFY(
        QProcess::startDetached("/bin/sh", {"-c", "read line < \"$0\"; exit 9", fifo}, {}, &pid));
    // The wait blocks until the process ends, so it runs on another thread while this one holds
    // the gate.
    auto waited = std::async(std::launch::async, [pid] { return waitForProcess(pid); });
    // It cannot end before the gate opens, so the wait has to be still waiting.
    QCOMPARE(waited.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    QFile gate(fifo);
    QVERIFY(gate.open(QIODevice::WriteOnly));
    gate.write("go\n");
    gate.close();
    // The shell exits with 9, yet the wait gives 0.
    QCOMPARE(waited.get(), std::optional<int>(0));
}

void TestProcessWait::processThatCannotBeOpened_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-1);
    // One past INT_MAX, which no int-sized pid_t can hold.
    QTest::newRow("too large") << qint64(INT_MAX) + 1;
    QTest::newRow("no such process") << qint64(INT_MAX);
}

void TestProcessWait::processThatCannotBeOpened()
{
    QFETCH(qint64, pid);
    QCOMPARE(waitForProcess(pid), std::nullopt);
}

QTEST_GUILESS_MAIN(TestProcessWait)
#include "tst_process_wait.moc"
