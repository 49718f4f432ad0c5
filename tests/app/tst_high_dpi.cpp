// SPDX-License-Identifier: MIT
// At a device pixel ratio of 2 (CTest runs this with QT_SCALE_FACTOR=2): the numeric labels
// are composed at device pixels, so their texts are as sharp as a plain label's, and the
// button glyphs have pictures of their own.
#include "app/AboutBox.h"
#include "app/mainfrm.h"
#include "numlab/NumLab.h"
#include "widgets/Fonts.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

struct Sharpness
{
    int inked = 0; // aligned 2 x 2 blocks of device pixels that hold any text
    int mixed = 0; // of those, blocks whose four pixels are not all alike
};

// A picture drawn at the widget's pixels and enlarged has text whose every aligned 2 x 2
// block is one colour; drawn at device pixels, glyph edges cut through blocks.
Sharpness sharpness(const QImage &shot, const QRect &area, QRgb background)
{
    Sharpness result;
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb block[] = {shot.pixel(x, y), shot.pixel(x + 1, y), shot.pixel(x, y + 1),
                                  shot.pixel(x + 1, y + 1)};
            bool inked = false;
            bool alike = true;
            for (QRgb pixel : block) {
                inked = inked || pixel != background;
                alike = alike && pixel == block[0];
            }
            result.inked += inked ? 1 : 0;
            result.mixed += inked && !alike ? 1 : 0;
        }
    }
    return result;
}

QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestHighDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        platform::installFontSubstitutions();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void numericLabelTextIsSharp_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("hexadecimal label") << 20 << false << 128.0 << int(numlab::dtHex);
        QTest::newRow("percentage label") << 13 << true << 50.0 << int(numlab::dtFixP);
    }

    // Compared with a plain label that draws the same text in the same font beside it.
    void numericLabelTextIsSharp()
    {
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(double, value);
        QFETCH(int, type);
        QWidget window;
        window.resize(240, 60);
        const QFont font = platform::pixelFont(QStringLiteral("MS Sans Serif"), pixels, bold);
        auto *label = new TNumLab(&window);
        label->setGeometry(4, 4, 42, 48);
        label->setFont(font);
        label->setDisplayType(numlab::TDisplay(type));
        label->setPrecision(type == int(numlab::dtHex) ? 2 : 0);
        label->setLeftSpace(1);
        label->setLabelWidth(36);
        label->setColorLabBakG(platform::clWhite);
        label->setValue(value);
        auto *reference = new QLabel(&window);
        reference->setGeometry(100, 4, 42, 48);
        reference->setFont(font);
        reference->setAlignment(Qt::AlignCenter);
        reference->setText(label->BuildDisplayText(QFontMetrics(font)).value_or(QString()));
        QPalette colors = reference->palette();
        colors.setColor(QPalette::Window, Qt::white);
        colors.setColor(QPalette::WindowText, Qt::black);
        reference->setPalette(colors);
        reference->setAutoFillBackground(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->devicePixelRatioF(), 2.0);

        const QImage shot = grabbed(label);
        QCOMPARE(shot.size(), QSize(84, 96));
        // Inside the text's clip rectangle, in device pixels.
        const Sharpness ours = sharpness(shot, QRect(8, 4, 64, 84), qRgb(255, 255, 255));
        const QImage plain = grabbed(reference);
        const Sharpness theirs = sharpness(plain, plain.rect(), qRgb(255, 255, 255));
        const QByteArray seen = QStringLiteral("numeric label %1 of %2 blocks mixed, plain "
                                               "label %3 of %4")
                                    .arg(ours.mixed)
                                    .arg(ours.inked)
                                    .arg(theirs.mixed)
                                    .arg(theirs.inked)
                                    .toLatin1();
        qInfo("%s", seen.constData());
        QVERIFY2(theirs.inked > 0 && ours.inked > 0, seen.constData());
        QVERIFY2(theirs.mixed * 5 > theirs.inked, seen.constData()); // the platform draws at 2x
        // Glyph edges cut through blocks about as often as the plain label's do.
        QVERIFY2(ours.mixed * theirs.inked * 2 > theirs.mixed * ours.inked, seen.constData());
    }

    // The frame keeps its places: each of the label's pixels is 2 x 2 device pixels.
    void frameLinesStayInPlace()
    {
        TNumLab label;
        label.resize(42, 48);
        label.setLeftSpace(1);
        label.setLabelWidth(36);
        label.setEmpty(true);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QImage &bitmap = label.composeBitmap();
        QCOMPARE(bitmap.devicePixelRatio(), 2.0);
        QCOMPARE(bitmap.size(), QSize(84, 96));
        const struct
        {
            QPoint at; // in the label's pixels
            QRgb colour;
        } expected[] = {
            {{1, 20}, qRgb(0x80, 0x80, 0x80)}, // the outline
            {{2, 20}, qRgb(0, 0, 0)},          // the inner upper-left line
            {{20, 47}, qRgb(255, 255, 255)},   // the outer lower-right line
            {{39, 20}, qRgb(255, 255, 255)},
        };
        for (const auto &pixel : expected) {
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    QCOMPARE(QColor(bitmap.pixel(pixel.at * 2 + QPoint(dx, dy))),
                             QColor(pixel.colour));
                }
            }
        }
    }

    // The AND copy of a transparent label lets its parent show through at device pixels too.
    void transparentLabelShowsItsParent()
    {
        QWidget window;
        window.resize(100, 60);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, QColor(0, 0xFF, 0)); // green, which no frame line uses
        window.setPalette(colors);
        window.setAutoFillBackground(true);
        auto *label = new TNumLab(&window);
        label->setGeometry(4, 4, 42, 48);
        label->setLeftSpace(1);
        label->setLabelWidth(36);
        label->setColorLabBakG(0x00FFFF); // yellow
        label->setTransparent(true);
        label->setValue(128);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.size(), QSize(200, 120));
        // Beside the field (label x 40, 41) the parent shows; inside, the field's own colour.
        for (const QPoint at :
             {QPoint(2 * (4 + 40), 2 * (4 + 20)), QPoint(2 * (4 + 41) + 1, 2 * 4 + 1)}) {
            QCOMPARE(QColor(shot.pixel(at)), QColor(0, 0xFF, 0));
        }
        QCOMPARE(QColor(shot.pixel(2 * (4 + 5), 2 * (4 + 4))), QColor(0xFF, 0xFF, 0));
    }

    void buttonGlyphsHaveTheirOwnPictures()
    {
        QTemporaryDir bus;
        QVERIFY(bus.isValid());
        qputenv("TORVANE_BUS_DIR", QFile::encodeName(bus.path()));
        TForm1 form;
        const struct
        {
            QToolButton *button;
            const char *picture;
            QIcon::Mode mode;
        } glyphs[] = {{form.SBExit, ":/tintara/exit@2x.png", QIcon::Normal},
                      {form.SBAbout, ":/tintara/about@2x.png", QIcon::Normal},
                      {form.SBAbout, ":/tintara/about-disabled@2x.png", QIcon::Disabled}};
        for (const auto &glyph : glyphs) {
            const QImage expected(QString::fromLatin1(glyph.picture));
            QVERIFY2(!expected.isNull(), glyph.picture);
            QCOMPARE(expected.size(), glyph.button->iconSize() * 2);
            const QPixmap shown =
                glyph.button->icon().pixmap(glyph.button->iconSize(), 2.0, glyph.mode);
            QCOMPARE(shown.size(), expected.size());
            QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                     expected.convertToFormat(QImage::Format_ARGB32));
        }
    }
};

QTEST_MAIN(TestHighDpi)
#include "tst_high_dpi.moc"
