// SPDX-License-Identifier: MIT
// The message format, the peer record and the text rules of the host link, in process.
#include "common/StdStringCompare.h"
#include "core/ApplicationTitle.h"
#include "core/Exception.h"
#include "core/ExePath.h"
#include "hostformat/CommandLine.h"
#include "hostformat/Entity.h"
#include "hostformat/MentaroMessageStream.h"
#include "hostformat/MessageStamp.h"
#include "hostformat/ParamsText.h"

#include <QTest>

using Strings = std::vector<std::string>;
// Registers std::string and the Strings vector with Qt's meta-type system, so addColumn and QFETCH
// can carry them as test data.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Strings)

namespace {

// Builds the array with an explicit length, so zero bytes inside the text are kept rather than
// ending it.
QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Writes the payload and then seeks back to 0, so the read tests start at the first byte and not
// at the end that Write leaves.
std::unique_ptr<TMentaroMessageStream> messageWith(const QByteArray &payload)
{
    auto message = std::make_unique<TMentaroMessageStream>();
    message->Write(payload.constData(), payload.size());
    message->Seek(0);
    return message;
}

} // namespace

// QtTest calls each slot that ends in _data first to fill a table of rows, then runs the slot of
// the same name once per row, with QFETCH taking that row's columns.
class TestHostlinkFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countedStringRoundTrip_data();
    void countedStringRoundTrip();
    void countedStringRead_data();
    void countedStringRead();
    void shortFixedReadsFail();
    void dataBlockOut();
    void dataBlockIn_data();
    void dataBlockIn();
    void copyFromMessage();
    void entityRecord();
    void entityWithoutOwnerWritesEmptyNames();
    void instanceName_data();
    void instanceName();
    void applicationTitle_data();
    void applicationTitle();
    void dayNumber_data();
    void dayNumber();
    void stampOfTimeOfDay();
    void currentStampIsToday();
    void paramsFromText_data();
    void paramsFromText();
    void paramsTextRoundTrip();
    void commandLineFilter();
    void serverSuffix_data();
    void serverSuffix();
    void withExtension_data();
    void withExtension();
};

// On the wire a string is a 4-byte little-endian count followed by its raw bytes, with no
// terminator. Zero and high bytes pass through unchanged. For 300 characters the count is 0x012C,
// written as 2c 01 00 00.
void TestHostlinkFormat::countedStringRoundTrip_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("empty") << std::string() << QByteArray(4, '\0');
    QTest::newRow("abc") << std::string("abc") << QByteArray("\x03\0\0\0abc", 7);
    QTest::newRow("zero bytes inside")
        << std::string("a\0b\0", 4) << QByteArray("\x04\0\0\0a\0b\0", 8);
    QTest::newRow("cp1252 bytes") << std::string("\xe4\x80") << QByteArray("\x02\0\0\0\xe4\x80", 6);
    const std::string long300(300, 'x');
    QTest::newRow("length above one byte")
        << long300 << QByteArray("\x2c\x01\0\0", 4) + bytes(long300);
}

// The round trip checks the exact bytes written, then checks that reading them back leaves the
// position at the end of the wire, so that no byte is left over or read twice.
void TestHostlinkFormat::countedStringRoundTrip()
{
    QFETCH(std::string, text);
    QFETCH(QByteArray, wire);
    TMentaroMessageStream message;
    message.WriteString(text);
    QCOMPARE(message.Content(), wire);
    message.Seek(0);
    QCOMPARE(message.ReadString(), text);
    QCOMPARE(message.Position(), wire.size());
}

// A negative count reads as an empty string and uses only the 4 count bytes. A count that runs
// past the end, or a count of fewer than 4 bytes, must throw EReadError. The position column is
// not checked on rows that fail.
void TestHostlinkFormat::countedStringRead_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("position");
    QTest::newRow("negative length")
        << QByteArray("\xff\xff\xff\xffrest", 8) << false << std::string() << qint64(4);
    QTest::newRow("most negative")
        << QByteArray("\0\0\0\x80", 4) << false << std::string() << qint64(4);
    QTest::newRow("runs past the end")
        << QByteArray("\x05\0\0\0abc", 7) << true << std::string() << qint64(0);
    QTest::newRow("huge count") << QByteArray("\xff\xff\xff\x7f", 4) << true << std::string()
                                << qint64(0);
    QTest::newRow("count cut short")
        << QByteArray("\x01\0", 2) << true << std::string() << qint64(0);
    QTest::newRow("exact end") << QByteArray("\x02\0\0\0ab", 6) << false << std::string("ab")
                               << qint64(6);
}

