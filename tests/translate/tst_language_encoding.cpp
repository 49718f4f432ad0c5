// SPDX-License-Identifier: MIT
// Language files in UTF-8, UTF-16 and the Windows-1252 of the classic desktop read as the same
// texts, and keys meet without letter case in every script.
#include "common/Local8BitBytes.h"
#include "core/Exception.h"
#include "translate/LanguageEncoding.h"
#include "translate/Lexaro2000.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using languageencoding::Encoding;

// Registers Encoding with Qt's meta-type system so that QTest::addColumn<Encoding> and QFETCH can
// store and read it in data rows.
Q_DECLARE_METATYPE(languageencoding::Encoding)

namespace {

// Builds UTF-16 bytes behind a byte-order mark, one 16-bit code unit per QChar; a character
// outside the basic plane is already two QChars (a surrogate pair), so it comes out as two units.
// Example: "A" (0x0041) gives FF FE 41 00 little-endian and FE FF 00 41 big-endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar ch : text) {
        // Splits each code unit into its high and low byte; the order in which they are appended
        // below is what makes the result little- or big-endian.
        const char high = static_cast<char>(ch.unicode() >> 8);
        const char low = static_cast<char>(ch.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    // The mark goes in front of the data, so detection sees it as the first two bytes.
    return (bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE")) + bytes;
}

// Asks for one key with no arguments and returns whatever Translate wrote into found, which starts
// empty; the return value of Translate is not looked at.
std::string value(TLexaro2000 &engine, const std::string &key)
{
    std::string found;
    engine.Translate(key, {}, found);
    return found;
}

// Loads an in-memory language file through a QBuffer, the same stream path a file on disk takes.
// The bytes are taken by value because QBuffer needs a mutable array that outlives the stream;
// null is returned only when the buffer cannot be opened, which the callers' QVERIFY(engine)
// catches.
std::unique_ptr<TLexaro2000> loaded(QByteArray file)
{
    QBuffer stream(&file);
    if (!stream.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    auto engine = std::make_unique<TLexaro2000>(std::string());
    engine->LoadFromStream(stream);
    return engine;
}

} // namespace

class TestLanguageEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs raw bytes with the encoding detect must report and the text decode must give.
    // A byte-order mark decides by itself; without one the rows expect UTF-8 when all bytes form
    // valid UTF-8 (pure ASCII and empty input included), and otherwise every byte read as
    // Windows-1252.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("text");

        // Empty input counts as UTF-8 and decodes to an empty string.
        QTest::newRow("empty") << QByteArray("") << Encoding::Utf8 << QString();
        QTest::newRow("pure ASCII") << QByteArray("[Exit]=Beenden|$$\r\n") << Encoding::Utf8
                                    << QStringLiteral("[Exit]=Beenden|$$\r\n");
        // The literal is split so the hex escape ends before "ber"; written together, \x9Cb would
        // be read as one longer escape.
        QTest::newRow("UTF-8 umlaut") << QByteArray("[About]=\xC3\x9C"
                                                    "ber|$$")
                                      << Encoding::Utf8 << QStringLiteral("[About]=Über|$$");
        QTest::newRow("UTF-8 euro sign")
            << QByteArray("5 \xE2\x82\xAC") << Encoding::Utf8 << QStringLiteral("5 €");
        QTest::newRow("UTF-8 outside Windows-1252") << QByteArray("a\xE2\x86\x92"
                                                                  "b \xF0\x9F\x98\x80")
                                                    << Encoding::Utf8 << QStringLiteral("a→b 😀");
        QTest::newRow("UTF-8 Greek") << QByteArray("[Exit]=\xCE\x88\xCE\xBE\xCE\xBF\xCE\xB4\xCE"
                                                   "\xBF\xCF\x82|$$")
                                     << Encoding::Utf8 << QStringLiteral("[Exit]=Έξοδος|$$");
        // The three-byte UTF-8 mark is dropped, not decoded into a character.
        QTest::newRow("byte-order mark, ASCII") << QByteArray("\xEF\xBB\xBF[OK]=Gut|$$")
                                                << Encoding::Utf8 << QStringLiteral("[OK]=Gut|$$");
        QTest::newRow("byte-order mark, umlaut")
            << QByteArray("\xEF\xBB\xBF\xC3\xA4") << Encoding::Utf8 << QStringLiteral("ä");
        // A mark with nothing after it still fixes the encoding and leaves an empty text.
        QTest::newRow("byte-order mark alone")
            << QByteArray("\xEF\xBB\xBF") << Encoding::Utf8 << QString();
        // The text holds a character outside the basic plane, so the surrogate pair written by
        // utf16 must be joined back into one character.
        QTest::newRow("UTF-16 little-endian")
            << utf16(QStringLiteral("[Exit]=Έξοδος 😀|$$"), false) << Encoding::Utf16
            << QStringLiteral("[Exit]=Έξοδος 😀|$$");
        QTest::newRow("UTF-16 big-endian") << utf16(QStringLiteral("[Exit]=Выход|$$"), true)
                                           << Encoding::Utf16 << QStringLiteral("[Exit]=Выход|$$");
        QTest::newRow("UTF-16 mark alone")
            << QByteArray("\xFF\xFE") << Encoding::Utf16 << QString();
        QTest::newRow("Windows-1252 umlaut")
            << QByteArray("[About]=\xDC"
                          "ber|$$")
            << Encoding::Windows1252 << QStringLiteral("[About]=Über|$$");
        QTest::newRow("Windows-1252 sharp s at the end")
            << QByteArray("Schlie\xDF") << Encoding::Windows1252 << QStringLiteral("Schließ");
        QTest::newRow("Windows-1252 euro and quotes")
            << QByteArray("\x80 \x84x\x93") << Encoding::Windows1252 << QStringLiteral("€ „x“");
        // A byte that Windows-1252 leaves undefined maps to the code point with the same number
        // instead of failing or being dropped.
        QTest::newRow("Windows-1252 undefined byte")
            << QByteArray("a\x81") << Encoding::Windows1252 << QStringLiteral("a\u0081");
        // One byte that is not valid UTF-8 makes the whole input Windows-1252, so the valid UTF-8
        // pair before it is read as two Windows-1252 characters as well: a file is never decoded
        // half one way and half the other.
        QTest::newRow("UTF-8 and one Windows-1252 byte")
            << QByteArray("\xC3\xBC and \xFC") << Encoding::Windows1252
            << QStringLiteral("Ã¼ and ü");
        // This row and the next four are shaped like UTF-8 but are cut short, overlong, a
        // surrogate or beyond U+10FFFF; each is rejected as UTF-8 and falls back to Windows-1252
        // byte by byte.
        QTest::newRow("sequence cut at the end")
            << QByteArray("ab\xE2\x82") << Encoding::Windows1252 << QStringLiteral("abâ‚");
        QTest::newRow("overlong slash")
            << QByteArray("\xC0\xAF") << Encoding::Windows1252 << QStringLiteral("À¯");
        QTest::newRow("overlong three bytes")
            << QByteArray("\xE0\x80\xAF") << Encoding::Windows1252 << QStringLiteral("à€¯");
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << Encoding::Windows1252 << QStringLiteral("í\u00A0€");
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << Encoding::Windows1252
                                        << QStringLiteral("ô\u0090€€");
        // The only non-ASCII byte comes after a long ASCII run, so detection must look past the
        // start of the input.
        QTest::newRow("Windows-1252 after a long ASCII run")
            << QByteArray("[Exit]=Schlie\xDF"
                          "en|$$")
            << Encoding::Windows1252 << QStringLiteral("[Exit]=Schließen|$$");
        // A continuation byte with no lead byte is invalid UTF-8; read as Windows-1252 it is the
        // euro sign.
        QTest::newRow("lone continuation byte")
            << QByteArray("\x80") << Encoding::Windows1252 << QStringLiteral("€");
    }

