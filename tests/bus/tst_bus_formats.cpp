// SPDX-License-Identifier: MIT
#include "BusFrame_p.h"
#include "WindowDescriptor_p.h"
#include "core/LastError.h"

#include <QTest>
#include <cerrno>
#include <cstddef>

using namespace platform;

class TestBusFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameArrivesInPiecesOfAnySize_data();
    void frameArrivesInPiecesOfAnySize();
    void blockSizeLimit_data();
    void blockSizeLimit();
    void descriptorRoundTrip();
    void malformedDescriptors_data();
    void malformedDescriptors();
    void lastErrorText();
};

// The rows cover an empty block, a NUL inside data fed one byte at a time, small pieces, and a
// block of over 3 MiB. The large block comes in pieces of 65537 bytes, which never line up with
// the 16-byte header.
void TestBusFormats::frameArrivesInPiecesOfAnySize_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("piece");
    QTest::newRow("empty block, whole") << QByteArray() << 1000;
    QTest::newRow("byte by byte") << QByteArray("ab\0cd", 5) << 1;
    QTest::newRow("pieces of 3") << QByteArray("payload") << 3;
    QTest::newRow("large, odd pieces") << QByteArray(3 * 1024 * 1024 + 5, 'z') << 65537;
}

void TestBusFormats::frameArrivesInPiecesOfAnySize()
{
    QFETCH(QByteArray, data);
    QFETCH(int, piece);
    // wParam and dwData each use four distinct bytes, so any byte-order mistake shows in the
    // header bytes.
    const QByteArray frame = encodeBusFrame({WM_COPYDATA, 0x01020304, 0xA0B0C0D0, 0}, data);
    // Builds the expected size field, little-endian: byte i is the size shifted right by 8·i, so
    // the 7-byte payload gives 07 00 00 00.
    QByteArray size(4, '\0');
    for (int i = 0; i < 4; ++i) {
        size[i] = char(quint32(data.size()) >> (8 * i));
    }
    // The header is 16 bytes: the message, wParam, dwData and the size, each a little-endian
    // 32-bit field. For example, 0x01020304 turns into 04 03 02 01.
    QCOMPARE(frame.left(16), QByteArray("\x4A\0\0\0\x04\x03\x02\x01\xD0\xC0\xB0\xA0", 12) + size);
    // A following frame's bytes come after this one, so the reader must stop at the frame's end.
    const QByteArray trailing = frame + "next frame";
    BusFrameReader reader;
    qsizetype at = 0;
    while (reader.state() != BusFrameReader::State::Complete && at < trailing.size()) {
        const qsizetype n = std::min<qsizetype>(piece, trailing.size() - at);
        // feed returns how many bytes it took, which may be fewer than offered once the frame is
        // complete.
        at += qsizetype(reader.feed(trailing.constData() + at, std::size_t(n)));
    }
    QCOMPARE(at, frame.size()); // nothing past the frame is taken
    QCOMPARE(reader.header().message, WM_COPYDATA);
    QCOMPARE(reader.header().wParam, 0x01020304u);
    QCOMPARE(reader.header().dwData, 0xA0B0C0D0u);
    QCOMPARE(reader.takeData(), data);
}

void TestBusFormats::blockSizeLimit_data()
{
    QTest::addColumn<quint32>("cbData");
    QTest::addColumn<bool>("accepted");
    // The limit itself is accepted, and one byte more is refused, as is the largest value a 32-bit
    // size can hold.
    QTest::newRow("64 MiB") << busMaxDataSize << true;
    QTest::newRow("64 MiB + 1") << busMaxDataSize + 1 << false;
    QTest::newRow("4 GiB - 1") << 0xFFFFFFFFu << false;
}

// The announced size alone never makes the reader allocate the block.
void TestBusFormats::blockSizeLimit()
{
    QFETCH(quint32, cbData);
    QFETCH(bool, accepted);
    // Only the first byte and the size are set; wParam and dwData stay zero.
    char header[16] = {0x4A};
    putU32(header + 12, cbData);
    BusFrameReader reader;
    QCOMPARE(reader.feed(header, sizeof(header)), sizeof(header));
    std::size_t room = 0;
    char *area = reader.space(room);
    if (accepted) {
        QCOMPARE(reader.state(), BusFrameReader::State::Body);
        QVERIFY(area != nullptr);
        // The reader offers at most 1 MiB at a time, so a large block grows as data arrives.
        QVERIFY(room > 0 && room <= std::size_t{1024} * 1024);
    } else {
        QCOMPARE(reader.state(), BusFrameReader::State::TooLarge);
        QVERIFY(area == nullptr);
        QCOMPARE(room, std::size_t(0));
        // Once a frame is too large, the reader takes no further bytes.
        QCOMPARE(reader.feed("more", 4), std::size_t(0));
    }
}

void TestBusFormats::descriptorRoundTrip()
{
    // The window name holds a NUL and a byte that is not UTF-8, so lengths, not terminators, must
    // carry it.
    const WindowDescriptor descriptor{"TkdbServer", std::string("Men\0taro\xC4", 9), 4242};
    const QByteArray bytes = encodeWindowDescriptor(descriptor);
    // Each string is a little-endian 32-bit length followed by its bytes, 10 and 9 here, and then
    // comes the process id. 4242 is 0x1092, written 92 10 00 00, for 4+10+4+9+4 = 31 bytes.
    QCOMPARE(bytes, QByteArray("\x0A\0\0\0TkdbServer\x09\0\0\0Men\0taro\xC4\x92\x10\0\0", 31));
    const auto parsed = parseWindowDescriptor(bytes);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->className, descriptor.className);
    QCOMPARE(parsed->windowName, descriptor.windowName);
    QCOMPARE(parsed->processId, 4242u);
}

void TestBusFormats::malformedDescriptors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = encodeWindowDescriptor({"C", "W", 1});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in the pid") << good.left(good.size() - 1);
    // A byte past the process id is refused too, so the descriptor must fill the bytes exactly.
    QTest::newRow("trailing byte") << good + 'x';
    QTest::newRow("length past the end") << QByteArray("\xFF\xFF\xFF\xFF"
                                                       "C",
                                                       5);
    // The length says 2, but only one byte follows.
    QTest::newRow("length just past the end") << QByteArray("\x02\0\0\0C", 5);
}

void TestBusFormats::malformedDescriptors()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!parseWindowDescriptor(bytes).has_value());
}

void TestBusFormats::lastErrorText()
{
    errno = ENOENT;
    QCOMPARE(LastErrorText(), std::string("No such file or directory"));
    QCOMPARE(errno, ENOENT); // asking does not disturb it
    // An unknown code still yields some text.
    QVERIFY(!errorText(123456).empty());
}

QTEST_GUILESS_MAIN(TestBusFormats)
#include "tst_bus_formats.moc"
