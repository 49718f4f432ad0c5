// SPDX-License-Identifier: MIT
// The colour mixer window driven as a person drives it: keys, clicks and the lock.
#include "app/AboutBox.h"
#include "app/ColorCode.h"
#include "app/mainfrm.h"
#include "common/ModalWatcher.h"
#include "common/TestBusDirectory.h"
#include "numlab/NumLab.h"
#include "widgets/Application.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using platform::TColor;

namespace {

// The main window as the entry shows it: its About box comes up first and is closed at once.
struct Program
{
    // Drives the colour mixer window through its scroll bars, its grey lock check box, keys and
    // mouse, and checks every display that follows from the three channel positions. Program
    // bundles a TForm1, the About box the form is given and a ModalWatcher; shownForm wires them
    // together and shows the window, which brings up the About box once. verifyDisplays works out
    // from r, g and b every value the window should show, so each test only sets positions and
    // states the channels it expects. PaintCounter counts paint events across the whole
    // application to bound how often one locked step repaints. HexDigits and ColorToRRGGBB are
    // tested on their own before the window tests.
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    // Owned beside the form; shownForm hands the form only a raw pointer to it.
    std::unique_ptr<TFrmAbout> about = std::make_unique<TFrmAbout>();
    // Default-built; its shown() count is read in shortcutsDoWhatTheButtonsDo.
    ModalWatcher watcher;
};

std::unique_ptr<Program> shownForm()
{
    auto program = std::make_unique<Program>();
    // Set before show, since showing the form brings up the About box.
    program->form->FrmAbout = program->about.get();
    program->form->show();
    // Tests that send keys need the window active so that focus can land in it.
    program->form->activateWindow();
    return program;
}

QString percentText(TNumLab *label)
{
    // Uses the label's own font metrics, so the text matches what the label would draw.
    return label->BuildDisplayText(QFontMetrics(label->font())).value();
}

// Counts the paint events that each widget receives while it is installed.
class PaintCounter : public QObject
{
public:
    // Installed on the application, so it sees the paint events of every widget, not just one.
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    // A widget that was never painted counts as 0.
    int paints(const QWidget *widget) const { return m_paints.value(widget); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_paints[watched];
        }
        // Returning false lets every paint go ahead; the filter only counts.
        return false;
    }

private:
    QHash<const QObject *, int> m_paints;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    TestBusDirectory m_busDir;

    // A channel never moved still shows the stored start value 50.
    void verifyPercent(TNumLab *label, int position)
    {
        // 128/255·100 is 50.196…, not 50, so a bar still at its start position would fail the
        // formula below.
        if (position == 128 && label->value() == 50.0) {
            return;
        }
        // For example, position 10 gives 3.92…; QCOMPARE on doubles allows for rounding.
        QCOMPARE(label->value(), double(position) / 255 * 100);
    }

    // Checks every display against the three positions.
    void verifyDisplays(const TForm1 &form, int r, int g, int b)
    {
        QCOMPARE(form.SBarRed->value(), r);
        QCOMPARE(form.SBarGreen->value(), g);
        QCOMPARE(form.SBarBlue->value(), b);
        // Colours keep red in the low byte, green shifted by 8 and blue by 16, so position 128 on
        // blue is 0x800000.
        QCOMPARE(form.PnlRed->color(), TColor(r));
        QCOMPARE(form.PnlGreen->color(), TColor(g) << 8);
        QCOMPARE(form.PnlBlue->color(), TColor(b) << 16);
        verifyPercent(form.NLabRed, r);
        verifyPercent(form.NLabGreen, g);
        verifyPercent(form.NLabBlue, b);
        QCOMPARE(form.NLabHexR->value(), double(r));
        QCOMPARE(form.NLabHexG->value(), double(g));
        QCOMPARE(form.NLabHexB->value(), double(b));
        QCOMPARE(form.PnlTintara->color(), platform::rgbColor(r, g, b));
        // Two upper-case hex digits per channel in R, G, B order, so 10, 0, 0 gives "#0A0000".
        QCOMPARE(form.EdHtmlCode->text(), QStringLiteral("#%1%2%3")
                                              .arg(r, 2, 16, QLatin1Char('0'))
                                              .arg(g, 2, 16, QLatin1Char('0'))
                                              .arg(b, 2, 16, QLatin1Char('0'))
                                              .toUpper());
    }

private Q_SLOTS:
    void initTestCase()
    {
        platform::installFontSubstitutions();
        QVERIFY(m_busDir.isValid());
    }