    // detect and decode are checked on the same bytes, so both must follow the rule of the rows
    // above.
    void decoding()
    {
        QFETCH(QByteArray, content);
        QFETCH(Encoding, encoding);
        QFETCH(QString, text);
        QCOMPARE(languageencoding::detect(content), encoding);
        QCOMPARE(languageencoding::decode(content), text);
    }

    // A byte-order mark that the rest of the file belies: no guess, but a message.
    void undecodable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The mark says UTF-8 but a Windows-1252 sharp s follows; with a mark, decode must throw
        // instead of falling back as it does without one.
        QTest::newRow("UTF-8 mark, Windows-1252 umlaut")
            << QByteArray("\xEF\xBB\xBF[Exit]=Schlie\xDF"
                          "en|$$")
            << QStringLiteral("UTF-8 byte-order mark, but what follows is no valid UTF-8");
        // Two mark bytes plus five data bytes: an odd count that cannot split into 16-bit units.
        // The explicit length keeps the embedded zero bytes, at which the char* constructor would
        // stop.
        QTest::newRow("UTF-16, odd length")
            << QByteArray("\xFF\xFE[\0E\0x", 7)
            << QStringLiteral("UTF-16 byte-order mark, but what follows is no valid UTF-16");
        // Read little-endian, the units are '[', 0xD800 and ']': a high surrogate not followed by
        // a low one.
        QTest::newRow("UTF-16, lone surrogate")
            << QByteArray("\xFF\xFE[\0\x00\xD8]\0", 8)
            << QStringLiteral("UTF-16 byte-order mark, but what follows is no valid UTF-16");
    }

    // The failure is checked twice: decode on its own throws, and loading the same bytes from a
    // file on disk throws a message that names the file and the reason.
    void undecodable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QVERIFY_THROWS_EXCEPTION(platform::Exception, languageencoding::decode(content));

        // The file is written to a real path so that the message can name it; dir removes it when
        // it goes out of scope.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("broken.itl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed and reopened read-only so that the engine reads from the start of what was
        // written.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        TLexaro2000 engine{std::string()};
        try {
            engine.LoadFromStream(file);
            // Reached only if LoadFromStream returned normally.
            QFAIL("an undecodable file loaded");
        } catch (const platform::Exception &error) {
            // what() is taken as local 8-bit text; the expected message joins the file's name and
            // the row's reason.
            QCOMPARE(QString::fromLocal8Bit(error.what()),
                     QStringLiteral("Cannot read the language file \"%1\": it starts with the %2")
                         .arg(file.fileName(), reason));
        }
        // A failed load must leave the dictionary empty.
        QCOMPARE(engine.Dictionary().Count(), std::size_t(0));
    }

    // Keys and values of every file meet the program's texts in the system's 8-bit encoding.
    void loadedThroughTheEngine_data()
    {
        // Each row holds the same record in a different encoding; the Windows-1252 row has no mark
        // and rests on detection.
        QTest::addColumn<QByteArray>("file");
        const QString record = QStringLiteral("[Größe]=Über|$$\r\n");
        QTest::newRow("Windows-1252") << QByteArray("[Gr\xF6\xDF"
                                                    "e]=\xDC"
                                                    "ber|$$\r\n");
        // toUtf8 adds no mark; the next row prepends one by hand.
        QTest::newRow("UTF-8") << record.toUtf8();
        QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + record.toUtf8();
        QTest::newRow("UTF-16 little-endian") << utf16(record, false);
        QTest::newRow("UTF-16 big-endian") << utf16(record, true);
    }

    // The key is passed as local 8-bit bytes and the answer is converted back the same way, so the
    // engine must turn the decoded file text into that encoding when it loads.
    void loadedThroughTheEngine()
    {
        QFETCH(QByteArray, file);
        const std::unique_ptr<TLexaro2000> engine = loaded(file);
        QVERIFY(engine);
        QCOMPARE(QString::fromLocal8Bit(
                     value(*engine, QStringLiteral("Größe").toLocal8Bit().toStdString())),
                 QStringLiteral("Über"));
        // Exactly one key: neither the mark nor the CR LF ending may create a second entry.
        QCOMPARE(engine->Keys().size(), std::size_t(1));
    }

    // Letter case is folded for every letter, not only A to Z.
    void keysCompareWithoutLetterCase_data()
    {
        // fileKey is written into the file and askedKey is looked up; the pairs differ in letter
        // case and, in the last row, in the blanks too.
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QString>("askedKey");
        QTest::newRow("German") << QStringLiteral("Größe") << QStringLiteral("GRÖßE");
        QTest::newRow("Greek") << QStringLiteral("Χρώμα") << QStringLiteral("ΧΡΏΜΑ");
        // The final sigma and capital sigma must fold to the same key; lower-casing the capital
        // gives the medial form, so plain lower-casing would not match.
        QTest::newRow("Greek final sigma") << QStringLiteral("Ώρας") << QStringLiteral("ΏΡΑΣ");
        QTest::newRow("Russian") << QStringLiteral("Цвет") << QStringLiteral("цвЕТ");
        QTest::newRow("Polish") << QStringLiteral("Źródło") << QStringLiteral("źRÓDŁO");
        // The file key has two spaces and a tab where the asked key has single spaces, so the row
        // expects runs of blanks to compare equal as well.
        QTest::newRow("with blanks")
            << QStringLiteral("Έξοδος  από\tεδώ") << QStringLiteral("ΈΞΟΔΟΣ ΑΠΌ ΕΔΏ");
    }

    void keysCompareWithoutLetterCase()
    {
        QFETCH(QString, fileKey);
        QFETCH(QString, askedKey);
        // Keys reach the engine as local 8-bit bytes, so the row is skipped where that encoding
        // cannot hold its letters.
        if (!local8Holds(fileKey + askedKey)) {
            QSKIP("the system's 8-bit encoding does not hold these letters");
        }
        const std::unique_ptr<TLexaro2000> engine =
            loaded(("[" + fileKey + "]=found|$$\r\n").toUtf8());
        QVERIFY(engine);
        QCOMPARE(value(*engine, askedKey.toLocal8Bit().toStdString()), std::string("found"));
    }

    // A missing key asked in two letter cases is written once.
    void missesFoldEveryLetter()
    {
        if (!local8Holds(QStringLiteral("Χρώμα"))) {
            QSKIP("the system's 8-bit encoding does not hold Greek");
        }
        // With auto-create on, each missed key adds a line to ItlLines; the two spellings differ
        // only in case and must give one line. The empty handler ignores failures to write the
        // file, so only the collected lines are checked.
        TLexaro2000 engine{std::string()};
        engine.setAutoCreateItlFile(true);
        engine.setOnWriteError([](const QString &) {});
        std::string found;
        engine.Translate(QStringLiteral("Χρώμα").toLocal8Bit().toStdString(), {}, found);
        engine.Translate(QStringLiteral("ΧΡΏΜΑ").toLocal8Bit().toStdString(), {}, found);
        QCOMPARE(engine.ItlLines().size(), std::size_t(1));
        engine.setAutoCreateItlFile(false);
    }
};

// Runs the tests with a core application only, with no widgets.
QTEST_GUILESS_MAIN(TestLanguageEncoding)
#include "tst_language_encoding.moc"
