// SPDX-License-Identifier: MIT
#include "core/Registry.h"
#include "core/RegistryFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The key that every lookup asks for; the "key case" row shows that the section names are matched
// without regard to case.
const char demonKey[] = "HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon";

} // namespace

class TestRegistryFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void readsTheNamedFile();
    void missingFileIsAnEmptyRegistry();
    void onlyASmallRegularFileIsRead_data();
    void onlyASmallRegularFileIsRead();
};

void TestRegistryFile::lookup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("valueName");
    QTest::addColumn<QByteArray>("expected"); // null: no such value
    // A REGEDIT4 header, a blank line and the section for demonKey, all with CRLF endings; most
    // rows append value lines to it.
    const QByteArray head =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon]\r\n";
    const auto value = [](const char *text) { return QByteArray(text); };
    // A null array means "no such value" and is told apart from value("") by isNull in lookup.
    const QByteArray none;

    QTest::newRow("plain") << head + "\"ViewerHandle\"=\"abc\"\r\n"
                           << QByteArray("ViewerHandle") << value("abc");
    QTest::newRow("name case") << head + "\"viewerhandle\"=\"abc\"\n"
                               << QByteArray("VIEWERHANDLE") << value("abc");
    QTest::newRow("key case") << QByteArray(
                                     "[hkey_local_machine\\SOFTWARE\\zantro\\Torvane\\DEMON]\n"
                                     "\"ViewerHandle\"=\"x\"")
                              << QByteArray("ViewerHandle") << value("x");
    QTest::newRow("escapes") << head + "\"ViewerHandle\"=\"C:\\\\Books\\\\\\\"q\\\"\"\n"
                             << QByteArray("ViewerHandle") << value("C:\\Books\\\"q\"");
    QTest::newRow("other escapes kept") << head + "\"V\"=\"a\\nb\"\n"
                                        << QByteArray("V") << value("a\\nb");
    QTest::newRow("escaped quote in name") << head + "\"a\\\"b\"=\"1\"\n"
                                           << QByteArray("a\"b") << value("1");
    QTest::newRow("empty value") << head + "\"V\"=\"\"\n" << QByteArray("V") << value("");
    // Bytes above 0x7F come back as they stand, without being decoded or re-encoded.
    QTest::newRow("cp1252 bytes") << head + "\"V\"=\"\xC4\xE9\"\n"
                                  << QByteArray("V") << value("\xC4\xE9");
    QTest::newRow("last one wins") << head + "\"V\"=\"1\"\n\"V\"=\"2\"\n"
                                   << QByteArray("V") << value("2");
    QTest::newRow("other key") << QByteArray(
                                      "[HKEY_LOCAL_MACHINE\\Software\\Zantro]\n\"V\"=\"1\"\n")
                               << QByteArray("V") << none;
    // Any new section ends the key, even one under another hive.
    QTest::newRow("key ends") << head + "[HKEY_CURRENT_USER\\x]\n\"V\"=\"1\"\n"
                              << QByteArray("V") << none;
    // A section that is opened again counts once more, so the value under its second header is
    // found.
    QTest::newRow("key again") << head + "[Other]\n" + head + "\"V\"=\"3\"\n"
                               << QByteArray("V") << value("3");
    // Only quoted string values count: dword values, the default value "@", a string with no
    // closing quote and text after the closing quote all read as absent.
    QTest::newRow("dword ignored") << head + "\"V\"=dword:00000001\n" << QByteArray("V") << none;
    QTest::newRow("default value ignored") << head + "@=\"d\"\n" << QByteArray("@") << none;
    QTest::newRow("unterminated ignored") << head + "\"V\"=\"abc\n" << QByteArray("V") << none;
    QTest::newRow("trailing junk ignored") << head + "\"V\"=\"a\" b\n" << QByteArray("V") << none;
    QTest::newRow("no header line needed")
        << QByteArray("[A]\n\"V\"=\"1\"") << QByteArray("V") << none;
    QTest::newRow("empty file") << QByteArray() << QByteArray("V") << none;
}

void TestRegistryFile::lookup()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, valueName);
    QFETCH(QByteArray, expected);
    // The text is passed with its explicit size, so the parser does not depend on a terminating
    // NUL.
    const auto found = findRegistryString(std::string_view(text.constData(), size_t(text.size())),
                                          demonKey, valueName.toStdString());
    // Presence is checked on its own, because an empty value and a missing one both give an empty
    // string through value_or.
    QCOMPARE(found.has_value(), !expected.isNull());
    QCOMPARE(QByteArray::fromStdString(found.value_or(std::string())), expected);
}

void TestRegistryFile::readsTheNamedFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("registry.reg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon]\r\n"
               "\"ViewerHandle\"=\"0000abcd\"\r\n");
    file.close();
    // TORVANE_REGISTRY names the file that readRegistryString reads; each test sets it before it
    // reads.
    qputenv("TORVANE_REGISTRY", QFile::encodeName(file.fileName()));
    QCOMPARE(readRegistryString(demonKey, "ViewerHandle"), std::string("0000abcd"));
    // readRegistryString gives an empty string for a missing value, with no separate "absent"
    // state.
    QCOMPARE(readRegistryString(demonKey, "Missing"), std::string());
}

void TestRegistryFile::missingFileIsAnEmptyRegistry()
{
    QTemporaryDir dir;
    qputenv("TORVANE_REGISTRY", QFile::encodeName(dir.filePath("absent.reg")));
    // A registry file that does not exist gives the same empty string as a missing value.
    QCOMPARE(readRegistryString(demonKey, "ViewerHandle"), std::string());
}

QTEST_GUILESS_MAIN(TestRegistryFile)
#include "tst_registry_file.moc"

void TestRegistryFile::onlyASmallRegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("character device") << "device";
    QTest::newRow("over 1 MiB") << "large";
}

// A FIFO would block the start for good and a device such as /dev/zero never ends; an
// oversized file is no registry export. Each reads as a missing registry, at once.
void TestRegistryFile::onlyASmallRegularFileIsRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("registry.reg");
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        // /dev/null stands here for the character devices.
        path = "/dev/null";
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("REGEDIT4\r\n\r\n[" + QByteArray(demonKey) + "]\r\n\"V\"=\"1\"\r\n");
        // One byte past 1 MiB (1048577 bytes of ';') follows a valid section that holds V=1, so an
        // empty result shows that the size alone is enough to refuse the file.
        file.write(QByteArray((1 << 20) + 1, ';'));
    }
    qputenv("TORVANE_REGISTRY", QFile::encodeName(path));

    // The read runs on another thread so that a reader blocked on the FIFO cannot hang the test;
    // the test waits 5 s for it.
    auto reading = std::async(std::launch::async, [] { return readRegistryString(demonKey, "V"); });
    const bool finished = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished && kind == "fifo") {
        // Releases a reader that blocked on the FIFO, so that the test can end.
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    // The result is checked only after a blocked reader has been released, so get() below cannot
    // wait forever.
    QVERIFY(finished);
    QCOMPARE(reading.get(), std::string());
}
