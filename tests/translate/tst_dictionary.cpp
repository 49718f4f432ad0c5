// SPDX-License-Identifier: MIT
#include "common/Local8BitBytes.h"
#include "translate/ByteText.h"
#include "translate/Lexaro2000.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// toStdString copies by size, so NUL bytes inside the data survive the conversion.
std::string bytes(const QByteArray &data)
{
    return data.toStdString();
}

// Built from pointer and length rather than as a C string, so embedded NULs stay; the "nul bytes"
// load row depends on this.
QByteArray qbytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the engine's order, so QCOMPARE against an expected list also checks the order of records.
QByteArrayList qbytesList(const std::vector<std::string> &list)
{
    QByteArrayList result;
    for (const std::string &text : list) {
        result.append(qbytes(text));
    }
    return result;
}

// The bytes are copied into a local QBuffer that is gone when this returns, so everything the
// tests later inspect was read during LoadFromStream; appName goes to the constructor and, per
// loadAppName, replaces the app-name placeholder in values.
std::unique_ptr<TLexaro2000> loadedEngine(const QByteArray &file, std::string appName = {})
{
    auto engine = std::make_unique<TLexaro2000>(std::move(appName));
    QByteArray data = file;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    engine->LoadFromStream(stream);
    return engine;
}

std::string translated(TLexaro2000 &engine, const std::string &key,
                       const std::vector<std::string> &args = {})
{
    // Seeded with a marker so a Translate that left its output untouched would show up; on a miss
    // the tests expect the key itself back instead.
    std::string value = "untouched";
    engine.Translate(key, args, value);
    return value;
}

// A stream that tells its size only by its end, as a pipe does.
class PipeLike : public QIODevice
{
public:
    explicit PipeLike(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // Sequential, so a reader cannot trust size() in advance and learns of the end only when
    // readData returns 0.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // At the end the remaining count is 0, so the read returns 0 bytes; before that it hands
        // out at most maxSize bytes from the current offset.
        const qint64 size = std::min(maxSize, qint64(m_bytes.size()) - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(size));
        m_at += size;
        return size;
    }
    // Writing is refused; the device is only ever opened read-only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// Changes the current directory for one test and back.
class CurrentDir
{
public:
    // The destructor restores the old directory even when a failing QVERIFY returns early from the
    // test.
    explicit CurrentDir(const QString &path) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentDir() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

QByteArray readFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker rather than empty data, so a missing file fails even a row that expects empty
        // content, such as the "nothing" row of writer.
        return "<missing>";
    }
    return file.readAll();
}

} // namespace

// Each test whose name ends in _data supplies the rows that QFETCH reads in the test of the same
// name without it.
class TestDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceAll_data();
    void replaceAll();
    void findOccurrence_data();
    void findOccurrence();
    void caseFoldingTouchesOnlyAToZ();
    void quickChecksSeeEveryByteThatMatters();
    void lookupAcrossWordLengths();

    void load_data();
    void load();
    void loadAppName_data();
    void loadAppName();
    void loadAgainKeepsItlLines();
    void loadLeavesStreamOpenAtItsEnd();

    void recordsEndAtTheirFirstTerminator_data();
    void recordsEndAtTheirFirstTerminator();
    void readerHugeStreamWithoutTerminator();
    void readerHugeRecord();

    void lookup_data();
    void lookup();
    void onTranslate();
    void itlLines();

    void writer_data();
    void writer();
    void writerReplacesFile();
    void writerFailureIsReported_data();
    void writerFailureIsReported();
    void writerFailureWithDefaultReporter();
};

void TestDictionary::replaceAll_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("search");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QByteArray>("expected");

    // Rows: ignoreCase folds only A to Z, so the accented byte is not matched; matches are taken
    // left to right without overlap ("aaa" with "aa" gives "ba"); replaced text is not searched
    // again ("xx" gives "xxxx"); an empty search leaves the source as is.
    QTest::newRow("every") << QByteArray("a-b-c") << QByteArray("-") << QByteArray("+") << false
                           << QByteArray("a+b+c");
    QTest::newRow("case counts") << QByteArray("aXbx") << QByteArray("x") << QByteArray("_")
                                 << false << QByteArray("aXb_");
    QTest::newRow("case ignored") << QByteArray("aXbx") << QByteArray("x") << QByteArray("_")
                                  << true << QByteArray("a_b_");
    QTest::newRow("accents not folded")
        << QByteArray("\xC4\xE4") << QByteArray("\xE4") << QByteArray("a") << true
        << QByteArray("\xC4"
                      "a");
    QTest::newRow("replacement holds search")
        << QByteArray("xx") << QByteArray("x") << QByteArray("xx") << false << QByteArray("xxxx");
    QTest::newRow("no overlap") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << false
                                << QByteArray("ba");
    QTest::newRow("empty search") << QByteArray("abc") << QByteArray() << QByteArray("x") << true
                                  << QByteArray("abc");
}

