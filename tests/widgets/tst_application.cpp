// SPDX-License-Identifier: MIT
#include "common/ModalWatcher.h"
#include "core/Exception.h"
#include "widgets/Application.h"

#include <QMessageBox>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

namespace {

// Throws from its paint event once armed, either out of the event or inside a guarded handler
// as the program's own widgets do.
class ThrowingWidget : public QWidget
{
public:
    enum class Escape { OutOfTheEvent, CaughtInTheHandler };

    void arm(Escape escape)
    {
        m_armed = true;
        m_escape = escape;
    }
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_armed) {
            return;
        }
        ++m_paints;
        if (m_escape == Escape::OutOfTheEvent) {
            throw platform::Exception("Paint failed");
        }
        platform::runGuarded([] { throw platform::Exception("Paint failed"); });
    }

private:
    bool m_armed = false;
    Escape m_escape = Escape::OutOfTheEvent;
    int m_paints = 0;
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintErrorIsShownFromTheEventLoop_data();
    void paintErrorIsShownFromTheEventLoop();
};

void TestApplication::paintErrorIsShownFromTheEventLoop_data()
{
    QTest::addColumn<ThrowingWidget::Escape>("escape");
    QTest::newRow("escaping the event") << ThrowingWidget::Escape::OutOfTheEvent;
    QTest::newRow("caught in the handler") << ThrowingWidget::Escape::CaughtInTheHandler;
}

void TestApplication::paintErrorIsShownFromTheEventLoop()
{
    QFETCH(ThrowingWidget::Escape, escape);
    QStringList texts;
    ModalWatcher watcher([&texts](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            texts << box->text();
        }
    });
    ThrowingWidget widget;
    widget.resize(100, 60);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.arm(escape);

    widget.repaint(); // paints at once, inside this call
    QCOMPARE(widget.paints(), 1);
    QCOMPARE(watcher.shown(), 0); // no box was opened inside the paint event

    QTRY_COMPARE(watcher.shown(), 1);
    QTRY_COMPARE(texts, QStringList{QStringLiteral("Paint failed")});
}

int main(int argc, char **argv)
{
    // The program's application object: it is the one that catches what escapes an event.
    platform::Application application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
