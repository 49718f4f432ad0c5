// SPDX-License-Identifier: MIT
// The channel bar shows where the keyboard focus is, as the check box and edit field do, and
// draws, at every position, exactly what the style draws for a stock bar: in Fusion and the
// Windows look, under a style sheet, and at the scale the test runs at (CTest runs it at
// 1, 1.25, 1.5 and 2).
#include "widgets/ScrollBar.h"

#include <QImage>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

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

// What the bar must look like: the style's stock scroll bar and, with the focus, the bar's
// focus frame around it.
class StockBar : public QScrollBar
{
public:
    explicit StockBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
    {
        setRange(0, 255);
        setPageStep(1);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QScrollBar::paintEvent(event);
        if (hasFocus()) {
            platform::ScrollBar::paintFocusFrame(*this);
        }
    }
};

// The bar's picture at every position, the focus on it or not.
QList<QImage> everyPosition(QScrollBar *bar, bool focused)
{
    if (focused) {
        bar->setFocus();
        if (!QTest::qWaitFor([&] { return bar->hasFocus(); })) {
            return {};
        }
    }
    QList<QImage> shots;
    for (int position = bar->minimum(); position <= bar->maximum(); ++position) {
        bar->setValue(position);
        // An opaque widget's grab has no alpha channel; the pixels are what is compared.
        shots.append(bar->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return shots;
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

    // Clearly visible: an unbroken ring in the highlight colour, at least 3:1 against the
    // window around the bar, on a light and on a dark palette.
    void focusFrameStandsOut_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("highlight");
        QTest::newRow("default") << QColor() << QColor();
        QTest::newRow("dark") << QColor(0x35, 0x35, 0x35) << QColor(0x2a, 0x82, 0xda);
    }

    void focusFrameStandsOut()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, highlight);
        QWidget host;
        QPalette colours = host.palette();
        if (window.isValid()) {
            colours.setColor(QPalette::Window, window);
            colours.setColor(QPalette::Highlight, highlight);
        }
        host.setPalette(colours);
        host.resize(200, 40);
        auto *bar = new platform::ScrollBar(&host);
        bar->setGeometry(8, 8, 185, 20);
        bar->setFocus();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        QTRY_VERIFY(bar->hasFocus());
        const QImage shot = bar->grab().toImage();
        const QColor ring = colours.color(QPalette::Highlight);
        for (int x = 0; x < shot.width(); ++x) {
            QCOMPARE(shot.pixelColor(x, 0), ring);
            QCOMPARE(shot.pixelColor(x, shot.height() - 1), ring);
        }
        for (int y = 0; y < shot.height(); ++y) {
            QCOMPARE(shot.pixelColor(0, y), ring);
            QCOMPARE(shot.pixelColor(shot.width() - 1, y), ring);
        }
        const auto luminance = [](const QColor &colour) {
            const auto linear = [](double c) {
                return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                   0.0722 * linear(colour.blueF());
        };
        const double a = luminance(ring);
        const double b = luminance(colours.color(QPalette::Window));
        const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(contrast >= 3.0, QByteArray::number(contrast));
    }

    void drawsWhatTheStyleDraws_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("style"); // empty: the application's
        QTest::addColumn<QString>("styleSheet");
        const QSize channel(185, 20);
        const auto ltr = Qt::LeftToRight;
        QTest::newRow("plain") << false << true << ltr << channel << QString() << QString();
        QTest::newRow("focused") << true << true << ltr << channel << QString() << QString();
        QTest::newRow("disabled") << false << false << ltr << channel << QString() << QString();
        QTest::newRow("right to left")
            << true << true << Qt::RightToLeft << channel << QString() << QString();
        // Shorter than the range: several positions share a thumb place.
        QTest::newRow("short") << false << true << ltr << QSize(90, 16) << QString() << QString();
        // Too short for a thumb between the buttons.
        QTest::newRow("stub") << true << true << ltr << QSize(30, 16) << QString() << QString();
        for (const QString &style : {QStringLiteral("fusion"), QStringLiteral("windows")}) {
            QTest::addRow("%s", qPrintable(style))
                << false << true << ltr << channel << style << QString();
            QTest::addRow("%s focused", qPrintable(style))
                << true << true << ltr << channel << style << QString();
        }
        const QString sheet = QStringLiteral(
            "QScrollBar:horizontal { background: #d8e0e8; height: 20px; margin: 0 18px; }"
            "QScrollBar::handle:horizontal { background: #6080a0; min-width: 12px; }"
            "QScrollBar::add-line:horizontal { width: 18px; subcontrol-position: right; }"
            "QScrollBar::sub-line:horizontal { width: 18px; subcontrol-position: left; }");
        QTest::newRow("style sheet") << false << true << ltr << channel << QString() << sheet;
        QTest::newRow("style sheet focused")
            << true << true << ltr << channel << QString() << sheet;
    }

    void drawsWhatTheStyleDraws()
    {
        QFETCH(bool, focused);
        QFETCH(bool, enabled);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QSize, size);
        QFETCH(QString, style);
        QFETCH(QString, styleSheet);
        QWidget window;
        window.setLayoutDirection(direction);
        window.setStyleSheet(styleSheet);
        window.resize(size.width() + 16, 2 * size.height() + 24);
        auto *bar = new platform::ScrollBar(&window);
        auto *stock = new StockBar(&window);
        bar->setGeometry(QRect(QPoint(8, 8), size));
        stock->setGeometry(QRect(QPoint(8, 16 + size.height()), size));
        bar->setEnabled(enabled);
        stock->setEnabled(enabled);
        const std::unique_ptr<QStyle> look(style.isEmpty() ? nullptr
                                                           : QStyleFactory::create(style));
        if (look) {
            bar->setStyle(look.get());
            stock->setStyle(look.get());
        }
        // Holds the focus while neither bar should.
        auto *elsewhere = new QWidget(&window);
        elsewhere->setFocusPolicy(Qt::StrongFocus);
        elsewhere->setFocus();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(elsewhere->hasFocus());

        const QList<QImage> drawn = everyPosition(bar, focused && enabled);
        const QList<QImage> expected = everyPosition(stock, focused && enabled);
        QCOMPARE(drawn.size(), 256);
        QCOMPARE(expected.size(), 256);
        for (int position = 0; position < 256; ++position) {
            QVERIFY2(drawn[position] == expected[position],
                     qPrintable(QStringLiteral("differs at position %1").arg(position)));
        }
    }
};

QTEST_MAIN(TestScrollBar)
#include "tst_scroll_bar.moc"