void TestDictionary::replaceAll()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, search);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, ignoreCase);
    QFETCH(QByteArray, expected);
    QCOMPARE(
        qbytes(bytetext::ReplaceAll(bytes(source), bytes(search), bytes(replacement), ignoreCase)),
        expected);
}

void TestDictionary::findOccurrence_data()
{
    QTest::addColumn<QByteArray>("sub");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<int>("expected");

    // Positions are one-based and 0 means not found: "ab" in "xabab" is first at 2 and second at
    // 4, a third is 0, and "aa" in "aaa" has no second occurrence because matches do not overlap.
    QTest::newRow("first") << QByteArray("ab") << QByteArray("xabab") << 1 << 1 << false << 2;
    QTest::newRow("second") << QByteArray("ab") << QByteArray("xabab") << 1 << 2 << false << 4;
    QTest::newRow("too few") << QByteArray("ab") << QByteArray("xabab") << 1 << 3 << false << 0;
    QTest::newRow("from start") << QByteArray("ab") << QByteArray("xabab") << 3 << 1 << false << 4;
    QTest::newRow("start below one")
        << QByteArray("x") << QByteArray("xab") << -5 << 1 << false << 1;
    QTest::newRow("n below one") << QByteArray("a") << QByteArray("a") << 1 << 0 << false << 0;
    QTest::newRow("no overlap") << QByteArray("aa") << QByteArray("aaa") << 1 << 2 << false << 0;
    QTest::newRow("ignore case") << QByteArray("AB") << QByteArray("xab") << 1 << 1 << true << 2;
    QTest::newRow("start past end") << QByteArray("a") << QByteArray("a") << 5 << 1 << false << 0;
}

void TestDictionary::findOccurrence()
{
    QFETCH(QByteArray, sub);
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, n);
    QFETCH(bool, ignoreCase);
    QFETCH(int, expected);
    // A negative start cannot be held by size_t, so it is clamped to 0 here; the "start below one"
    // row then expects a match at 1, so a start of 0 searches from the first byte.
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start);
    QCOMPARE(bytetext::FindOccurrence(bytes(sub), bytes(text), from, n, ignoreCase),
             static_cast<std::size_t>(expected));
}

void TestDictionary::caseFoldingTouchesOnlyAToZ()
{
    std::string all;
    std::string expected;
    // All 256 byte values, with only 65 to 90 expected to gain 32; every other byte, including
    // those of 128 and above, must come back unchanged.
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
        expected.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
    }
    // Dropping 0 to 7 leading bytes shifts where each byte falls within an eight-byte step, so
    // each byte is tried at every offset in such a step.
    for (std::size_t offset = 0; offset < 8; ++offset) {
        std::string text = all.substr(offset);
        bytetext::lowerInPlace(text);
        QCOMPARE(qbytes(text), qbytes(expected.substr(offset)));
        QVERIFY(bytetext::equalsLowered(text, all.substr(offset)));
        // The hash of the raw text equals that of the lowered text, so lowerHash folds case
        // itself.
        QCOMPARE(bytetext::lowerHash(all.substr(offset)), bytetext::lowerHash(text));
        std::string appended = "Head";
        // appendLowered must return the same hash as lowerHash and add the lowered text after
        // "Head" without changing what was already there.
        QCOMPARE(bytetext::appendLowered(appended, all.substr(offset)),
                 bytetext::lowerHash(all.substr(offset)));
        QCOMPARE(qbytes(appended), "Head" + qbytes(expected.substr(offset)));
    }
    // Short keys take another path through the hash than long ones.
    const std::string mixed = "Form.ControL00042.CAPTION";
    // Every prefix from length 0 to the full 25 bytes, so each key length meets both paths through
    // the hash.
    for (std::size_t length = 0; length <= mixed.size(); ++length) {
        std::string appended;
        QCOMPARE(bytetext::appendLowered(appended, std::string_view(mixed).substr(0, length)),
                 bytetext::lowerHash(bytetext::lowerAscii(mixed.substr(0, length))));
    }
    // Bytes beyond ASCII are not folded, '[' and '{' differ only in bit 0x20 yet are no case pair,
    // and texts of different length never compare equal.
    QVERIFY(!bytetext::equalsLowered("\xe4", "\xc4"));
    QVERIFY(!bytetext::equalsLowered("[", "{"));
    QVERIFY(!bytetext::equalsLowered("abc", "ABCD"));
}

