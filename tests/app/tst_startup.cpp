// SPDX-License-Identifier: MIT
// The start-up as the entry runs it: the language file beside the executable, the icon it
// names, the About box shown first and filled in, and its links.
#include "app/AboutBox.h"
#include "app/mainfrm.h"
#include "bus/MessageBus.h"
#include "common/ModalWatcher.h"
#include "common/TestBusDirectory.h"
#include "core/ExePath.h"
#include "hostlink/KdbDemonClient.h"
#include "numlab/NumLab.h"
#include "suite/UrlLab.h"
#include "suite/VantixError.h"
#include "widgets/Application.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBar.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The lead-in shown above the About box's links. Which of these two appears tells whether German
// was picked by the language file's $dlglanguage$ entry.
const QString kEnglishLeadIn =
    QStringLiteral("More information can be found at the following Web sites:");
const QString kGermanLeadIn =
    QStringLiteral("Mehr Informationen finden Sie auf folgenden Webseiten:");

// What the About box showed while it was up.
struct AboutSeen
{
    // The dialog callback in start() copies these while the About box is up. homeUrl is the home
    // link's target, and the other strings are label and button texts.
    QString caption, name, version, leadIn, description, ok, homeUrl;
    bool homeVisible = false;
    // Vertical positions of the three link labels, left at -1 if the box never appeared. Without a
    // home page link the other two sit at 16 and 32. With one, all three move to 8, 24 and 40,
    // still 16 apart.
    int suiteTop = -1, simulationsTop = -1, homeTop = -1;
};

QString languageFilePath()
{
    return platform::withExtension(platform::executablePath(), QStringLiteral(".itl"));
}

QString workArea()
{
    // The executable's directory. Icon files are put here and joined to their names by plain
    // concatenation, while the language file names them without any directory.
    return platform::directoryPart(platform::executablePath());
}

// Truncates the file first, then requires the written count to equal the array's size. A failed
// check returns from this helper only, and the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The program as the entry starts it, with every dialog answered by the watcher.
struct Program
{
    // The watcher is declared first, so it is built before either form and is already catching
    // dialogs when the main form is shown. Both forms are destroyed before it.
    explicit Program(ModalWatcher::Callback onDialog) : watcher(std::move(onDialog))
    {
        form = std::make_unique<TForm1>();
        about = std::make_unique<TFrmAbout>();
        // The main form is handed this About box, so the test reads the same object the program
        // shows.
        form->FrmAbout = about.get();
    }

    ModalWatcher watcher;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TFrmAbout> about;
};