// Rows that fail return right after the throw is checked. The position is only compared on reads
// that succeed.
void TestHostlinkFormat::countedStringRead()
{
    QFETCH(QByteArray, wire);
    QFETCH(bool, fails);
    QFETCH(std::string, text);
    QFETCH(qint64, position);
    auto message = messageWith(wire);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, message->ReadString());
        return;
    }
    QCOMPARE(message->ReadString(), text);
    QCOMPARE(message->Position(), position);
}

// The 4-byte read on 3 bytes throws without moving the position, so the next ReadByte still
// returns the first byte, 1. The empty case catches the platform::Exception base to check its
// exact message.
void TestHostlinkFormat::shortFixedReadsFail()
{
    auto message = messageWith(QByteArray("\x01\x02\x03", 3));
    QVERIFY_THROWS_EXCEPTION(platform::EReadError, message->ReadInt32());
    QCOMPARE(message->ReadByte(), quint8(1));
    auto empty = messageWith(QByteArray());
    try {
        empty->ReadByte();
        QFAIL("an empty payload gave a byte");
    } catch (const platform::Exception &error) {
        QCOMPARE(std::string(error.what()), std::string("Stream read error"));
    }
}

// The data block is Time as 4 little-endian bytes, then Date, then the content. Here 0x01020304
// gives 04 03 02 01, 730120 = 0x000B2408 gives 08 24 0b 00, and -2 gives fe ff ff ff. An empty
// message still yields the 8 stamp bytes.
void TestHostlinkFormat::dataBlockOut()
{
    TMentaroMessageStream message;
    message.Time = 0x01020304;
    message.Date = 730120;
    message.WriteInt32(-2);
    QCOMPARE(message.ToDataBlock(),
             QByteArray("\x04\x03\x02\x01\x08\x24\x0b\x00\xfe\xff\xff\xff", 12));
    TMentaroMessageStream empty;
    QCOMPARE(empty.ToDataBlock().size(), 8);
}

// Blocks shorter than the 8 stamp bytes must be refused. Exactly 8 bytes is accepted and gives an
// empty content.
void TestHostlinkFormat::dataBlockIn_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("seven bytes") << QByteArray(7, 'x') << true;
    QTest::newRow("stamp only") << QByteArray("\x10\0\0\0\x20\0\0\0", 8) << false;
    QTest::newRow("with payload") << QByteArray("\x10\0\0\0\x20\0\0\0xyz", 11) << false;
}

// A short block is expected to raise EIntOverflow with the text "Integer overflow", not a read
// error.
void TestHostlinkFormat::dataBlockIn()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, overflow);
    if (overflow) {
        try {
            TMentaroMessageStream::FromDataBlock(nullptr, 7, 4101, block);
            QFAIL("a short block was accepted");
        } catch (const platform::EIntOverflow &error) {
            QCOMPARE(std::string(error.what()), std::string("Integer overflow"));
        }
        return;
    }
    // The second argument becomes Sender.Handle and the third becomes Command. The first 8 bytes
    // are split into Time and Date, and the rest becomes the content, positioned at 0. Turning it
    // back into a block must reproduce the input byte for byte.
    const auto message = TMentaroMessageStream::FromDataBlock(nullptr, 0xabcdef01, 4101, block);
    QCOMPARE(message->Command, 4101u);
    QCOMPARE(message->Time, 0x10);
    QCOMPARE(message->Date, 0x20);
    QCOMPARE(message->Sender.Handle, 0xabcdef01u);
    QCOMPARE(message->Sender.storedTitle(), std::string());
    QCOMPARE(message->Content(), block.mid(8));
    QCOMPARE(message->Position(), 0);
    QCOMPARE(message->ToDataBlock(), block);
}