// Loading skips normalising and expanding when these say there is nothing to do, eight bytes
// at a time; a byte they miss at any place would load a record wrongly.
void TestDictionary::quickChecksSeeEveryByteThatMatters()
{
    // Reference answers: normalising is needed for any byte up to the space (compared unsigned, so
    // bytes of 128 and above never count); expanding is needed for CR, LF, backslash or '<'.
    const auto normalising = [](const std::string &text) {
        return std::any_of(text.begin(), text.end(),
                           [](char ch) { return static_cast<unsigned char>(ch) <= ' '; });
    };
    const auto expanding = [](const std::string &text) {
        return text.find_first_of("\r\n\\<") != std::string::npos;
    };
    // Across the eight- and sixteen-byte steps and their overlapping last blocks; the high
    // twins of the four bytes must not count.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t position = 0; position < length; ++position) {
            // The bytes 0x8d, 0x8a, 0xdc and 0xbc are CR, LF, backslash and '<' with the top bit
            // set, and '|' differs from the backslash only in bit 0x20, so a check that masked
            // bits would count them wrongly.
            for (const char byte : {'\r', '\n', '\t', ' ', '\\', '<', '\x01', '!', '=', 'a', '\x8d',
                                    '\x8a', '\xdc', '\xbc', '|'}) {
                std::string text(length, 'k');
                text[position] = byte;
                QCOMPARE(bytetext::NeedsNormalising(text), normalising(text));
                QCOMPARE(bytetext::needsExpanding(text), expanding(text));
            }
        }
    }
    QVERIFY(!bytetext::NeedsNormalising(""));
    QVERIFY(!bytetext::needsExpanding(""));
    // High bytes, 0xA0 and 0xFF among them, are no blanks to NeedsNormalising.
    QVERIFY(!bytetext::NeedsNormalising("\xa0\xff\x80"));
}

void TestDictionary::lookupAcrossWordLengths()
{
    // Keys of every length around the eight-byte steps of the index, differing in one byte.
    QByteArray file;
    std::vector<std::string> keys;
    // Length 0 adds no key because no position is below it; each record maps a one-'Z' key to
    // "length/position", e.g. length 3, position 1 gives "[KZK]=3/1|$$".
    for (int length = 0; length <= 20; ++length) {
        for (int position = 0; position < length; ++position) {
            std::string key(static_cast<std::size_t>(length), 'K');
            key[static_cast<std::size_t>(position)] = 'Z';
            keys.push_back(key);
            file += "[" + qbytes(key) + "]=" + QByteArray::number(length) + "/" +
                    QByteArray::number(position) + "|$$";
        }
    }
    const auto engine = loadedEngine(file);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string lower = keys[i];
        bytetext::lowerInPlace(lower);
        // Values()[i] matches keys[i] only because loading keeps records in file order; the key is
        // lowered first because lookups fold case.
        QCOMPARE(translated(*engine, lower), engine->Values()[i]);
    }
    // An all-'K' key of length 21 is never stored and differs from every stored key, so it must
    // miss and come back unchanged.
    QCOMPARE(translated(*engine, std::string(21, 'K')), std::string(21, 'K'));
}

