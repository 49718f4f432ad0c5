// SPDX-License-Identifier: MIT
#include "PeerProcess.h"
#include "bus/InstanceLock.h"
#include "common/TestBusDirectory.h"
#include "core/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace platform;

class TestInstanceLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void heldLockRefusesEveryOtherOpening();
    void releasedWhenTheHolderEnds();
    void releasedWhenTheHolderIsKilled();
    void ofTwentySimultaneousStartsExactlyOneWins();
    void namesBecomeDistinctFilesInTheBusDirectory_data();
    void namesBecomeDistinctFilesInTheBusDirectory();
    void unusableDirectoryIsAnError();

private:
    std::unique_ptr<TestBusDirectory> m_busDir;
};

// Each test function gets a new bus directory. The previous one goes when the pointer is replaced,
// so lock files never carry over.
void TestInstanceLock::init()
{
    m_busDir = std::make_unique<TestBusDirectory>();
    QVERIFY(m_busDir->isValid());
}

void TestInstanceLock::heldLockRefusesEveryOtherOpening()
{
    auto lock = InstanceLock::tryAcquire("MN_tintara");
    QVERIFY(lock != nullptr);
    QVERIFY(int(lock->handle()) > 0);
    QVERIFY(::fcntl(int(lock->handle()), F_GETFD) & FD_CLOEXEC); // programs we start lack it
    QCOMPARE(InstanceLock::tryAcquire("MN_tintara"), nullptr);   // another opening, same process
    // A different name is a separate lock and is granted while the first is held.
    QVERIFY(InstanceLock::tryAcquire("MN_other") != nullptr);

    // The peer waits for a line before trying, so it tries only while this process still holds the
    // lock.
    PeerProcess other({"lock", "MN_tintara"});
    QVERIFY(!other.waitForLine("WAITING").isNull());
    other.write("go\n");
    QVERIFY(!other.waitForLine("BUSY").isNull());

    // Dropping the owner releases the name at once.
    lock.reset();
    QVERIFY(InstanceLock::tryAcquire("MN_tintara") != nullptr);
}

void TestInstanceLock::releasedWhenTheHolderEnds()
{
    PeerProcess holder({"lock", "MN_demo"});
    QVERIFY(!holder.waitForLine("WAITING").isNull());
    holder.write("go\n");
    QVERIFY(!holder.waitForLine("LOCKED").isNull());
    QCOMPARE(InstanceLock::tryAcquire("MN_demo"), nullptr);
    // Closing its input ends the peer's event loop, and once the peer exits the name is free
    // again.
    holder.closeInput();
    QVERIFY(holder.waitForExit());
    QVERIFY(InstanceLock::tryAcquire("MN_demo") != nullptr);
}

void TestInstanceLock::releasedWhenTheHolderIsKilled()
{
    PeerProcess holder({"lock", "MN_demo"});
    QVERIFY(!holder.waitForLine("WAITING").isNull());
    holder.write("go\n");
    QVERIFY(!holder.waitForLine("LOCKED").isNull());
    // The holder is killed with no chance to release the lock itself, yet the name is free right
    // after.
    holder.killHard();
    QVERIFY(InstanceLock::tryAcquire("MN_demo") != nullptr);
}

void TestInstanceLock::ofTwentySimultaneousStartsExactlyOneWins()
{
    std::vector<std::unique_ptr<PeerProcess>> starts;
    starts.reserve(20);
    for (int i = 0; i < 20; ++i) {
        starts.push_back(std::make_unique<PeerProcess>(QStringList{"lock", "MN_race"}));
    }
    // All twenty report WAITING before any gets the go, so their tries overlap as closely as the
    // test can make them.
    for (const auto &start : starts) {
        QVERIFY(!start->waitForLine("WAITING").isNull());
    }
    for (const auto &start : starts) {
        start->write("go\n");
    }
    int locked = 0;
    int busy = 0;
    for (const auto &start : starts) {
        // An empty prefix matches any line, here the first one after WAITING.
        const QString outcome = start->waitForLine("");
        locked += outcome == "LOCKED";
        busy += outcome == "BUSY";
    }
    QCOMPARE(locked, 1);
    QCOMPARE(busy, 19);
}

void TestInstanceLock::namesBecomeDistinctFilesInTheBusDirectory_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("fileName");
    // Lock names map to file names with / becoming %2F and % becoming %25, so MN_a/b and MN_a%2Fb
    // stay distinct files and ../x cannot leave the directory. Other bytes, even non-UTF-8 ones,
    // are kept, and an empty name gives just .lock.
    QTest::newRow("plain") << QByteArray("MN_tintara") << QByteArray("MN_tintara.lock");
    QTest::newRow("slash") << QByteArray("MN_a/b") << QByteArray("MN_a%2Fb.lock");
    QTest::newRow("escape-like") << QByteArray("MN_a%2Fb") << QByteArray("MN_a%252Fb.lock");
    QTest::newRow("dot-dot") << QByteArray("../x") << QByteArray("..%2Fx.lock");
    QTest::newRow("cp1252") << QByteArray("MN_\xC4rger") << QByteArray("MN_\xC4rger.lock");
    QTest::newRow("empty") << QByteArray() << QByteArray(".lock");
}

void TestInstanceLock::namesBecomeDistinctFilesInTheBusDirectory()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, fileName);
    const std::string path = InstanceLock::lockFilePath(name.toStdString());
    // The directory is compared in its encoded form, byte for byte.
    QCOMPARE(QByteArray::fromStdString(path), QFile::encodeName(m_busDir->path()) + "/" + fileName);
    QVERIFY(InstanceLock::tryAcquire(name.toStdString()) != nullptr);
    // Acquiring creates the lock file at exactly that path.
    QCOMPARE(::access(path.c_str(), F_OK), 0);
    ::unlink(path.c_str()); // a name that is not UTF-8 defeats QTemporaryDir's clean-up
}

void TestInstanceLock::unusableDirectoryIsAnError()
{
    // The bus directory variable now names a path whose parent is missing too, so acquiring throws
    // instead of returning null.
    qputenv("TORVANE_BUS_DIR", QFile::encodeName(m_busDir->filePath("missing/deeper")));
    QVERIFY_THROWS_EXCEPTION(Exception, InstanceLock::tryAcquire("MN_x"));
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instance_lock.moc"
