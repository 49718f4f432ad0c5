// SPDX-License-Identifier: MIT
// Texts drawn from kept shapes are the texts the painter draws: the same width, the same
// pixels, for the label fonts at device pixel ratios 1 and 2.
#include "widgets/Canvas.h"
#include "widgets/Fonts.h"
#include "widgets/TextShapes.h"

#include <QApplication>
#include <QTest>

namespace {

QImage textPicture(const QFont &font, qreal ratio, const QString &text,
                   platform::TextShapes *shapes)
{
    // The backing image has physical pixels, so at ratio 2 it is 240x64, while the canvas still
    // works in the 120x32 logical size.
    QImage picture(QSize(120, 32) * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    // Both pictures of a comparison go through this same setup, rect and offsets, so any
    // difference between them comes from the shapes alone: with shapes null the canvas draws as
    // the painter does.
    platform::Canvas canvas(picture, QApplication::palette());
    canvas.setFont(font);
    canvas.setTextShapes(shapes);
    canvas.setBrushColor(platform::clWhite);
    canvas.setFontColor(platform::clBlack);
    canvas.TextRect(QRect(2, 2, 116, 28), 4, 4, text);
    return picture;
}

} // namespace

class TestTextShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    // Ratio 1 and ratio 2 are both covered, over two 13-pixel fonts and one 16-pixel font.
    void keptShapesDrawAsThePainter_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<qreal>("ratio");
        const QFont label = platform::pixelFont(QStringLiteral("MS Sans Serif"), 13, true);
        const QFont code = platform::pixelFont(QStringLiteral("Courier"), 13, false);
        const QFont large = platform::pixelFont(QStringLiteral("Arial"), 16, false);
        QTest::newRow("label") << label << 1.0;
        QTest::newRow("label, ratio 2") << label << 2.0;
        QTest::newRow("code") << code << 1.0;
        QTest::newRow("large, ratio 2") << large << 2.0;
    }

    void keptShapesDrawAsThePainter()
    {
        QFETCH(QFont, font);
        QFETCH(qreal, ratio);
        // The fixed texts cover a repeated character, a signed decimal, non-ASCII letters and
        // leading and trailing spaces.
        QStringList texts = {QStringLiteral("*********"), QStringLiteral("-12,50"),
                             QStringLiteral("Grün Wäy"), QStringLiteral("  spaced  ")};
        // Adds 512 more texts, each number in decimal and as two upper-case hex digits: i = 10
        // adds "10" and "0A".
        for (int i = 0; i <= 255; ++i) {
            texts << QString::number(i) << QString::asprintf("%02X", i);
        }
        // One shapes object serves every text of the row, so later texts can meet shapes kept for
        // earlier ones.
        platform::TextShapes shapes;
        // The 1x1 probes are only measured on, never drawn into.
        QImage plainProbe(1, 1, QImage::Format_RGB32);
        QImage keptProbe(1, 1, QImage::Format_RGB32);
        for (const QString &text : texts) {
            platform::Canvas plain(plainProbe, QApplication::palette());
            plain.setFont(font);
            platform::Canvas kept(keptProbe, QApplication::palette());
            kept.setFont(font);
            kept.setTextShapes(&shapes);
            QCOMPARE(kept.TextWidth(text), plain.TextWidth(text));
            // Equality of the images means every pixel matches; the failing text is printed.
            QVERIFY2(textPicture(font, ratio, text, &shapes) ==
                         textPicture(font, ratio, text, nullptr),
                     qPrintable(text));
        }
    }

    // Asking the same shapes object for "100" in two sizes shows whether it answers the second
    // from what it kept for the first.
    void aNewFontForgetsTheOldShapes()
    {
        platform::TextShapes shapes;
        const QFont small = platform::pixelFont(QStringLiteral("Arial"), 11, false);
        const QFont large = platform::pixelFont(QStringLiteral("Arial"), 22, false);
        QImage device(1, 1, QImage::Format_RGB32);
        const int narrow = shapes.shape(small, device, QStringLiteral("100")).width;
        const int wide = shapes.shape(large, device, QStringLiteral("100")).width;
        // The large font's width must equal its own metrics, not the small font's width.
        QCOMPARE(wide, QFontMetrics(large).horizontalAdvance(QStringLiteral("100")));
        QVERIFY(wide > narrow);
    }

    // keeps() accepts a text with a space, a point and a percent sign, and refuses tab, newline
    // and the line separator U+2028.
    void controlCharactersAreNotKept()
    {
        QVERIFY(platform::TextShapes::keeps(QStringLiteral("12.5 %")));
        QVERIFY(!platform::TextShapes::keeps(QStringLiteral("a\tb")));
        QVERIFY(!platform::TextShapes::keeps(QStringLiteral("a\nb")));
        QVERIFY(!platform::TextShapes::keeps(QString(QChar(0x2028))));
    }
};

QTEST_MAIN(TestTextShapes)
#include "tst_text_shapes.moc"