// The source is left at its end after WriteString. The copy must still start at position 0 so its
// content can be read at once, and the stamp, command, sender handle and title are carried over as
// well.
void TestHostlinkFormat::copyFromMessage()
{
    TMentaroMessageStream source;
    source.Time = 5;
    source.Date = 6;
    source.Command = 4097;
    source.Sender.Handle = 9;
    source.Sender.setTitle("Demo");
    source.WriteString("reply");
    TMentaroMessageStream copy;
    copy.CopyFromMessage(source);
    QCOMPARE(copy.Time, 5);
    QCOMPARE(copy.Date, 6);
    QCOMPARE(copy.Command, 4097u);
    QCOMPARE(copy.Sender.Handle, 9u);
    QCOMPARE(copy.Sender.storedTitle(), std::string("Demo"));
    QCOMPARE(copy.Position(), 0);
    QCOMPARE(copy.ReadString(), std::string("reply"));
}

// An entity record is Handle and LockHandle as little-endian 32-bit values, then ExeName and Title
// as counted strings. Here 0x11 = 17 is the length of the path. The loop tries every prefix
// shorter than the full record, from 0 bytes up to one byte short, and each one must throw rather
// than return a partial entity.
void TestHostlinkFormat::entityRecord()
{
    TEntity entity;
    entity.Handle = 0x11223344;
    entity.LockHandle = 7;
    entity.setExeName("C:\\Books\\demo.exe");
    entity.setTitle("Demo");
    TMentaroMessageStream message;
    entity.WriteTo(message);
    QCOMPARE(message.Content(), QByteArray("\x44\x33\x22\x11\x07\0\0\0\x11\0\0\0", 12) +
                                    "C:\\Books\\demo.exe" + QByteArray("\x04\0\0\0", 4) + "Demo");
    message.Seek(0);
    TEntity read;
    read.ReadFrom(message);
    QCOMPARE(read.Handle, entity.Handle);
    QCOMPARE(read.LockHandle, 7u);
    QCOMPARE(read.ExeName(), entity.ExeName());
    QCOMPARE(read.Title(), std::string("Demo"));

    for (qsizetype cut = 0; cut < message.Size(); ++cut) {
        auto shortened = messageWith(message.Content().left(cut));
        TEntity partial;
        QVERIFY_THROWS_EXCEPTION(platform::EReadError, partial.ReadFrom(*shortened));
    }
}

// With no names set, the record is the handle followed by three zero values, LockHandle and two
// empty counts, which makes 16 bytes. Assign(nullptr) is expected to leave Handle at 0.
void TestHostlinkFormat::entityWithoutOwnerWritesEmptyNames()
{
    TEntity entity;
    entity.Handle = 1;
    TMentaroMessageStream message;
    entity.WriteTo(message);
    QCOMPARE(message.Content(), QByteArray("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    TEntity other;
    other.Assign(nullptr);
    QCOMPARE(other.Handle, 0u);
}

// The instance name is "MN_" plus the text after the last \, / or :, with the extension kept. An
// empty path still gives the bare prefix.
void TestHostlinkFormat::instanceName_data()
{
    QTest::addColumn<std::string>("exeName");
    QTest::addColumn<std::string>("instance");
    QTest::newRow("windows path") << std::string("C:\\Books\\demo.exe")
                                  << std::string("MN_demo.exe");
    QTest::newRow("linux path") << std::string("/books/tintara") << std::string("MN_tintara");
    QTest::newRow("drive only") << std::string("C:demo.exe") << std::string("MN_demo.exe");
    QTest::newRow("bare name") << std::string("demo") << std::string("MN_demo");
    QTest::newRow("empty") << std::string() << std::string("MN_");
}

void TestHostlinkFormat::instanceName()
{
    QFETCH(std::string, exeName);
    QFETCH(std::string, instance);
    TEntity entity;
    entity.setExeName(exeName);
    QCOMPARE(entity.InstanceName(), instance);
}

// The title is the file name up to its first dot, with the first letter upper case and the rest
// lower case, so "my.app.bin" gives "My". A name starting with a dot gives an empty title.
void TestHostlinkFormat::applicationTitle_data()
{
    QTest::addColumn<std::string>("exeName");
    QTest::addColumn<std::string>("title");
    QTest::newRow("capitals") << std::string("C:\\Books\\DEMO.EXE") << std::string("Demo");
    QTest::newRow("linux") << std::string("/books/tintara") << std::string("Tintara");
    QTest::newRow("two dots") << std::string("/x/my.app.bin") << std::string("My");
    QTest::newRow("underscore") << std::string("/x/demo_CLIENT") << std::string("Demo_client");
    QTest::newRow("leading dot") << std::string("/x/.hidden") << std::string();
}

void TestHostlinkFormat::applicationTitle()
{
    QFETCH(std::string, exeName);
    QFETCH(std::string, title);
    QCOMPARE(platform::ApplicationTitleOf(exeName), title);
}

// Days are counted so that 0001-01-01 is day 1. From 2000-01-01 (730120), March 1st is 31 + 29
// days later because 2000 is a leap year, which gives 730180.
void TestHostlinkFormat::dayNumber_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("number");
    QTest::newRow("year 1") << 1 << 1 << 1 << 1;
    QTest::newRow("1899-12-30") << 1899 << 12 << 30 << 693594;
    QTest::newRow("2000-01-01") << 2000 << 1 << 1 << 730120;
    QTest::newRow("2000-03-01 after a leap day") << 2000 << 3 << 1 << 730180;
}

void TestHostlinkFormat::dayNumber()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, number);
    QCOMPARE(DayNumber(year, unsigned(month), unsigned(day)), number);
}

