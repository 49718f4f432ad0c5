// SPDX-License-Identifier: MIT
#include "mainfrm.h"

#include "AboutBox.h"
#include "ColorCode.h"
#include "MainFormBuilder.h"
#include "core/Exception.h"
#include "core/Local8Bit.h"
#include "core/PathBytes.h"
#include "hostlink/KdbDemonClient.h"
#include "numlab/NumLab.h"
#include "suite/UrlLab.h"
#include "translate/Lexaro2000.h"
#include "widgets/Application.h"
#include "widgets/Panel.h"
#include "widgets/RepaintBatch.h"
#include "widgets/ScrollBar.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <cstdio>

namespace {

// For whole-program tests, which cannot look inside: with TINTARA_TRACE_PARAMS set, every
// parameter list the program takes over is one line on standard output, each ParamStr as
// its bytes, percent-encoded.
void traceParams(const TkdbCustomDemon &clidemon)
{
    // An unset or empty variable means no output at all.
    if (qEnvironmentVariableIsEmpty("TINTARA_TRACE_PARAMS")) {
        return;
    }
    QByteArray line("params");
    // The loop includes index 0 as well as ParamCount, so there are ParamCount + 1 fields.
    // Percent-encoding keeps a space inside a parameter from splitting it, for example "a b"
    // becomes "a%20b".
    for (int i = 0; i <= clidemon.ParamCount(); ++i) {
        line += ' ' + QByteArray::fromStdString(clidemon.ParamStr(i)).toPercentEncoding();
    }
    // Flushing at once lets a test reading the pipe see the line without waiting for the program
    // to end.
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// An accessible name: the wording with "<%1%>" replaced by the value shown.
QString named(const QString &wording, const QString &value)
{
    // Every occurrence is replaced: "Red <%1%> %" with "50" gives "Red 50 %".
    return QString(wording).replace(QLatin1String("<%1%>"), value);
}

std::string translate(TLexaro2000 &translator, const std::string &key)
{
    // The value stays empty if Translate does not set it. FormShow treats a result equal to the
    // key as "no entry".
    std::string value;
    translator.Translate(key, {}, value);
    return value;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failed open, a short write or a failed flush all throw, with the path and Qt's error text
    // in the message. Truncate drops any longer old content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size() || !file.flush()) {
        throw platform::Exception(platform::toLocal8Bit(
            QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString())));
    }
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    MainFormBuilder::build(*this);
}

TForm1::TForm1(QWidget *parent, const std::function<void(TForm1 &)> &beforeLoad) : QWidget(parent)
{
    MainFormBuilder::build(*this, beforeLoad);
}

void TForm1::showEvent(QShowEvent *event)
{
    // Centred when first shown; the user may move it afterwards.
    if (!m_placed && screen() != nullptr) {
        // The flag is set on the first show, so later shows, such as a restore, keep wherever the
        // user moved the window.
        m_placed = true;
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    // Runs before the window reaches the screen, so the About box it shows comes first. Only
    // the first show: a restore after minimising is a show too, and must not greet again.
    if (!m_formShown) {
        m_formShown = true;
        platform::runGuarded([this] { FormShow(this); });
    }
    QWidget::showEvent(event);
}

void TForm1::FormShow(QObject *)
{
    TLexaro2000 &translator = *clidemon->Translator();
    const std::string iconName = translate(translator, "AppIconName");
    const std::string workArea = clidemon->GetEnvValue("TorvaneWorkArea");
    if (iconName != "AppIconName") {
        // The work-area bytes and the icon name are joined as they stand, with no separator added
        // between them.
        const QString iconPath =
            platform::pathFromBytes(workArea) + platform::fromLocal8Bit(iconName);
        // With the host server in use, the icon is fetched and written to the path first. A null
        // or empty stream leaves any file already there untouched.
        if (clidemon->UseTorvaneServer()) {
            const std::unique_ptr<QBuffer> stream = clidemon->GetFileStream(iconName);
            if (stream && stream->size() > 0) {
                writeFile(iconPath, stream->data());
            }
        }
        // A missing file means no icon is loaded. A file that is present must be readable, or
        // loadIcons throws into showEvent's runGuarded.
        if (QFileInfo(iconPath).isFile()) {
            loadIcons(iconPath);
        }
    }

    // The home page is set before TranslateComponent. The language texts are set after it, so the
    // fixed lead-in and description replace whatever the translation put into those labels.
    FrmAbout->SetProgramTexts(platform::fromLocal8Bit(translate(translator, "HomePageURL")));
    const QString language =
        platform::fromLocal8Bit(translate(translator, "$dlglanguage$")).toLower();
    translator.TranslateComponent(FrmAbout);
    FrmAbout->SetLanguageTexts(language == QStringLiteral("lggerman"));
    // exec runs a nested event loop that returns only when the box is closed. main therefore
    // checks for a requested termination after show returns.
    FrmAbout->exec();
}

void TForm1::loadIcons(const QString &path)
{
    // A file that is there but holds no picture is an error, never a silent blank icon.
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        throw platform::Exception(
            platform::toLocal8Bit(QStringLiteral("The icon file \"%1\" holds no readable image: %2")
                                      .arg(path, reader.errorString())));
    }
    const QIcon icon(QPixmap::fromImage(picture));
    // The icon is set on the application, this window and the About box separately, since the box
    // is its own top-level window.
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    FrmAbout->setWindowIcon(icon);
}