void TestDictionary::load_data()
{
    // Records look like "[key]=value|$$"; the rows expect keys lowered with every run of blanks,
    // tabs and line breaks turned into one space, leading blanks dropped and one trailing blank
    // kept, and values escape-expanded but not trimmed.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("keys");
    QTest::addColumn<QByteArrayList>("values");

    QTest::newRow("empty") << QByteArray() << QByteArrayList() << QByteArrayList();
    // A record needs its "|$$"; text after the last one, like "[c]=3" below, is dropped.
    QTest::newRow("no terminator")
        << QByteArray("[Exit]=Beenden\r\n") << QByteArrayList() << QByteArrayList();
    QTest::newRow("text after last terminator ignored")
        << QByteArray("[a]=1|$$\r\n[b]=2|$\r\n[c]=3") << QByteArrayList{"a"} << QByteArrayList{"1"};
    QTest::newRow("one per line") << QByteArray("[Exit]=Beenden|$$\r\n[About]=Info|$$\r\n")
                                  << QByteArrayList{"exit", "about"}
                                  << QByteArrayList{"Beenden", "Info"};
    QTest::newRow("line feeds only")
        << QByteArray("[a]=1|$$\n[b]=2|$$") << QByteArrayList{"a", "b"} << QByteArrayList{"1", "2"};
    QTest::newRow("trailing blank kept")
        << QByteArray("[Exit ]=X|$$") << QByteArrayList{"exit "} << QByteArrayList{"X"};
    // "[  Gray\r\nScale]" becomes "gray scale": the leading blanks go and the line break joins the
    // words with one space.
    QTest::newRow("key across lines") << QByteArray("[  Gray\r\nScale]=G|$$")
                                      << QByteArrayList{"gray scale"} << QByteArrayList{"G"};
    QTest::newRow("key tabs and runs")
        << QByteArray("[a\t\tb   c \t]=v|$$") << QByteArrayList{"a b c "} << QByteArrayList{"v"};
    QTest::newRow("key of blanks only")
        << QByteArray("[ \t\r\n ]=v|$$") << QByteArrayList{""} << QByteArrayList{"v"};
    QTest::newRow("accented letters folded, from Windows-1252")
        << QByteArray("[\xC4RGER]=x|$$") << QByteArrayList{local8("ärger")} << QByteArrayList{"x"};
    // Added only where local8Holds accepts the word, since the expected key is built with local8
    // in the system's 8-bit encoding.
    if (local8Holds(QStringLiteral("χρώμα"))) {
        QTest::newRow("Greek letters folded")
            << QByteArray("[\xCE\xA7\xCE\xA1\xCE\x8F\xCE\x9C\xCE\x91]=x|$$")
            << QByteArrayList{local8("χρώμα")} << QByteArrayList{"x"};
    }
    // "\n" becomes CR LF, while "\N" stays as written, so the escape is case-sensitive.
    QTest::newRow("backslash n") << QByteArray("[k]=a\\nb|$$") << QByteArrayList{"k"}
                                 << QByteArrayList{"a\r\nb"};
    QTest::newRow("backslash N") << QByteArray("[k]=a\\Nb|$$") << QByteArrayList{"k"}
                                 << QByteArrayList{"a\\Nb"};
    // A raw line break inside a value is not collapsed: CR and LF each become one space, so
    // "a\r\nb" is stored as "a  b".
    QTest::newRow("value across lines")
        << QByteArray("[k]=a\r\nb|$$") << QByteArrayList{"k"} << QByteArrayList{"a  b"};
    QTest::newRow("value not trimmed")
        << QByteArray("[k]= a |$$") << QByteArrayList{"k"} << QByteArrayList{" a "};
    QTest::newRow("value with brackets")
        << QByteArray("[k]=a]=b[c|$$") << QByteArrayList{"k"} << QByteArrayList{"a]=b[c"};
    QTest::newRow("empty value") << QByteArray("[Exit]=|$$") << QByteArrayList{"exit"}
                                 << QByteArrayList{""};
    QTest::newRow("no bracket") << QByteArray("[a]=1|$$\r\nexit]=Beenden|$$")
                                << QByteArrayList{"a", "exit"} << QByteArrayList{"1", "Beenden"};
    // Rows on malformed records: a record without "]=" or without '[' before it ends up with an
    // empty key, and "junk" before the bracket is skipped.
    QTest::newRow("no separator") << QByteArray("[abc|$$") << QByteArrayList{""}
                                  << QByteArrayList{"abc"};
    QTest::newRow("terminator only")
        << QByteArray("|$$x|$$") << QByteArrayList{"", ""} << QByteArrayList{"", ""};
    QTest::newRow("separator before bracket")
        << QByteArray("k]=v[x|$$") << QByteArrayList{""} << QByteArrayList{"v[x"};
    QTest::newRow("text before bracket ignored")
        << QByteArray("junk [k]=v|$$") << QByteArrayList{"k"} << QByteArrayList{"v"};
    // The explicit length keeps the NUL bytes, which must reach both key and value.
    QTest::newRow("nul bytes") << QByteArray("[k\0x]=v\0w|$$", 13)
                               << QByteArrayList{QByteArray("k\0x", 3)}
                               << QByteArrayList{QByteArray("v\0w", 3)};
    // Both records are kept, in file order, even though their keys fold to the same text.
    QTest::newRow("duplicates kept in order")
        << QByteArray("[Exit]=1|$$[EXIT]=2|$$") << QByteArrayList{"exit", "exit"}
        << QByteArrayList{"1", "2"};
    // The app name is empty here, so every case of the placeholder is removed.
    QTest::newRow("app name removed") << QByteArray("[k]=a<%APPNAME%>b<%appname%>c<%AppName%>|$$")
                                      << QByteArrayList{"k"} << QByteArrayList{"abc"};
}