// std::tm counts years from 1900 and months from 0, so these fields mean 2000-01-01. Time is
// milliseconds since midnight: 23·3600000 + 59·60000 + 59·1000 + 999 = 86399999, the last
// millisecond of the day.
void TestHostlinkFormat::stampOfTimeOfDay()
{
    std::tm local{};
    local.tm_year = 100;
    local.tm_mon = 0;
    local.tm_mday = 1;
    QCOMPARE(StampFrom(local, 0).Time, 0);
    QCOMPARE(StampFrom(local, 0).Date, 730120);
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    QCOMPARE(StampFrom(local, 999).Time, 86399999);
}

// The expected day uses the same numbering as DayNumber, counting 0001-01-01 as 1. The time bounds
// are checked only when both readings fall on the same date.
void TestHostlinkFormat::currentStampIsToday()
{
    const QDateTime before = QDateTime::currentDateTime();
    const MessageStamp stamp = CurrentStamp();
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(stamp.Time >= 0 && stamp.Time < 86400000);
    // Across midnight the two readings differ; the stamp matches one of them.
    const qint64 day = QDate(1, 1, 1).daysTo(before.date()) + 1;
    QVERIFY(stamp.Date == day || stamp.Date == day + before.date().daysTo(after.date()));
    if (before.date() == after.date()) {
        QVERIFY(stamp.Time >= before.time().msecsSinceStartOfDay());
        QVERIFY(stamp.Time <= after.time().msecsSinceStartOfDay());
    }
}

// CR LF, a lone LF and a lone CR each end one line, but LF followed by CR counts as two ends. A
// zero byte stops parsing. A final line without an end is still kept, while a trailing end adds no
// empty entry.
void TestHostlinkFormat::paramsFromText_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<Strings>("params");
    QTest::newRow("empty") << std::string() << Strings{};
    QTest::newRow("cr lf") << std::string("a\r\nb\r\n") << Strings{"a", "b"};
    QTest::newRow("lf") << std::string("a\nb\n") << Strings{"a", "b"};
    QTest::newRow("cr") << std::string("a\rb") << Strings{"a", "b"};
    QTest::newRow("last line open") << std::string("a\r\nb") << Strings{"a", "b"};
    QTest::newRow("empty lines") << std::string("a\r\n\r\n\nb") << Strings{"a", "", "", "b"};
    QTest::newRow("lf cr is two ends") << std::string("a\n\rb") << Strings{"a", "", "b"};
    QTest::newRow("zero ends the list") << std::string("a\r\nb\0c\r\n", 8) << Strings{"a", "b"};
    QTest::newRow("zero first") << std::string("\0a", 2) << Strings{};
    QTest::newRow("single line end") << std::string("\r\n") << Strings{""};
}