void TForm1::SBAboutClick(QObject *)
{
    // Each opening shows the box again, and its showEvent re-centres it and reruns its FormShow.
    FrmAbout->exec();
}

void TForm1::clidemonParamsChange(QObject *)
{
    // The window is restored, raised and activated, so the running program comes forward when
    // another start hands over its parameters.
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    if (clidemon) {
        traceParams(*clidemon);
    }
}

void TForm1::TranslateAccessibleNames()
{
    TLexaro2000 &translator = *clidemon->Translator();
    const auto wording = [&](const std::string &key) {
        return platform::fromLocal8Bit(translate(translator, key));
    };
    const char *const channels[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        const std::string channel = channels[i];
        // Keys are built from the channel name, for example "Green hexadecimal <%1%>". Each
        // wording keeps its placeholder for named() to fill.
        m_accessible.colour[i] = wording(channel + " channel colour <%1%>");
        m_accessible.percent[i] = wording(channel + " <%1%> %");
        m_accessible.hex[i] = wording(channel + " hexadecimal <%1%>");
    }
    m_accessible.mix = wording("Mixed colour <%1%>");
}

void TForm1::updateAccessibleNames()
{
    for (int i = 0; i < 3; ++i) {
        updateChannelAccessibleNames(channel(i));
    }
    updateMixAccessibleName();
}

void TForm1::updateChannelAccessibleNames(const Channel &channel)
{
    const int i = channel.index;
    // For green at 128 the panel colour is 128 * 0x000100 = 0x008000. ColorToRRGGBB turns that
    // into 0x008000, named "#008000".
    channel.panel->setAccessibleName(
        named(m_accessible.colour[i],
              QStringLiteral("#") +
                  QString::fromLatin1(HexDigits(ColorToRRGGBB(channel.panel->color()), 6))));
    channel.percent->setAccessibleName(
        named(m_accessible.percent[i], QString::number(qRound(channel.percent->value()))));
    channel.hex->setAccessibleName(
        named(m_accessible.hex[i],
              QString::fromLatin1(HexDigits(quint32(qRound(channel.hex->value())), 2))));
}

void TForm1::updateMixAccessibleName()
{
    PnlTintara->setAccessibleName(named(m_accessible.mix, EdHtmlCode->text()));
}

TForm1::Channel TForm1::channel(int index) const
{
    // default covers 2 and any other index, so an out-of-range index yields the blue channel.
    switch (index) {
    case 0:
        // The unit moves the bar value into that channel's byte of a 0x00BBGGRR colour: 1 for red,
        // 0x100 for green, 0x10000 for blue.
        return {SBarRed, PnlRed, NLabRed, NLabHexR, 0x000001, 0};
    case 1:
        return {SBarGreen, PnlGreen, NLabGreen, NLabHexG, 0x000100, 1};
    default:
        return {SBarBlue, PnlBlue, NLabBlue, NLabHexB, 0x010000, 2};
    }
}

void TForm1::channelChanged(const Channel &channel, platform::ScrollBar *first,
                            platform::ScrollBar *second)
{
    // The nested handlers' redraws reach the screen together when the outermost returns.
    const platform::RepaintBatch batch(this);
    const int p = channel.bar->value();
    channel.panel->setColor(platform::TColor(p) * channel.unit);
    // 255 gives 100 and 128 gives 50.196…; the label rounds the shown value.
    channel.percent->setValue(double(p) / 255 * 100);
    channel.hex->setValue(p);

    const platform::TColor mix =
        platform::rgbColor(SBarRed->value(), SBarGreen->value(), SBarBlue->value());
    PnlTintara->setColor(mix);
    EdHtmlCode->setText(QStringLiteral("#") +
                        QString::fromLatin1(HexDigits(ColorToRRGGBB(mix), 6)));

    updateChannelAccessibleNames(channel);
    updateMixAccessibleName();

    // Setting the other bars re-enters this method through their handlers. Those nested calls set
    // bars that already hold p, and QScrollBar emits valueChanged only on a real change, so the
    // recursion ends after one level. For example, red moved to 200 sets green and blue to 200.
    if (CBoxGray->isChecked()) {
        first->setValue(p);
        second->setValue(p);
    }
}

void TForm1::SBarRedChange(QObject *)
{
    channelChanged(channel(0), SBarGreen, SBarBlue);
}

void TForm1::SBarGreenChange(QObject *)
{
    channelChanged(channel(1), SBarRed, SBarBlue);
}

void TForm1::SBarBlueChange(QObject *)
{
    // The order of the two other bars differs from the other handlers, but both are set to the
    // same value, so the result is the same.
    channelChanged(channel(2), SBarGreen, SBarRed);
}

void TForm1::CBoxGrayClick(QObject *)
{
    // Unticking changes nothing: the bars keep their current, equal values and move independently
    // from then on.
    if (!CBoxGray->isChecked()) {
        return;
    }
    // Red is the reference. Setting green re-enters channelChanged with the box checked and
    // already sets blue to red's value, so the next line then finds blue unchanged.
    SBarGreen->setValue(SBarRed->value());
    SBarBlue->setValue(SBarRed->value());
}

void TForm1::SBExitClick(QObject *)
{
    close();
}
