// SPDX-License-Identifier: MIT
// The language files that ship: the English template as the program's own writer leaves it,
// and the German translation of every text in it, read by the program as at start.
#include "app/AboutBox.h"
#include "app/mainfrm.h"
#include "common/ModalWatcher.h"
#include "core/ExePath.h"
#include "core/Local8Bit.h"
#include "numlab/NumLab.h"
#include "translate/LanguageEncoding.h"
#include "translate/Lexaro2000.h"
#include "widgets/Application.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBar.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Checks the shipped language files against the program that reads them. The three paths are fixed
// at build time. contentOf reads a file's raw bytes for checks on record layout and encoding, and
// loaded parses a file into a TLexaro2000 engine so two dictionaries can be compared key by key.
// The last two tests copy a translation beside the executable, with the .itl extension, before the
// main window is created and shown. They then read its captions, its accessible names and the
// About box it brings up. initTestCase sets TORVANE_BUS_DIR to a temporary directory before any
// window is built.
const QString kTemplate = QStringLiteral(TINTARA_LANGUAGE_TEMPLATE);
const QString kGerman = QStringLiteral(TINTARA_GERMAN);
const QString kGreek = QStringLiteral(TINTARA_GREEK);

// A file that can't be opened yields an empty array, so a missing file fails the isEmpty check in
// the caller instead of some later, less clear comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<TLexaro2000> loaded(const QString &path)
{
    // If the file can't be opened, the engine comes back with nothing loaded; for the template
    // that shows up as the Count() > 0 failure in translationCoversTheTemplate.
    auto engine = std::make_unique<TLexaro2000>(std::string());
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        engine->LoadFromStream(file);
    }
    return engine;
}