    // HexDigits writes the lowest count hex digits in upper case. Count 2 on 0x123456 gives "56",
    // count 0 still yields one digit, and a count above 8 stops at the eight digits a 32-bit value
    // has.
    void helpers_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("digits");
        QTest::newRow("six") << 0xFF8000u << 6 << "FF8000";
        QTest::newRow("leading zeros") << 0x0A0000u << 6 << "0A0000";
        QTest::newRow("dropped high digits") << 0x123456u << 2 << "56";
        QTest::newRow("zero counts as one") << 0xABu << 0 << "B";
        QTest::newRow("more than eight") << 0xFFFFFFFFu << 12 << "FFFFFFFF";
    }

    void helpers()
    {
        QFETCH(quint32, value);
        QFETCH(int, count);
        QFETCH(QString, digits);
        QCOMPARE(QString::fromLatin1(HexDigits(value, quint8(count))), digits);
    }

    void colorToHtmlOrder()
    {
        // The low and high bytes swap places: 0x0080FF, with red in the low byte, becomes
        // 0xFF8000, the order an HTML code is written in.
        QCOMPARE(ColorToRRGGBB(0x0080FF), 0xFF8000u);
        QCOMPARE(ColorToRRGGBB(0x0000000A), 0x0A0000u);
        QCOMPARE(ColorToRRGGBB(0xFF123456), 0x563412u); // the top byte is dropped
    }

    void startState()
    {
        TForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Tintara"));
        QCOMPARE(form.size(), QSize(440, 568));
        // Equal minimum and maximum sizes keep the window at 440×568.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!form.CBoxGray->isChecked());
        QCOMPARE(form.NLabRed->value(), 50.0); // the stored value, not 128/255
        // The hex label holds the position itself, 128, not a percentage.
        QCOMPARE(form.NLabHexR->value(), 128.0);
        QCOMPARE(form.PnlRed->color(), TColor(0x000080));
        QCOMPARE(form.PnlGreen->color(), TColor(0x008000));
        QCOMPARE(form.PnlBlue->color(), TColor(0x800000));
        QCOMPARE(form.PnlTintara->color(), TColor(0x808080));
        QCOMPARE(form.EdHtmlCode->text(), QStringLiteral("#808080"));
        QVERIFY(form.EdHtmlCode->isReadOnly());
        // No language file lies beside the tests: the marked captions lose their marker.
        QCOMPARE(form.SBExit->text(), QStringLiteral("Exit"));
        QCOMPARE(form.SBAbout->text(), QStringLiteral("About"));
        QCOMPARE(form.CBoxGray->text(), QStringLiteral("Gray Scale"));
        QCOMPARE(form.SBExit->toolTip(), QStringLiteral("Exit"));
        QCOMPARE(form.Label1->text(), QStringLiteral("HTML Color Code"));
        QCOMPARE(form.NLabGreen->leftText(), QStringLiteral("Green"));
        QCOMPARE(form.NLabBlue->rightText(), QStringLiteral("%"));
        QCOMPARE(form.NLabRed->geometry(), QRect(8, 86, 160, 24));
        QCOMPARE(form.NLabHexB->geometry(), QRect(392, 214, 42, 48));
        // The pixel (200, 400) used in mixPanelShowsTheColourOnScreen falls inside this rectangle,
        // which runs from x 8 to 432 and from y 272 to 528.
        QCOMPARE(form.PnlTintara->geometry(), QRect(8, 272, 425, 257));
        QCOMPARE(form.EdHtmlCode->geometry(), QRect(144, 536, 81, 24));
    }

    void channelChanges_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("code");
        QTest::newRow("black") << 0 << 0 << 0 << "#000000";
        QTest::newRow("white") << 255 << 255 << 255 << "#FFFFFF";
        QTest::newRow("orange") << 255 << 128 << 0 << "#FF8000";
        QTest::newRow("dark red") << 10 << 0 << 0 << "#0A0000";
    }

    void channelChanges()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(QString, code);
        TForm1 form;
        // With the lock off, each setValue moves only its own bar, and the displays follow through
        // that bar's valueChanged.
        form.SBarRed->setValue(r);
        form.SBarGreen->setValue(g);
        form.SBarBlue->setValue(b);
        verifyDisplays(form, r, g, b);
        QCOMPARE(form.EdHtmlCode->text(), code);
    }

    void percentAndHexTexts()
    {
        TForm1 form;
        form.SBarRed->setValue(0);
        // Position 0 gives 0 % and hex "00".
        QCOMPARE(percentText(form.NLabRed), QStringLiteral("0"));
        QCOMPARE(percentText(form.NLabHexR), QStringLiteral("00"));
        form.SBarRed->setValue(2);
        // Position 2 is 0.78 %, shown as "1", so the text is rounded, not cut off.
        QCOMPARE(percentText(form.NLabRed), QStringLiteral("1"));
        form.SBarRed->setValue(255);
        QCOMPARE(percentText(form.NLabRed), QStringLiteral("100"));
        QCOMPARE(percentText(form.NLabHexR), QStringLiteral("FF"));
        // Only red moved, so green and blue stay at 128: #FF8080.
        QCOMPARE(form.EdHtmlCode->text(), QStringLiteral("#FF8080"));
    }

    void lockCascadesFromEveryBar_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::newRow("red") << "SBarRed";
        QTest::newRow("green") << "SBarGreen";
        QTest::newRow("blue") << "SBarBlue";
    }

    void lockCascadesFromEveryBar()
    {
        QFETCH(QString, bar);
        TForm1 form;
        // All three bars are already at 128, so checking the lock changes no position.
        form.CBoxGray->setChecked(true);
        verifyDisplays(form, 128, 128, 128);
        // findChild matches on objectName, so the names in the data rows must be the bars' object
        // names.
        form.findChild<platform::ScrollBar *>(bar)->setValue(10);
        verifyDisplays(form, 10, 10, 10);
        QCOMPARE(form.EdHtmlCode->text(), QStringLiteral("#0A0A0A"));
    }

    void lockNestsInTheDocumentedOrder()
    {
        TForm1 form;
        form.SBarRed->setValue(200);
        form.SBarGreen->setValue(50);
        form.SBarBlue->setValue(0);
        QStringList changes;
        // Connected after the three positions are set, so only the changes the lock makes are
        // recorded.
        for (auto *bar : {form.SBarRed, form.SBarGreen, form.SBarBlue}) {
            connect(bar, &QScrollBar::valueChanged, this, [&changes, bar](int value) {
                changes << bar->objectName() + QString::number(value);
            });
        }
        // Red is at 200, green at 50 and blue at 0; locking brings all three to red's 200.
        form.CBoxGray->setChecked(true);
        verifyDisplays(form, 200, 200, 200);
        // Recorded as each change completes: green's handler, nested in the lock's, drags blue
        // along before it returns, and the lock then finds blue in place.
        QCOMPARE(changes, QStringList({"SBarBlue200", "SBarGreen200"}));

        changes.clear();
        form.SBarBlue->setValue(10);
        // Blue drags green, whose handler drags red: the innermost completes first.
        QCOMPARE(changes, QStringList({"SBarRed10", "SBarGreen10", "SBarBlue10"}));
        verifyDisplays(form, 10, 10, 10);

        // Unlocking leaves the positions as they are; after that, green moves on its own.
        form.CBoxGray->setChecked(false);
        verifyDisplays(form, 10, 10, 10);
        form.SBarGreen->setValue(99);
        verifyDisplays(form, 10, 99, 10);
    }

    void samePositionChangesNothing()
    {
        const auto program = shownForm();
        TForm1 &form = *program->form;
        // The window must be on screen so that a change in position reaches the label's display.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy spy(form.SBarRed, &QScrollBar::valueChanged);
        int redraws = 0;
        form.NLabRed->setOnBeforeDisplay([&](TNumLab *, QString &) { ++redraws; });
        // 128 is the current position, so QScrollBar emits no valueChanged and the label is not
        // redrawn.
        form.SBarRed->setValue(128);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(redraws, 0);
        // Counted with no event processing in between, so the label's hook must run inside the
        // setValue call.
        form.SBarRed->setValue(127);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(redraws, 1);
    }

    void keyboardReachesTheControlsInTabOrder()
    {
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Focus can settle only after events are processed, so this polls.
        QTRY_COMPARE(QApplication::focusWidget(), form->SBarRed);
        // The Tab chain after SBarRed, coming back to it; the Exit and About buttons are not in
        // it.
        const QList<QWidget *> order = {form->SBarGreen, form->SBarBlue, form->CBoxGray,
                                        form->EdHtmlCode, form->SBarRed};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // From 128, Right, Down and PageDown each move one step up, and the page keys move by one as
    // well. Home and End go to the ends of the range, 0 and 255.
    void keysMoveABarAsOnTheClassicDesktop_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        QTest::newRow("right") << int(Qt::Key_Right) << 129;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 129;
        QTest::newRow("down") << int(Qt::Key_Down) << 129;
        QTest::newRow("left") << int(Qt::Key_Left) << 127;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 127;
        QTest::newRow("up") << int(Qt::Key_Up) << 127;
        QTest::newRow("home") << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 255;
    }

    void keysMoveABarAsOnTheClassicDesktop()
    {
        QFETCH(int, key);
        QFETCH(int, position);
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        // The lock is off, so only green moves; red and blue stay at 128.
        QTest::keyClick(form->SBarGreen, Qt::Key(key));
        verifyDisplays(*form, 128, position, 128);
    }

    void lockWithKeysAndClicks()
    {
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Space toggles the focused check box, just as a click does.
        QTest::keyClick(form->CBoxGray, Qt::Key_Space);
        QVERIFY(form->CBoxGray->isChecked());
        // With the lock on, End on blue carries red and green to 255 too.
        QTest::keyClick(form->SBarBlue, Qt::Key_End);
        verifyDisplays(*form, 255, 255, 255);
        // A click in the trough left of the thumb steps back by one.
        QTest::mouseClick(form->SBarRed, Qt::LeftButton, {}, QPoint(40, 10));
        verifyDisplays(*form, 254, 254, 254);
        // A click near the left edge, on the box itself, clears the lock.
        QTest::mouseClick(form->CBoxGray, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(!form->CBoxGray->isChecked());
        // Unlocked, Home moves red alone to 0.
        QTest::keyClick(form->SBarRed, Qt::Key_Home);
        verifyDisplays(*form, 0, 254, 254);
    }

    void mixPanelShowsTheColourOnScreen()
    {
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->SBarRed->setValue(255);
        form->SBarGreen->setValue(128);
        form->SBarBlue->setValue(0);
        // grab renders the window into an image, so the check does not depend on what else is on
        // screen.
        const QImage shot = form->grab().toImage();
        QCOMPARE(QColor(shot.pixel(200, 400)), QColor(255, 128, 0));
        QCOMPARE(QColor(shot.pixel(210, 95)), QColor(255, 0, 0)); // the red channel panel
    }

    // Painting is counted, not timed, so a cascade that paints the window over and over shows
    // up here without a clock: within one locked step every display reaches the screen, each
    // at most once per handler that changed it, and the large mix panel once in all.
    void aLockedStepPaintsEachDisplayOnce()
    {
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->CBoxGray->setChecked(true);
        // Lets the locked grey paint before the first screen grab and before painting is counted.
        QCoreApplication::processEvents();
        QScreen *screen = form->screen();
        const QPoint mixAt = form->PnlTintara->geometry().center();
        // grabWindow reads what is on screen, not what the widget would render.
        QCOMPARE(screen->grabWindow(form->winId()).toImage().pixelColor(mixAt),
                 QColor(128, 128, 128));

        // Installed only now, so paints from showing and locking are not counted.
        PaintCounter counter;
        // Red to 200 with the lock on carries green and blue to 200 as well.
        form->SBarRed->setValue(200);
        // Grabbed with no event processing after the step, so whatever is on screen was painted
        // within setValue.
        const QImage onScreen =
            screen->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);

        const QList<QWidget *> displays = {
            form->PnlRed,   form->PnlGreen, form->PnlBlue,  form->NLabRed,  form->NLabGreen,
            form->NLabBlue, form->NLabHexR, form->NLabHexG, form->NLabHexB, form->PnlTintara};
        for (QWidget *display : displays) {
            QVERIFY2(counter.paints(display) == 1, qPrintable(QStringLiteral("%1 painted %2 times")
                                                                  .arg(display->objectName())
                                                                  .arg(counter.paints(display))));
        }
        // The code changes in each of the three handlers.
        QVERIFY2(counter.paints(form->EdHtmlCode) >= 1 && counter.paints(form->EdHtmlCode) <= 3,
                 qPrintable(QString::number(counter.paints(form->EdHtmlCode))));
        for (QWidget *bar : {form->SBarRed, form->SBarGreen, form->SBarBlue}) {
            QVERIFY2(counter.paints(bar) <= 1, qPrintable(bar->objectName()));
        }

        // The screen, not only the widgets, shows the new grey once the step has returned.
        QCOMPARE(onScreen.pixelColor(mixAt), QColor(200, 200, 200));
        // PnlBlue shows blue at 200, which is QColor(0, 0, 200).
        QCOMPARE(onScreen.pixelColor(form->PnlBlue->geometry().topLeft() + QPoint(10, 10)),
                 QColor(0, 0, 200));
        const QRect hex = form->NLabHexB->geometry();
        // On screen, the hex label's area must match the label rendered on its own, showing C8,
        // the hex for 200.
        QCOMPARE(onScreen.copy(hex),
                 form->NLabHexB->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void exitClosesTheWindow()
    {
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Hiding can go through the event loop, so the check below polls.
        QTest::mouseClick(form->SBExit, Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
    }

    // The Exit and About buttons take no focus; the desktop's keys do what they do.
    void shortcutsDoWhatTheButtonsDo()
    {
        const auto program = shownForm();
        TForm1 *form = program->form.get();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTRY_COMPARE(QApplication::focusWidget(), form->SBarRed);
        // Showing the form brings up the About box once, and it is closed again.
        QTRY_COMPARE(program->watcher.shown(), 1); // the greeting
        QTRY_VERIFY(!program->about->isVisible());

        // F1 opens the About box a second time and it closes again; the window stays open.
        QTest::keyClick(form->SBarRed, Qt::Key_F1);
        QTRY_COMPARE(program->watcher.shown(), 2);
        QTRY_VERIFY(!program->about->isVisible());
        QVERIFY(form->isVisible());
        QCOMPARE(form->SBarRed->value(), 128); // the key went to the shortcut, not the bar

        // The dialog took activation, so the window is activated again before the next key.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Ctrl+Q closes the window without bringing up another dialog, so the count stays at 2.
        QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!form->isVisible());
        QCOMPARE(program->watcher.shown(), 2);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