void TestDictionary::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, keys);
    QFETCH(QByteArrayList, values);
    const auto engine = loadedEngine(file);
    QCOMPARE(qbytesList(engine->Keys()), keys);
    QCOMPARE(qbytesList(engine->Values()), values);
}

void TestDictionary::loadAppName_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    // The placeholder matches in any case; it is replaced after "\n" is expanded, and one missing
    // its closing '>' stays as written.
    QTest::newRow("every case") << QByteArray("<%APPNAME%>/<%appname%>/<%AppName%>")
                                << QByteArray("Mix/Mix/Mix");
    QTest::newRow("after line break") << QByteArray("a\\n<%appname%>") << QByteArray("a\r\nMix");
    QTest::newRow("incomplete") << QByteArray("<%APPNAME%") << QByteArray("<%APPNAME%");
}

void TestDictionary::loadAppName()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    const auto engine = loadedEngine("[k]=" + value + "|$$", "Mix");
    QCOMPARE(qbytesList(engine->Values()), QByteArrayList{expected});
}

// Reloading replaces the dictionary ("a" now misses) but keeps the miss lines recorded before; the
// lookup of "a" made with auto-create off adds none.
void TestDictionary::loadAgainKeepsItlLines()
{
    const auto engine = loadedEngine("[a]=1|$$");
    engine->setAutoCreateItlFile(true);
    QCOMPARE(translated(*engine, "Missing"), std::string("Missing"));
    engine->setAutoCreateItlFile(false);

    QByteArray second("[b]=2|$$");
    QBuffer stream(&second);
    stream.open(QIODevice::ReadOnly);
    engine->LoadFromStream(stream);
    QCOMPARE(qbytesList(engine->Keys()), QByteArrayList{"b"});
    QCOMPARE(translated(*engine, "a"), std::string("a"));
    QCOMPARE(qbytesList(engine->ItlLines()), QByteArrayList{"[Missing]=Missing|$$"});
}

void TestDictionary::loadLeavesStreamOpenAtItsEnd()
{
    QByteArray data("[a]=1|$$[b]=2|$$ tail");
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    // Although the buffer stands at offset 10, inside the second record, both keys load, so
    // loading reads the stream from its start.
    stream.seek(10);
    TLexaro2000 engine{std::string()};
    engine.LoadFromStream(stream);
    QCOMPARE(qbytesList(engine.Keys()), (QByteArrayList{"a", "b"}));
    QVERIFY(stream.isOpen());
    // The stream stays open and ends past " tail", which closes no record.
    QCOMPARE(stream.pos(), data.size());
}

void TestDictionary::recordsEndAtTheirFirstTerminator_data()
{
    QTest::addColumn<bool>("sequential");
    QTest::newRow("file") << false;
    QTest::newRow("pipe") << true; // no size known before the bytes are read
}

// A record runs to the first terminator behind the one before, whatever stands between them;
// a terminator cut short at the end of the file ends no record.
void TestDictionary::recordsEndAtTheirFirstTerminator()
{
    QFETCH(bool, sequential);
    // The first value is 70000 bytes long, so a reader working in blocks must carry it across
    // them; "2|$" shows a lone "|$" ends nothing, and "[c]=3|$" at the end is no record.
    const QByteArray data = "[a]=" + QByteArray(70000, 'x') + "|$$\r\n[b]=2|$|$$[c]=3|$";
    TLexaro2000 engine{std::string()};
    if (sequential) {
        PipeLike pipe(data);
        pipe.open(QIODevice::ReadOnly);
        engine.LoadFromStream(pipe);
    } else {
        QByteArray bytes = data;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        engine.LoadFromStream(stream);
    }
    QCOMPARE(qbytesList(engine.Keys()), (QByteArrayList{"a", "b"}));
    QCOMPARE(engine.Values().front().size(), std::size_t(70000));
    QCOMPARE(QByteArray::fromStdString(engine.Values().back()), QByteArray("2|$"));
}