void TestHostlinkFormat::paramsFromText()
{
    QFETCH(std::string, text);
    QFETCH(Strings, params);
    QCOMPARE(ParamsFromText(text), params);
}

// Every item, the last one included, is followed by CR LF, so empty items survive the round trip.
// An empty list gives empty text.
void TestHostlinkFormat::paramsTextRoundTrip()
{
    const Strings params{"/opt/demo", "", "two words", "\xe4"};
    QCOMPARE(ParamsToText(params), std::string("/opt/demo\r\n\r\ntwo words\r\n\xe4\r\n"));
    QCOMPARE(ParamsFromText(ParamsToText(params)), params);
    QCOMPARE(ParamsToText({}), std::string());
}

// Only entries that begin with the lower-case prefix "/serverhandle=" are removed. The upper-case
// form, the prefix without "=", and text that only contains the prefix later on are all kept.
void TestHostlinkFormat::commandLineFilter()
{
    const Strings commandLine{"/opt/demo", "/serverhandle=AbC", "/SERVERHANDLE=x",
                              "a",         "/serverhandle",     "x/serverhandle=1"};
    QCOMPARE(ParamsFromCommandLine(commandLine),
             (Strings{"/opt/demo", "/SERVERHANDLE=x", "a", "/serverhandle", "x/serverhandle=1"}));
}

// A registry value other than "00000000" wins over the arguments. Otherwise the last
// "/serverhandle=" argument sets the suffix, matched without regard to case and lower-cased, even
// when its value is empty. The first entry is never read as an argument. With no argument, the
// registry value is returned as it is.
void TestHostlinkFormat::serverSuffix_data()
{
    QTest::addColumn<std::string>("registry");
    QTest::addColumn<Strings>("commandLine");
    QTest::addColumn<std::string>("suffix");
    QTest::newRow("default") << std::string("00000000") << Strings{"/p"} << std::string("00000000");
    QTest::newRow("no registry") << std::string() << Strings{"/p"} << std::string();
    QTest::newRow("registry wins")
        << std::string("ABCD1234") << Strings{"/p", "/serverhandle=99"} << std::string("ABCD1234");
    QTest::newRow("argument lowered")
        << std::string("00000000") << Strings{"/p", "/SERVERHANDLE=AbC"} << std::string("abc");
    QTest::newRow("later wins") << std::string()
                                << Strings{"/p", "/serverhandle=one", "x", "/serverhandle=Two"}
                                << std::string("two");
    QTest::newRow("program path ignored")
        << std::string() << Strings{"/serverhandle=zz"} << std::string();
    QTest::newRow("empty rest") << std::string("00000000") << Strings{"/p", "/serverhandle="}
                                << std::string();
}

void TestHostlinkFormat::serverSuffix()
{
    QFETCH(std::string, registry);
    QFETCH(Strings, commandLine);
    QFETCH(std::string, suffix);
    QCOMPARE(ServerSuffixFrom(registry, commandLine), suffix);
}

// Only a dot in the last path component counts as an extension. The text from the last such dot is
// replaced, and if there is none the extension is appended.
void TestHostlinkFormat::withExtension_data()
{
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("itl");
    QTest::newRow("linux") << std::string("/books/tintara") << std::string("/books/tintara.itl");
    QTest::newRow("windows") << std::string("C:\\Books\\demo.exe")
                             << std::string("C:\\Books\\demo.itl");
    QTest::newRow("dot in directory") << std::string("/a.b/demo") << std::string("/a.b/demo.itl");
    QTest::newRow("two dots") << std::string("/x/demo.v2.bin") << std::string("/x/demo.v2.itl");
}

void TestHostlinkFormat::withExtension()
{
    QFETCH(std::string, path);
    QFETCH(std::string, itl);
    QCOMPARE(platform::withExtension(path, std::string(".itl")), itl);
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHostlinkFormat)
#include "tst_hostlink_format.moc"
