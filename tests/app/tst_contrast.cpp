// SPDX-License-Identifier: MIT
// Every text of both windows stands out from what is behind it by at least 4.5:1, on the
// default palette and on a dark one, measured on the pixels that the text itself changes.
#include "app/AboutBox.h"
#include "app/mainfrm.h"
#include "common/TestBusDirectory.h"
#include "numlab/NumLab.h"
#include "suite/UrlLab.h"
#include "widgets/Color.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The dark scheme of the desktop's usual dark themes: light text on dark grey.
QPalette darkPalette()
{
    QPalette dark(QColor(0xE0, 0xE0, 0xE0), QColor(0x35, 0x35, 0x35), QColor(0x4A, 0x4A, 0x4A),
                  QColor(0x23, 0x23, 0x23), QColor(0x2C, 0x2C, 0x2C), QColor(0xE0, 0xE0, 0xE0),
                  QColor(Qt::white), QColor(0x2A, 0x2A, 0x2A), QColor(0x31, 0x31, 0x31));
    dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    return dark;
}

// The strongest contrast between a pixel of the text and the pixel behind it: the picture
// with the text against the same picture after `clear` took the text away.
double textContrast(QWidget *widget, const std::function<void()> &clear)
{
    const QImage with = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    clear();
    const QImage without = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double strongest = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                strongest = std::max(strongest, platform::contrastRatio(with.pixelColor(x, y),
                                                                        without.pixelColor(x, y)));
            }
        }
    }
    return strongest;
}

// How a text of each kind is taken away.
std::function<void()> clearerOf(QWidget *widget, const QString &part)
{
    if (auto *label = qobject_cast<TNumLab *>(widget)) {
        if (part == QLatin1String("number")) {
            return [label] { label->setEmpty(true); };
        }
        return [label] { label->setLeftText(QString()); };
    }
    if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        return [box] { box->setText(QString()); };
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        return [label] { label->setText(QString()); };
    }
    return {};
}

} // namespace

class TestContrast : public QObject
{
    Q_OBJECT

    TestBusDirectory m_bus;

private Q_SLOTS:
    void everyText_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        const QList<std::pair<const char *, const char *>> texts = {
            {"main", "NLabRed"},           {"main", "NLabGreen"},   {"main", "NLabBlue"},
            {"main", "NLabHexR"},          {"main", "CBoxGray"},    {"main", "Label1"},
            {"about", "LblName"},          {"about", "LblVersion"}, {"about", "LblCopyright"},
            {"about", "LblDescription"},   {"about", "LblWebSite"}, {"about", "UrlLabVantixSuite"},
            {"about", "UrlLabSimulations"}};
        for (const bool dark : {false, true}) {
            for (const auto &[window, name] : texts) {
                const bool numLab = QByteArray(name).startsWith("NLab");
                for (const char *part : {"caption", "number"}) {
                    if (!numLab && QByteArray(part) == "number") {
                        continue;
                    }
                    if (QByteArray(name) == "NLabHexR" && QByteArray(part) == "caption") {
                        continue; // the hex labels have no caption
                    }
                    QTest::addRow("%s %s %s", dark ? "dark" : "default", name, part)
                        << dark << window << name << part;
                }
            }
        }
    }

    void everyText()
    {
        QFETCH(bool, dark);
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, part);
        QVERIFY(m_bus.isValid());
        const QPalette original = QApplication::palette();
        if (dark) {
            QApplication::setPalette(darkPalette());
        }
        {
            auto form = std::make_unique<TForm1>();
            auto about = std::make_unique<TFrmAbout>();
            form->FrmAbout = about.get();
            about->SetProgramTexts(QString());
            about->SetLanguageTexts(false);
            QWidget *root =
                window == QLatin1String("main") ? static_cast<QWidget *>(form.get()) : about.get();
            auto *widget = root->findChild<QWidget *>(name);
            QVERIFY(widget != nullptr);
            const std::function<void()> clear = clearerOf(widget, part);
            QVERIFY(clear);
            const double contrast = textContrast(widget, clear);
            qInfo("%s: %.2f:1", qPrintable(QTest::currentDataTag()), contrast);
            QVERIFY2(contrast >= 4.5, QByteArray::number(contrast, 'f', 2));
        }
        QApplication::setPalette(original);
    }
};

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
