// SPDX-License-Identifier: MIT
// The channel bar shows where the keyboard focus is, as the check box and edit field do.
#include "platform/ScrollBar.h"

#include <QImage>
#include <QTest>

namespace {

// Pixels of the bar tinted towards the palette's highlight, in which the style draws its
// focus frame; the bar itself is drawn in greys.
int highlighted(QWidget *bar)
{
    const QImage shot = bar->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            count += pixel.blue() > pixel.red() + 8 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestScrollBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusFrameFollowsTheFocus()
    {
        QWidget window;
        window.resize(200, 60);
        auto *first = new platform::ScrollBar(&window);
        auto *second = new platform::ScrollBar(&window);
        first->setGeometry(8, 8, 185, 20);
        second->setGeometry(8, 32, 185, 20);
        first->setValue(128);
        second->setValue(128);
        first->setFocus(); // by the program, as the main window gives the red bar the focus
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(first->hasFocus());
        // Along the whole edge, not a speck: a frame around the bar.
        QVERIFY2(highlighted(first) > 2 * (185 + 20), QByteArray::number(highlighted(first)));
        QCOMPARE(highlighted(second), 0);

        second->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(highlighted(first), 0);
        QVERIFY2(highlighted(second) > 2 * (185 + 20), QByteArray::number(highlighted(second)));
    }
};

QTEST_MAIN(TestScrollBar)
#include "tst_ScrollBar.moc"