QString accessibleName(QWidget *widget)
{
    // Returns the Name text that assistive tools read for the widget, taken from its accessibility
    // interface.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    TestBusDirectory m_busDir;
    // Texts of the message boxes seen since the last start(). It is cleared there, so each test
    // sees only its own.
    QStringList m_messages;

    // Starts the program with `language` as its language file (none when null) and returns
    // what its About box showed at start.
    AboutSeen start(const QByteArray &language, std::unique_ptr<Program> &program)
    {
        // A file left by an earlier test would otherwise be read, so a null `language` really
        // means no file.
        QFile::remove(languageFilePath());
        // Null and empty differ here: an empty but non-null array writes an empty language file.
        if (!language.isNull()) {
            writeBytes(languageFilePath(), language);
        }
        AboutSeen seen;
        m_messages.clear();
        // The callback runs for each dialog the watcher catches. A message box only leaves its
        // text, the About box is recorded in `seen`, and anything else is ignored. `seen` is
        // filled while show() below is still running, which is why it can be returned right after.
        program = std::make_unique<Program>([&seen, this](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                m_messages << box->text();
                return;
            }
            auto *about = qobject_cast<TFrmAbout *>(dialog);
            if (about == nullptr) {
                return;
            }
            seen = {about->windowTitle(),          about->LblName->text(),
                    about->LblVersion->text(),     about->LblWebSite->text(),
                    about->LblDescription->text(), about->BButOK->text(),
                    about->UrlLabHomepage->url(),  about->UrlLabHomepage->isVisible(),
                    about->UrlLabVantixSuite->y(), about->UrlLabSimulations->y(),
                    about->UrlLabHomepage->y()};
        });
        // Showing the main form runs the start-up: the language file is read and the About box
        // comes up before the main window is visible.
        program->form->show();
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        platform::installFontSubstitutions();
        // m_busDir lives for the whole run, so all test functions share one bus directory.
        QVERIFY(m_busDir.isValid());
    }

    // Runs after each test function, even a failed one, so no language file reaches the next.
    void cleanup() { QFile::remove(languageFilePath()); }

    // With no file, every text falls back to its built-in English, the home page link stays hidden
    // and no message box appears.
    void withoutALanguageFile()
    {
        std::unique_ptr<Program> program;
        const AboutSeen seen = start(QByteArray(), program);
        QCOMPARE(program->watcher.shown(), 1);
        QCOMPARE(seen.caption, QStringLiteral("About"));
        QCOMPARE(seen.name, QStringLiteral("Tintara"));
        QCOMPARE(seen.version, QStringLiteral("Version 1.0"));
        QCOMPARE(seen.leadIn, kEnglishLeadIn);
        // The licence of LICENSE, not a claim of all rights.
        QCOMPARE(program->about->LblCopyright->text(),
                 QStringLiteral("Copyright \u00A9 2026 The Tintara developers. MIT License."));
        QVERIFY(seen.description.startsWith(QStringLiteral("This program lets you mix")));
        QCOMPARE(seen.ok, QStringLiteral("OK"));
        QVERIFY(!seen.homeVisible);
        QCOMPARE(seen.suiteTop, 16);
        QCOMPARE(seen.simulationsTop, 32);
        // With no entry setting it, the link's target is the key's own name.
        QCOMPARE(seen.homeUrl, QStringLiteral("HomePageURL"));
        QVERIFY(m_messages.isEmpty());
        QTRY_VERIFY(program->form->isVisible()); // the main window comes up after the box
        QCOMPARE(program->form->SBExit->text(), QStringLiteral("Exit"));
    }

    // The $dlglanguage$ value picks German when it equals lgGerman ignoring case. Any other value
    // keeps the English lead-in and description.
    void language_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("german");
        QTest::newRow("lgGerman") << QByteArray("lgGerman") << true;
        QTest::newRow("upper case") << QByteArray("LGGERMAN") << true;
        QTest::newRow("lower case") << QByteArray("lggerman") << true;
        QTest::newRow("another language") << QByteArray("lgEnglish") << false;
    }

    void language()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, german);
        std::unique_ptr<Program> program;
        // Written on the classic desktop: Windows-1252 umlauts and CR LF line ends.
        const QByteArray file = "[$dlglanguage$]=" + value +
                                "|$$\r\n[Exit]=Beenden|$$\r\n[About]=\xDC"
                                "ber|$$\r\n[OK]=Gut|$$\r\n";
        // Each entry ends in |$$ followed by CR LF, and the CR LF must not end up in the values,
        // or the exact comparisons below would fail.
        const AboutSeen seen = start(file, program);
        // Only the lead-in and the description follow the language value. The entries checked
        // below come from the file in every row.
        QCOMPARE(seen.leadIn, german ? kGermanLeadIn : kEnglishLeadIn);
        QCOMPARE(seen.description.startsWith(QStringLiteral("Das Programm")), german);
        // The single byte 0xDC in the file has to arrive as this character, so the file is decoded
        // as Windows-1252.
        QCOMPARE(seen.caption, QStringLiteral("\u00DCber"));
        QCOMPARE(seen.ok, QStringLiteral("Gut"));
        QCOMPARE(program->form->SBExit->text(), QStringLiteral("Beenden"));
        QCOMPARE(program->form->SBAbout->text(), QStringLiteral("\u00DCber"));
    }

    // A teacher's file in any of the encodings read: its texts reach both windows.
    void languageFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("about");
        // The key is written ABOUT here and About in the other rows, so key lookup must ignore
        // case for the button text to arrive.
        const QString greek = QStringLiteral("[Exit]=Έξοδος|$$\r\n[ABOUT]=Σχετικά|$$\r\n");
        QByteArray utf16;
        // Builds little-endian UTF-16 by hand, writing the low byte and then the high byte of each
        // code unit. Every character here fits in one unit.
        for (const QChar ch : greek) {
            utf16.append(static_cast<char>(ch.unicode() & 0xFF))
                .append(static_cast<char>(ch.unicode() >> 8));
        }
        QTest::newRow("Greek UTF-8")
            << greek.toUtf8() << QStringLiteral("Έξοδος") << QStringLiteral("Σχετικά");
        // FF FE is the little-endian byte order mark, which tells the reader which encoding
        // follows.
        QTest::newRow("Greek UTF-16")
            << "\xFF\xFE" + utf16 << QStringLiteral("Έξοδος") << QStringLiteral("Σχετικά");
        // The literals are split after each escape because a following e or b is itself a hex
        // digit and would be swallowed into the escape. These single bytes are not valid UTF-8, so
        // this row needs the Windows-1252 reading.
        QTest::newRow("German Windows-1252")
            << QByteArray("[Exit]=Schlie\xDF"
                          "en|$$\r\n[About]=\xDC"
                          "ber|$$\r\n")
            << QStringLiteral("Schließen") << QStringLiteral("Über");
    }

    void languageFileEncodings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, exit);
        QFETCH(QString, about);
        std::unique_ptr<Program> program;
        const AboutSeen seen = start(file, program);
        QCOMPARE(seen.caption, about);
        QCOMPARE(program->form->SBExit->text(), exit);
        QCOMPARE(program->form->SBAbout->text(), about);
        // No encoding may make the program show a message box.
        QVERIFY(m_messages.isEmpty());
    }

    void homePageLink()
    {
        std::unique_ptr<Program> program;
        // Both entries are on one line with no line end between them, so |$$ alone separates
        // entries.
        AboutSeen seen =
            start("[HomePage]=Our book|$$[HomePageURL]=http://book.example/|$$", program);
        // A HomePage entry on its own is enough to make the link visible.
        QVERIFY(seen.homeVisible);
        QCOMPARE(seen.suiteTop, 8);
        QCOMPARE(seen.simulationsTop, 24);
        QCOMPARE(seen.homeTop, 40);
        QCOMPARE(seen.homeUrl, QStringLiteral("http://book.example/"));
    }

    void homePageLinkWithoutItsTarget()
    {
        std::unique_ptr<Program> program;
        const AboutSeen seen = start("[HomePage]=Our book|$$", program);
        QVERIFY(seen.homeVisible);
        // Without a HomePageURL entry, the target stays the key's text, as in
        // withoutALanguageFile.
        QCOMPARE(seen.homeUrl, QStringLiteral("HomePageURL"));
        // The link refuses the key's own text as its target.
        try {
            // Clicking must throw rather than open anything. If it returns, QFAIL ends the test.
            program->about->UrlLabHomepage->Click();
            QFAIL("the invalid target was opened");
        } catch (const EVantixURLLabError &error) {
            QCOMPARE(QString::fromLatin1(error.what()),
                     QStringLiteral("Component \"UrlLabHomepage\": URL of URLLab is invalid"));
        }
    }

    void iconNamedByTheLanguageFile()
    {
        const QString iconName = QStringLiteral("tst_startup_icon.png");
        // A solid colour, so any pixel sampled from the icon must be red.
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Saved beside the executable, where the bare name in the language file has to be found.
        QVERIFY(picture.save(workArea() + iconName));
        std::unique_ptr<Program> program;
        start("[AppIconName]=" + iconName.toLatin1() + "|$$", program);
        // Removed right after start-up. The icon has been loaded by then, and the checks below
        // read it back from the windows.
        QFile::remove(workArea() + iconName);
        QVERIFY(m_messages.isEmpty());
        // The one icon reaches the main window, the About box and the application as a whole.
        const QImage shown = program->form->windowIcon().pixmap(32, 32).toImage();
        QCOMPARE(QColor(shown.pixel(16, 16)), QColor(Qt::red));
        QCOMPARE(QColor(program->about->windowIcon().pixmap(32, 32).toImage().pixel(16, 16)),
                 QColor(Qt::red));
        QCOMPARE(QColor(QApplication::windowIcon().pixmap(32, 32).toImage().pixel(16, 16)),
                 QColor(Qt::red));
    }

    void iconThatIsNotThere()
    {
        std::unique_ptr<Program> program;
        const AboutSeen seen = start("[AppIconName]=no_such_icon.ico|$$", program);
        // A missing icon file is skipped silently, unlike the unreadable one in
        // iconThatIsNoPicture, and the About box still appears once.
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(seen.name, QStringLiteral("Tintara"));
        QCOMPARE(program->watcher.shown(), 1);
        QCOMPARE(QColor(program->form->windowIcon().pixmap(32, 32).toImage().pixel(1, 1)),
                 QColor(0x80, 0x80, 0x80)); // the stored icon stays
    }

    void iconThatIsNoPicture()
    {
        const QString iconName = QStringLiteral("tst_startup_broken.ico");
        // The file exists but holds text, so reading it as a picture fails.
        writeBytes(workArea() + iconName, "this is no icon");
        std::unique_ptr<Program> program;
        start("[AppIconName]=" + iconName.toLatin1() + "|$$", program);
        QFile::remove(workArea() + iconName);
        // The message is shown (from the event loop, once the show event is over), the rest
        // of the show handler does not run, and the main window still comes up.
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(QStringLiteral("holds no readable image")),
                 qPrintable(m_messages.first()));
        QCOMPARE(program->watcher.shown(), 1);
        // The name label still holds its design-time text, since the step that fills it did not
        // run.
        QCOMPARE(program->about->LblName->text(), QStringLiteral("App. name"));
        QTRY_VERIFY(program->form->isVisible());
    }

    // Uses Program directly, without start(), so each appearance of the box is answered by a real
    // click on OK. okClicked counts the clicks after which the box was hidden.
    void okButtonAndAboutButton()
    {
        QFile::remove(languageFilePath());
        int okClicked = 0;
        Program program([&](QDialog *dialog) {
            if (auto *about = qobject_cast<TFrmAbout *>(dialog)) {
                QTest::mouseClick(about->BButOK, Qt::LeftButton);
                okClicked += about->isVisible() ? 0 : 1;
            }
        });
        program.form->show();
        // The box appeared and was closed while show() ran.
        QCOMPARE(okClicked, 1);
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        // The About button shows the same box again, and the callback closes it the same way.
        QTest::mouseClick(program.form->SBAbout, Qt::LeftButton);
        QCOMPARE(okClicked, 2); // shown again, closed again
    }

    void parametersBringTheWindowToTheFront()
    {
        std::unique_ptr<Program> program;
        start(QByteArray(), program);
        TForm1 &form = *program->form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget other;
        other.show();
        other.activateWindow();
        // Another window takes focus first, so the test can see the message bring the form back to
        // the front.
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        // A parameters message through the bus, as a second start sends it.
        const QByteArray block = QByteArray(8, '\0') + "/books/tintara\r\nchapter2\r\n";
        // Sent to the client's own bus window. A result comes back only if the message was
        // delivered and answered, and the parameters are already available when this returns.
        QVERIFY(platform::sendCopyData(form.clidemon->OwnEntity.Handle, 0, 4101, block));
        QCOMPARE(form.clidemon->ParamCount(), 1);
        QCOMPARE(form.clidemon->ParamStr(1), std::string("chapter2"));
        // Raising the window happens later, through the event loop, hence the retrying check.
        QTRY_COMPARE(QApplication::activeWindow(), &form);
    }

    void accessibleNamesFollowTheValues()
    {
        std::unique_ptr<Program> program;
        start(QByteArray(), program);
        TForm1 &form = *program->form;
        QCOMPARE(accessibleName(form.SBarGreen), QStringLiteral("Green intensity"));
        QCOMPARE(accessibleName(form.EdHtmlCode), QStringLiteral("HTML Color Code"));
        QCOMPARE(accessibleName(form.PnlTintara), QStringLiteral("Mixed colour #808080"));
        // The mix starts as #808080. Setting red to 255 and blue to 0 leaves green at 80, giving
        // #FF8000.
        form.SBarRed->setValue(255);
        form.SBarBlue->setValue(0);
        QCOMPARE(accessibleName(form.PnlTintara), QStringLiteral("Mixed colour #FF8000"));
        QCOMPARE(accessibleName(form.PnlRed), QStringLiteral("Red channel colour #FF0000"));
        // A red value of 255 out of 255 reads as 100 %.
        QCOMPARE(accessibleName(form.NLabRed), QStringLiteral("Red 100 %"));
        QCOMPARE(accessibleName(form.NLabHexB), QStringLiteral("Blue hexadecimal 00"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
