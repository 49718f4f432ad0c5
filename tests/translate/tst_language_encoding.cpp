// SPDX-License-Identifier: MIT
// Language files saved as UTF-8 read as the same texts as the Windows-1252 files of the format.
#include "translate/LanguageEncoding.h"
#include "translate/Lexaro2000.h"

#include <QBuffer>
#include <QtTest>

using languageencoding::Encoding;

Q_DECLARE_METATYPE(languageencoding::Encoding)

class TestLanguageEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detection_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("windows1252");

        QTest::newRow("empty") << QByteArray("") << Encoding::Ascii << QByteArray("");
        QTest::newRow("pure ASCII") << QByteArray("[Exit]=Beenden|$$\r\n") << Encoding::Ascii
                                    << QByteArray("[Exit]=Beenden|$$\r\n");
        QTest::newRow("UTF-8 umlaut") << QByteArray("[About]=\xC3\x9C"
                                                    "ber|$$")
                                      << Encoding::Utf8
                                      << QByteArray("[About]=\xDC"
                                                    "ber|$$");
        QTest::newRow("UTF-8 euro sign")
            << QByteArray("5 \xE2\x82\xAC") << Encoding::Utf8 << QByteArray("5 \x80");
        QTest::newRow("UTF-8 outside Windows-1252") << QByteArray("a\xE2\x86\x92"
                                                                  "b \xF0\x9F\x98\x80")
                                                    << Encoding::Utf8 << QByteArray("a?b ?");
        QTest::newRow("byte-order mark, ASCII")
            << QByteArray("\xEF\xBB\xBF[OK]=Gut|$$") << Encoding::Utf8 << QByteArray("[OK]=Gut|$$");
        QTest::newRow("byte-order mark, umlaut")
            << QByteArray("\xEF\xBB\xBF\xC3\xA4") << Encoding::Utf8 << QByteArray("\xE4");
        QTest::newRow("byte-order mark alone")
            << QByteArray("\xEF\xBB\xBF") << Encoding::Utf8 << QByteArray("");
        QTest::newRow("Windows-1252 umlaut") << QByteArray("[About]=\xDC"
                                                           "ber|$$")
                                             << Encoding::Windows1252
                                             << QByteArray("[About]=\xDC"
                                                           "ber|$$");
        QTest::newRow("Windows-1252 sharp s at the end")
            << QByteArray("Schlie\xDF") << Encoding::Windows1252 << QByteArray("Schlie\xDF");
        QTest::newRow("UTF-8 and one Windows-1252 byte")
            << QByteArray("\xC3\xBC and \xFC") << Encoding::Windows1252
            << QByteArray("\xC3\xBC and \xFC");
        QTest::newRow("sequence cut at the end")
            << QByteArray("ab\xE2\x82") << Encoding::Windows1252 << QByteArray("ab\xE2\x82");
        QTest::newRow("overlong slash")
            << QByteArray("\xC0\xAF") << Encoding::Windows1252 << QByteArray("\xC0\xAF");
        QTest::newRow("overlong three bytes")
            << QByteArray("\xE0\x80\xAF") << Encoding::Windows1252 << QByteArray("\xE0\x80\xAF");
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << Encoding::Windows1252 << QByteArray("\xED\xA0\x80");
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << Encoding::Windows1252
                                        << QByteArray("\xF4\x90\x80\x80");
        // Past the eight-byte steps over ASCII, and across their boundary.
        QTest::newRow("Windows-1252 after a long ASCII run") << QByteArray("[Exit]=Schlie\xDF"
                                                                           "en|$$")
                                                             << Encoding::Windows1252
                                                             << QByteArray("[Exit]=Schlie\xDF"
                                                                           "en|$$");
        QTest::newRow("UTF-8 across an eight-byte boundary") << QByteArray("1234567\xC3\xBC"
                                                                           "abcdefgh")
                                                             << Encoding::Utf8
                                                             << QByteArray("1234567\xFC"
                                                                           "abcdefgh");
        QTest::newRow("lone continuation byte")
            << QByteArray("\x80") << Encoding::Windows1252 << QByteArray("\x80");
    }

    void detection()
    {
        QFETCH(QByteArray, content);
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, windows1252);
        QCOMPARE(languageencoding::detect(content), encoding);
        QCOMPARE(languageencoding::toWindows1252(content), windows1252);
    }

    // Keys and values of a UTF-8 file meet the program's Windows-1252 texts.
    void loadedThroughTheEngine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("Windows-1252") << QByteArray("[Gr\xF6\xDF"
                                                    "e]=\xDC"
                                                    "ber|$$\r\n");
        QTest::newRow("UTF-8") << QByteArray("[Gr\xC3\xB6\xC3\x9F"
                                             "e]=\xC3\x9C"
                                             "ber|$$\r\n");
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF[Gr\xC3\xB6\xC3\x9F"
                                                                  "e]=\xC3\x9C"
                                                                  "ber|$$\r\n");
    }

    void loadedThroughTheEngine()
    {
        QFETCH(QByteArray, file);
        QBuffer stream(&file);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TLexaro2000 engine{std::string()};
        engine.LoadFromStream(stream);
        std::string value;
        engine.Translate("Gr\xF6\xDF"
                         "e",
                         {}, value);
        QCOMPARE(QByteArray::fromStdString(value), QByteArray("\xDC"
                                                              "ber"));
        QCOMPARE(engine.Keys().size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestLanguageEncoding)
#include "tst_language_encoding.moc"
