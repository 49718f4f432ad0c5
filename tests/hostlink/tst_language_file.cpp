// SPDX-License-Identifier: MIT
// Which language file the program reads without the host server: the one beside the
// executable, else the installed one of the user's language.
#include "hostlink/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestLanguageFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString executable() const { return m_prefix.filePath(QStringLiteral("lib/tintara/tintara")); }
    QString beside() const { return m_prefix.filePath(QStringLiteral("lib/tintara/tintara.itl")); }
    QString installed(const char *language) const
    {
        return m_prefix.filePath(
            QStringLiteral("share/tintara/languages/%1.itl").arg(QLatin1String(language)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QVERIFY(touch(executable()));
        QVERIFY(touch(installed("de")));
    }

    void cleanup() { QFile::remove(beside()); }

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

    // As POSIX orders them: the first variable that is set and not empty decides.
    void messagesLanguagePrecedence_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("language");
        QTest::newRow("LANG alone")
            << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << "de";
        QTest::newRow("LC_MESSAGES over LANG")
            << QByteArray() << QByteArray("fr_FR") << QByteArray("de_DE") << "fr";
        QTest::newRow("LC_ALL over both")
            << QByteArray("it_IT") << QByteArray("fr_FR") << QByteArray("de_DE") << "it";
        QTest::newRow("empty LC_ALL is not set")
            << QByteArray("") << QByteArray() << QByteArray("de_DE") << "de";
        QTest::newRow("C in LC_ALL wins")
            << QByteArray("C") << QByteArray() << QByteArray("de_DE") << "";
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << "";
    }

    void messagesLanguagePrecedence()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, messages);
        QFETCH(QByteArray, lang);
        QFETCH(QString, language);
        const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        const QByteArray values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i].isNull()) {
                qunsetenv(names[i]);
            } else {
                qputenv(names[i], values[i]);
            }
        }
        QCOMPARE(languagefile::messagesLanguage(), language);
    }

    void installedRelativeToTheExecutable()
    {
        QCOMPARE(languagefile::installedLanguageFile(QStringLiteral("/usr/lib/tintara/tintara"),
                                                     QStringLiteral("de")),
                 QStringLiteral("/usr/share/tintara/languages/de.itl"));
        QCOMPARE(languagefile::installedLanguageFile(QStringLiteral("/opt/x/lib/demo/demo.exe"),
                                                     QStringLiteral("fr")),
                 QStringLiteral("/opt/x/share/demo/languages/fr.itl"));
    }

    void fileChosen_data()
    {
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("chosen"); // "beside" or the installed language
        QTest::newRow("installed German") << false << "de"
                                          << "de";
        QTest::newRow("beside wins over German") << true << "de"
                                                 << "beside";
        QTest::newRow("no file for French") << false << "fr"
                                            << "beside";
        QTest::newRow("no language") << false << ""
                                     << "beside";
        QTest::newRow("beside, no language") << true << ""
                                             << "beside";
    }

    void fileChosen()
    {
        QFETCH(bool, besideExists);
        QFETCH(QString, language);
        QFETCH(QString, chosen);
        if (besideExists) {
            QVERIFY(touch(beside()));
        }
        const QString expected =
            chosen == QLatin1String("beside") ? beside() : installed(qPrintable(chosen));
        QCOMPARE(languagefile::languageFileFor(executable(), language), expected);
    }
};

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_language_file.moc"