void TestDictionary::readerHugeStreamWithoutTerminator()
{
    // Near misses at every block boundary make a re-scanning reader work hardest.
    QByteArray data(qsizetype{50} * 1024 * 1024, 'a');
    // Every 256-byte block gets "|$" at offsets 254 and 255 (then 510 and 511, and so on), a
    // terminator one byte short; the bound keeps at + 1 inside the data.
    for (qsizetype at = 254; at + 2 < data.size(); at += 256) {
        data[at] = '|';
        data[at + 1] = '$';
    }
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    TLexaro2000 engine{std::string()};
    engine.LoadFromStream(stream);
    // No record ends, so no key loads, yet the whole 50 MiB stream is still consumed.
    QVERIFY(engine.Keys().empty());
    QCOMPARE(stream.pos(), data.size());
}

void TestDictionary::readerHugeRecord()
{
    QByteArray data = "[big]=" + QByteArray(qsizetype{50} * 1024 * 1024, 'v') + "|$$";
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    TLexaro2000 engine{std::string()};
    engine.LoadFromStream(stream);
    QCOMPARE(qbytesList(engine.Keys()), QByteArrayList{"big"});
    // The single value of 52,428,800 bytes must load whole.
    QCOMPARE(engine.Values().front().size(), std::size_t(50 * 1024 * 1024));
}

void TestDictionary::lookup_data()
{
    // Lookups fold case but do not collapse blanks, so "Ex  it" and "Exit " miss; a miss returns
    // the key with its arguments filled in.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray exit("[Exit]=Beenden|$$");
    QTest::newRow("empty dictionary")
        << QByteArray() << QByteArray("Exit") << QByteArrayList() << QByteArray("Exit");
    QTest::newRow("same case") << exit << QByteArray("Exit") << QByteArrayList()
                               << QByteArray("Beenden");
    QTest::newRow("upper case") << exit << QByteArray("EXIT") << QByteArrayList()
                                << QByteArray("Beenden");
    QTest::newRow("lower case") << exit << QByteArray("exit") << QByteArrayList()
                                << QByteArray("Beenden");
    QTest::newRow("trailing blank misses")
        << exit << QByteArray("Exit ") << QByteArrayList() << QByteArray("Exit ");
    QTest::newRow("lookup not normalised") << QByteArray("[Ex  it]=X|$$") << QByteArray("Ex  it")
                                           << QByteArrayList() << QByteArray("Ex  it");
    QTest::newRow("stored trailing blank") << QByteArray("[Exit ]=X|$$") << QByteArray("Exit")
                                           << QByteArrayList() << QByteArray("Exit");
    // "[ exit]" normalises to "exit", a duplicate of the first record, and the first one wins.
    QTest::newRow("first of duplicates")
        << QByteArray("[Exit]=1|$$[ exit]=2|$$") << QByteArray("EXIT") << QByteArrayList()
        << QByteArray("1");
    QTest::newRow("accented capital is the same letter")
        << QByteArray("[\xC4rger]=x|$$") << local8("äRGER") << QByteArrayList() << QByteArray("x");
    QTest::newRow("capital beyond ASCII is the same letter")
        << QByteArray("[\xC4rger]=x|$$") << local8("ÄRGER") << QByteArrayList() << QByteArray("x");
    if (local8Holds(QStringLiteral("χρώμα"))) {
        QTest::newRow("Greek in capitals")
            << QByteArray("[\xCF\x87\xCF\x81\xCF\x8E\xCE\xBC\xCE\xB1]=x|$$") << local8("ΧΡΏΜΑ")
            << QByteArrayList() << QByteArray("x");
    }
    // Only where some bytes are no text of the system's encoding (UTF-8; every byte is a
    // character of Windows-1252).
    if (QString::fromLocal8Bit("\xC4rger").toLocal8Bit() != "\xC4rger") {
        QTest::newRow("bytes that are no UTF-8 compare exactly")
            << QByteArray("[\xEF\xBB\xBF\xC3\x84rger]=x|$$") << QByteArray("\xC4rger")
            << QByteArrayList() << QByteArray("\xC4rger");
    }
    QTest::newRow("empty value") << QByteArray("[Exit]=|$$") << QByteArray("Exit")
                                 << QByteArrayList() << QByteArray();
    QTest::newRow("empty key") << QByteArray("[]=E|$$") << QByteArray() << QByteArrayList()
                               << QByteArray("E");
    QTest::newRow("argument in missing key")
        << QByteArray() << QByteArray("Hello <%1%>") << QByteArrayList{"World"}
        << QByteArray("Hello World");
    // Placeholders are one-based: <%1%> takes the first argument and <%2%> the second.
    QTest::newRow("two arguments")
        << QByteArray("[greet]=Hi <%1%>, <%2%>|$$") << QByteArray("Greet")
        << QByteArrayList{"A", "B"} << QByteArray("Hi A, B");
    // Arguments go in order, so the "<%2%>" brought in by the first is then filled by the second;
    // text brought in for <%1%> is not filled again, and <%2%> stays when there is no second
    // argument.
    QTest::newRow("argument brings later placeholder")
        << QByteArray() << QByteArray("<%1%>") << QByteArrayList{"<%2%>!", "x"} << QByteArray("x!");
    QTest::newRow("argument holding own placeholder")
        << QByteArray() << QByteArray("<%1%>") << QByteArrayList{"<%1%>"} << QByteArray("<%1%>");
    QTest::newRow("placeholder without argument")
        << QByteArray() << QByteArray("a<%2%>") << QByteArrayList{"x"} << QByteArray("a<%2%>");
    // With ten arguments "<%10%>" takes the tenth, "T", and is not mistaken for <%1%>, giving
    // "T1".
    QTest::newRow("tenth argument")
        << QByteArray() << QByteArray("<%10%><%1%>")
        << QByteArrayList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "T"} << QByteArray("T1");
}

