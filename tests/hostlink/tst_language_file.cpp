// SPDX-License-Identifier: MIT
// Which language file the program reads without the host server: the one beside the
// executable, else the installed one of the user's language.
#include "hostlink/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates an empty file at path, with any missing parent directories, and returns false when it
// cannot be opened for writing. An existing file is truncated rather than treated as an error.
bool touch(const QString &path)
{
    // The installed language files sit in subdirectories of the temporary prefix that do not exist
    // yet. The result is ignored because a failure shows up as the open below failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// Every path lives under one temporary directory that is kept for the whole run. The executable
// and the German installed file are made once in initTestCase. The file beside the executable is
// made for each row that asks for it and removed after that row.
class TestLanguageFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString executable() const { return m_prefix.filePath(QStringLiteral("lib/tintara/tintara")); }
    // Same directory and base name as the executable, with the .itl suffix.
    QString beside() const { return m_prefix.filePath(QStringLiteral("lib/tintara/tintara.itl")); }
    // Taking the expected path from the unit under test means fileChosen checks only which file is
    // picked. installedRelativeToTheExecutable checks the layout itself against fixed paths.
    QString installed(const char *language) const
    {
        // Where the platform keeps them: its layout is the unit under test below.
        return languagefile::installedLanguageFile(executable(), QLatin1String(language));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first because every other path is built inside this directory.
        QVERIFY(m_prefix.isValid());
        QVERIFY(touch(executable()));
        // Only German gets an installed file, so French and English rows find nothing installed.
        QVERIFY(touch(installed("de")));
    }

    // Runs after every data row, so a beside file made for one row cannot leak into the next.
    // Removing an absent file just returns false.
    void cleanup() { QFile::remove(beside()); }

    // In these rows a language is two or three lowercase letters at the start, followed by nothing
    // or by _, . or @. Every other shape, C and POSIX included, yields an empty string. For
    // example, de_DE.UTF-8 stops at the underscore and gives de.
    void languageOfALocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("territory and code set") << "de_DE.UTF-8"
                                                << "de";
        QTest::newRow("language alone") << "de"
                                        << "de";
        QTest::newRow("modifier") << "de@euro"
                                  << "de";
        QTest::newRow("code set") << "de.ISO-8859-1"
                                  << "de";
        QTest::newRow("three letters") << "nds_DE"
                                       << "nds";
        QTest::newRow("C") << "C"
                           << "";
        QTest::newRow("C.UTF-8") << "C.UTF-8"
                                 << "";
        QTest::newRow("POSIX") << "POSIX"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one letter") << "d_DE"
                                    << "";
        QTest::newRow("capitals") << "DE_de"
                                  << "";
        // The language ends up as part of a file path, so text that could climb directories must
        // yield nothing.
        QTest::newRow("path") << "../../../etc/passwd"
                              << "";
        QTest::newRow("slash after the language") << "de/../../x"
                                                  << "";
    }

    void languageOfALocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(languagefile::languageOf(locale), language);
    }

    // The desktop's list in its order, each entry cut to its language, nothing twice.
    void languagesInOrder_data()
    {
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QStringList>("languages");
        // en-US is cut at the hyphen to en, which is already present, so it is dropped; the first
        // occurrence keeps its place.
        QTest::newRow("LANGUAGE=de:en")
            << QStringList{"de", "en", "en-US"} << QStringList{"de", "en"};
        QTest::newRow("territories")
            << QStringList{"el-GR", "de_DE.UTF-8", "de-AT"} << QStringList{"el", "de"};
        // Entries that give an empty language are left out rather than kept as empty strings.
        QTest::newRow("C and paths left out")
            << QStringList{"C", "POSIX", "../x", "de/../../etc", "fr"} << QStringList{"fr"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void languagesInOrder()
    {
        QFETCH(QStringList, locales);
        QFETCH(QStringList, languages);
        QCOMPARE(languagefile::languagesOf(locales), languages);
    }

    void installedRelativeToTheExecutable()
    {
        // Only one layout is checked per run: on Windows the languages directory sits beside the
        // executable.
        if (QSysInfo::kernelType() == QLatin1String("winnt")) {
            QCOMPARE(languagefile::installedLanguageFile(QStringLiteral("C:/Tintara/tintara.exe"),
                                                         QStringLiteral("de")),
                     QStringLiteral("C:/Tintara/languages/de.itl"));
            return;
        }
        // Elsewhere the prefix is the directory two levels above the executable, and the file goes
        // under it to share/tintara/languages or share/demo/languages.
        QCOMPARE(languagefile::installedLanguageFile(QStringLiteral("/usr/lib/tintara/tintara"),
                                                     QStringLiteral("de")),
                 QStringLiteral("/usr/share/tintara/languages/de.itl"));
        QCOMPARE(languagefile::installedLanguageFile(QStringLiteral("/opt/x/lib/demo/demo.exe"),
                                                     QStringLiteral("fr")),
                 QStringLiteral("/opt/x/share/demo/languages/fr.itl"));
    }

    // These rows fix the order of choice. An existing beside file wins; otherwise the first listed
    // language with an installed file is used. If neither applies, the beside path is returned
    // even when no file is there, as the French row shows.
    void fileChosen_data()
    {
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("chosen"); // "beside" or the installed language
        QTest::newRow("installed German") << false << QStringList{"de"} << "de";
        QTest::newRow("beside wins over German") << true << QStringList{"de"} << "beside";
        QTest::newRow("no file for French") << false << QStringList{"fr"} << "beside";
        QTest::newRow("French, then German") << false << QStringList{"fr", "de"} << "de";
        QTest::newRow("German before English") << false << QStringList{"de", "en"} << "de";
        QTest::newRow("no language") << false << QStringList{} << "beside";
        QTest::newRow("beside, no language") << true << QStringList{} << "beside";
    }

    void fileChosen()
    {
        QFETCH(bool, besideExists);
        QFETCH(QStringList, languages);
        QFETCH(QString, chosen);
        // Made only when the row asks for it; cleanup removes it again.
        if (besideExists) {
            QVERIFY(touch(beside()));
        }
        // qPrintable's buffer lives only until the end of this statement, which is enough because
        // installed uses it at once.
        const QString expected =
            chosen == QLatin1String("beside") ? beside() : installed(qPrintable(chosen));
        QCOMPARE(languagefile::languageFileFor(executable(), languages), expected);
    }
};

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_language_file.moc"