QString accessibleName(QWidget *widget)
{
    // Reads the name through Qt's accessibility layer, as assistive tools see it, not from a
    // widget property.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_busDir;

private Q_SLOTS:
    void initTestCase()
    {
        platform::installFontSubstitutions();
        QVERIFY(m_busDir.isValid());
        // Set before any TForm1 is built in this process; the directory lives as long as the test
        // object.
        qputenv("TORVANE_BUS_DIR", QFile::encodeName(m_busDir.path()));
    }

    // One record per line as the writer lays them out, every text its own translation, and
    // the texts of both windows, their accessible names and the program's keys all there.
    void templateIsTheWritersOutput()
    {
        const QByteArray content = contentOf(kTemplate);
        QVERIFY2(!content.isEmpty(), qPrintable(kTemplate));
        // The file ends with the record terminator "|$$" followed by CR LF.
        QVERIFY(content.endsWith("|$$\r\n"));
        QCOMPARE(languageencoding::detect(content), languageencoding::Encoding::Utf8);
        // chopped(1) drops the final LF so the split leaves no empty last element; each line keeps
        // its CR, hence the check for "|$$\r" just below.
        const QList<QByteArray> lines = content.chopped(1).split('\n');
        QByteArrayList keys;
        for (const QByteArray &line : lines) {
            QVERIFY2(line.endsWith("|$$\r"), line.constData());
            // Dropping the four terminator bytes turns "[OK]=OK|$$\r" into "[OK]=OK".
            const QByteArray record = line.chopped(4);
            QVERIFY2(record.startsWith('['), line.constData());
            const qsizetype separator = record.indexOf("]=");
            // The key lies between '[' and "]="; for "[OK]=OK" the separator is at 3, so mid(1, 2)
            // gives "OK".
            const QByteArray key = record.mid(1, separator - 1);
            // In the template every value equals its key, so a record whose text was changed by
            // hand shows up here.
            QCOMPARE(record.mid(separator + 2), key);
            keys << key;
        }
        // First the main window as it is loaded, in the order of its controls.
        QCOMPARE(keys.mid(0, 3), (QByteArrayList{"Exit", "About", "Gray Scale"}));
        for (const char *key :
             {"Red", "Green", "Blue", "Red intensity", "Blue intensity", "HTML Color Code",
              "Red channel colour <%1%>", "Green <%1%> %", "Blue hexadecimal <%1%>",
              "Mixed colour <%1%>", "AppIconName", "HomePageURL", "$dlglanguage$", "HomePage", "OK",
              "Copyright \xC2\xA9 2026 The Tintara developers. MIT License."}) {
            QVERIFY2(keys.contains(key), key);
        }
        QCOMPARE(keys.count("About"), 1); // both windows carry it; it is listed once
    }

    // Each row runs translationCoversTheTemplate once, on one translation file.
    void translationCoversTheTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("German") << kGerman;
        QTest::newRow("Greek") << kGreek;
    }

    // Every text has its wording in each shipped language; the few that stay as they are say
    // why below.
    void translationCoversTheTemplate()
    {
        QFETCH(QString, file);
        // The variable named german holds whichever file the current row supplies.
        const auto english = loaded(kTemplate);
        const auto german = loaded(file);
        QVERIFY(english->Dictionary().Count() > 0);
        // No icon file and no home page of the program's own; "OK" is German and Greek too.
        const QByteArrayList unchanged{"appiconname", "homepageurl", "homepage", "ok"};
        for (const std::string &key : english->Keys()) {
            const std::size_t found = german->Dictionary().Find(key);
            // Every template key must exist in the translation.
            QVERIFY2(found != TDictionary::NotFound, key.c_str());
            const std::string_view value = german->Dictionary().Value(found);
            // Both wordings are decoded the same way, so the two are compared as text rather than
            // as raw bytes.
            const QString wording = platform::fromLocal8Bit(value);
            const QString englishWording = platform::fromLocal8Bit(
                english->Dictionary().Value(english->Dictionary().Find(key)));
            if (unchanged.contains(QByteArray::fromStdString(key))) {
                QCOMPARE(wording, englishWording);
            } else {
                // Any other key must read differently, which catches a text left in English.
                QVERIFY2(wording != englishWording, key.c_str());
            }
            // The program fills a value in at <%1%>, for example "Mixed colour <%1%>" becomes
            // "Mischfarbe #808080", so a translation that drops the marker would lose the value.
            if (key.find("<%1%>") != std::string::npos) {
                QVERIFY2(value.find("<%1%>") != std::string_view::npos, key.c_str());
            }
        }
        // With every template key found, equal counts mean the translation has no extra keys.
        QCOMPARE(german->Dictionary().Count(), english->Dictionary().Count());
    }

    // Shipped in the file format's own encoding.
    void germanIsWindows1252()
    {
        const QByteArray content = contentOf(kGerman);
        QCOMPARE(languageencoding::detect(content), languageencoding::Encoding::Windows1252);
        // The German About caption starts with the Windows-1252 byte for Ü; the literal is split
        // so that the hex escape doesn't absorb the hex digits "be" that follow it.
        QVERIFY(content.contains("[About]=\xDC"
                                 "ber Tintara|$$\r\n"));
    }

    // Greek has no Windows-1252 letters: UTF-8, as the system writes it.
    void greekIsUtf8()
    {
        const QByteArray content = contentOf(kGreek);
        QCOMPARE(languageencoding::detect(content), languageencoding::Encoding::Utf8);
        // toUtf8 makes the expected record UTF-8 bytes, matching the file as it is stored.
        QVERIFY(content.contains(QStringLiteral("[Exit]=Έξοδος|$$\r\n").toUtf8()));
    }

    // The program with the German file beside it: captions, accessible names and the About box.
    void programInGerman()
    {
        const QString beside =
            platform::withExtension(platform::executablePath(), QStringLiteral(".itl"));
        // A leftover from an earlier run is removed first, since QFile::copy does not overwrite an
        // existing file.
        QFile::remove(beside);
        QVERIFY(QFile::copy(kGerman, beside));
        QString aboutTitle;
        QString description;
        // Only a TFrmAbout passed to the callback is recorded; any other dialog is ignored.
        ModalWatcher watcher([&](QDialog *dialog) {
            if (auto *about = qobject_cast<TFrmAbout *>(dialog)) {
                aboutTitle = about->windowTitle();
                description = about->LblDescription->text();
            }
        });
        auto form = std::make_unique<TForm1>();
        TFrmAbout about;
        // The form is given this About box, so its captions can still be read after show returns.
        form->FrmAbout = &about;
        form->show();
        // Removed right after show; the checks below pass without the file, which shows the form
        // has already taken its texts from it.
        QFile::remove(beside);
        // Compared without waiting, so the About box must have come up within form->show().
        QCOMPARE(aboutTitle, QStringLiteral("\u00DCber Tintara"));
        QVERIFY(description.startsWith(QStringLiteral("Das Programm")));
        QCOMPARE(about.BButOK->text(), QStringLiteral("OK"));
        QCOMPARE(about.LblCopyright->text(),
                 QStringLiteral("Copyright \u00A9 2026 Die Tintara-Entwickler. MIT-Lizenz."));
        QCOMPARE(form->SBExit->text(), QStringLiteral("Beenden"));
        QCOMPARE(form->SBExit->toolTip(), QStringLiteral("Beenden"));
        QCOMPARE(form->NLabGreen->leftText(), QStringLiteral("Gr\u00FCn"));
        QCOMPARE(form->SBAbout->text(), QStringLiteral("\u00DCber Tintara"));
        QCOMPARE(form->CBoxGray->text(), QStringLiteral("Graustufen"));
        QCOMPARE(form->Label1->text(), QStringLiteral("HTML-Farbcode"));
        QCOMPARE(accessibleName(form->SBarGreen), QStringLiteral("Intensit\u00E4t Gr\u00FCn"));
        QCOMPARE(accessibleName(form->EdHtmlCode), QStringLiteral("HTML-Farbcode"));
        QCOMPARE(accessibleName(form->PnlTintara), QStringLiteral("Mischfarbe #808080"));
        // With red at 255, green at 0 and blue still at 128, the mix is #FF0080, red reads
        // 255/255·100 = 100 % and green's hex label reads 00.
        form->SBarRed->setValue(255);
        form->SBarGreen->setValue(0);
        QCOMPARE(accessibleName(form->PnlRed), QStringLiteral("Farbe des Rotkanals #FF0000"));
        QCOMPARE(accessibleName(form->NLabRed), QStringLiteral("Rot 100 %"));
        QCOMPARE(accessibleName(form->NLabHexG), QStringLiteral("Gr\u00FCn hexadezimal 00"));
        QCOMPARE(accessibleName(form->PnlTintara), QStringLiteral("Mischfarbe #FF0080"));
    }

    // The same with the Greek file: another script, from a UTF-8 file.
    void programInGreek()
    {
        const QString beside =
            platform::withExtension(platform::executablePath(), QStringLiteral(".itl"));
        // Same file name as in the German test; it is removed first so that copying does not fail
        // on a leftover.
        QFile::remove(beside);
        QVERIFY(QFile::copy(kGreek, beside));
        QString aboutTitle;
        ModalWatcher watcher([&](QDialog *dialog) {
            if (auto *about = qobject_cast<TFrmAbout *>(dialog)) {
                aboutTitle = about->windowTitle();
            }
        });
        auto form = std::make_unique<TForm1>();
        TFrmAbout about;
        form->FrmAbout = &about;
        form->show();
        QFile::remove(beside);
        QCOMPARE(aboutTitle, QStringLiteral("Σχετικά"));
        QCOMPARE(about.LblCopyright->text(),
                 QStringLiteral("© 2026 Οι δημιουργοί του Tintara. Άδεια χρήσης MIT."));
        QCOMPARE(form->SBExit->text(), QStringLiteral("Έξοδος"));
        QCOMPARE(form->NLabGreen->leftText(), QStringLiteral("Πράσινο"));
        QCOMPARE(form->CBoxGray->text(), QStringLiteral("Κλίμακα γκρι"));
        QCOMPARE(form->Label1->text(), QStringLiteral("Κωδικός HTML"));
        QCOMPARE(accessibleName(form->SBarGreen), QStringLiteral("Ένταση πράσινου"));
        QCOMPARE(accessibleName(form->EdHtmlCode), QStringLiteral("Κωδικός HTML"));
        // The same positions as in the German test, so the names end in #FF0000, 100 %, 00 and
        // #FF0080.
        form->SBarRed->setValue(255);
        form->SBarGreen->setValue(0);
        QCOMPARE(accessibleName(form->PnlRed), QStringLiteral("Χρώμα καναλιού κόκκινου #FF0000"));
        QCOMPARE(accessibleName(form->NLabRed), QStringLiteral("Κόκκινο 100 %"));
        QCOMPARE(accessibleName(form->NLabHexG), QStringLiteral("Πράσινο δεκαεξαδικό 00"));
        QCOMPARE(accessibleName(form->PnlTintara), QStringLiteral("Χρώμα του μείγματος #FF0080"));
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