void TestDictionary::lookup()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, key);
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, expected);
    const auto engine = loadedEngine(file);
    std::vector<std::string> arguments;
    for (const QByteArray &arg : args) {
        arguments.push_back(bytes(arg));
    }
    QCOMPARE(qbytes(translated(*engine, bytes(key), arguments)), expected);
}

void TestDictionary::onTranslate()
{
    const auto engine = loadedEngine("[Exit]=Beenden <%1%>|$$");
    QList<QByteArray> seen;
    // The callback gets the engine, the key as passed (not lowered) and the value after arguments
    // are filled in, and may change that value.
    engine->setOnTranslate([&](TLexaro2000 &self, const std::string &key, std::string &value) {
        QCOMPARE(&self, engine.get());
        seen.append(qbytes(key + "=" + value));
        value += "!";
    });
    QCOMPARE(translated(*engine, "EXIT", {"now"}), std::string("Beenden now!"));
    // A miss does not call the callback, so seen holds one entry and "Missing" returns unchanged.
    QCOMPARE(translated(*engine, "Missing"), std::string("Missing"));
    QCOMPARE(seen, QList<QByteArray>{"EXIT=Beenden now"});
}

void TestDictionary::itlLines()
{
    const auto engine = loadedEngine("[Found]=F|$$");
    // Recorded nowhere because auto-create is still off.
    QCOMPARE(translated(*engine, "Off"), std::string("Off"));
    engine->setAutoCreateItlFile(true);
    const QByteArray angry = local8("Ärger");
    // Only misses are recorded, once per key with case folded, in the spelling of the first miss:
    // "EXIT" adds nothing after "Exit", nor "äRGER" after "Ärger".
    for (const QByteArray &key :
         QByteArrayList{"Exit", "Found", "Exit", "EXIT", "About", angry, local8("äRGER")}) {
        translated(*engine, bytes(key));
    }
    std::string same = "Hi <%1%>";
    // Key and output are the same string; the line keeps the key before arguments are filled in,
    // while the output gets "Hi you".
    engine->Translate(same, {"you"}, same);
    QCOMPARE(same, std::string("Hi you"));
    QCOMPARE(qbytesList(engine->ItlLines()),
             (QByteArrayList{"[Exit]=Exit|$$", "[About]=About|$$",
                             "[" + angry + "]=" + angry + "|$$", "[Hi <%1%>]=Hi <%1%>|$$"}));
    QCOMPARE(qbytesList(engine->Keys()), QByteArrayList{"found"});
}

void TestDictionary::writer_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("misses");
    QTest::addColumn<QByteArray>("expected");

    // The file gets the miss lines first, then every loaded record with its stored key and
    // expanded value, each followed by CR LF; in the second row "exit" is found, so only "Hello"
    // is a miss, and the file is written even with nothing to put in it.
    QTest::newRow("misses only") << QByteArray() << QByteArrayList{"Exit", "About", "EXIT"}
                                 << QByteArray("[Exit]=Exit|$$\r\n[About]=About|$$\r\n");
    QTest::newRow("miss then dictionary")
        << QByteArray("[Exit]=Beenden|$$\r\n[Gray  Scale]=a\\nb<%AppName%>|$$[Exit]=2|$$")
        << QByteArrayList{"Hello", "exit"}
        << QByteArray("[Hello]=Hello|$$\r\n[exit]=Beenden|$$\r\n[gray scale]=a\r\nbMix|$$\r\n"
                      "[exit]=2|$$\r\n");
    QTest::newRow("nothing") << QByteArray() << QByteArrayList() << QByteArray();
}

void TestDictionary::writer()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, misses);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is written in the current directory, so the test moves into a fresh temporary one.
    CurrentDir cwd(dir.path());
    {
        // The scope ends the engine's life, which writes the file, before it is read back.
        auto engine = loadedEngine(file, "Mix");
        engine->setAutoCreateItlFile(true);
        // Any failed write fails the test through QFAIL.
        engine->setOnWriteError([](const QString &message) { QFAIL(qPrintable(message)); });
        for (const QByteArray &key : misses) {
            translated(*engine, bytes(key));
        }
    }
    // The program's name with its extension, if any, changed.
    const QString name =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".itl";
    QCOMPARE(TLexaro2000::ItlFileName(), name);
    QCOMPARE(readFile(dir.filePath(name)), expected);
}

void TestDictionary::writerReplacesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CurrentDir cwd(dir.path());
    const QString path = dir.filePath(TLexaro2000::ItlFileName());
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than the new one\r\n");
    }
    {
        TLexaro2000 quiet{std::string()};
        // Without auto-create the engine must leave the existing file alone.
        translated(quiet, "NotRecorded");
    }
    QCOMPARE(readFile(path), QByteArray("old content that is longer than the new one\r\n"));
    {
        TLexaro2000 engine{std::string()};
        engine.setAutoCreateItlFile(true);
        translated(engine, "New");
    }
    // With auto-create the file is rewritten from scratch: the longer old content is gone, not
    // merely overwritten at its start.
    QCOMPARE(readFile(path), QByteArray("[New]=New|$$\r\n"));
}

void TestDictionary::writerFailureIsReported_data()
{
    QTest::addColumn<bool>("removeDirectory");
    // A directory holding the file's name keeps the file from being written.
    QTest::newRow("name taken by a directory") << false;
    // Windows keeps a process's current directory.
    if (QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows) {
        QTest::newRow("current directory removed") << true;
    }
}

void TestDictionary::writerFailureIsReported()
{
    QFETCH(bool, removeDirectory);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CurrentDir cwd(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(TLexaro2000::ItlFileName()));
    if (removeDirectory) {
        QVERIFY(QDir(dir.path()).removeRecursively());
    }

    QStringList messages;
    bool destroyed = false;
    // A failed write must be reported through the callback and never escape the destructor as an
    // exception.
    try {
        auto engine = std::make_unique<TLexaro2000>(std::string());
        engine->setAutoCreateItlFile(true);
        engine->setOnWriteError([&](const QString &message) { messages.append(message); });
        translated(*engine, "Exit");
        engine.reset();
        destroyed = true;
    } catch (...) {
        QFAIL("the destructor threw");
    }
    QVERIFY(destroyed);
    // Exactly one report, naming the file and starting with the fixed text.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().contains(TLexaro2000::ItlFileName()), qPrintable(messages.front()));
    QVERIFY(messages.front().startsWith("Cannot write the language file"));
    if (!removeDirectory) {
        // The blocking directory is left as it was.
        QVERIFY(QFileInfo(dir.filePath(TLexaro2000::ItlFileName())).isDir());
    }
}

void TestDictionary::writerFailureWithDefaultReporter()
{
    // Without a GUI the default reporter writes to standard error; it must not throw either.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CurrentDir cwd(dir.path());
    // The same blocking directory, this time with no reporter set.
    QVERIFY(QDir(dir.path()).mkdir(TLexaro2000::ItlFileName()));
    {
        TLexaro2000 engine{std::string()};
        engine.setAutoCreateItlFile(true);
        translated(engine, "Exit");
    }
    QVERIFY(QFileInfo(dir.filePath(TLexaro2000::ItlFileName())).isDir());
}

// Runs the tests under QCoreApplication, with no GUI; applicationFilePath, used for the file name
// in writer, comes from it.
QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
