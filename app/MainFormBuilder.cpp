// SPDX-License-Identifier: MIT
#include "MainFormBuilder.h"

#include "FormBuilding.h"
#include "hostlink/KdbDemonClient.h"
#include "mainfrm.h"
#include "numlab/NumLab.h"
#include "widgets/Application.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBar.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

using platform::Panel;
using platform::ScrollBar;
using platform::TColor;

namespace {

QToolButton *speedButton(QWidget *parent, const char *name, QRect bounds, const QString &caption,
                         const QIcon &glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(bounds);
    button->setText(caption);
    button->setIcon(glyph);
    // The icon size is the first size the glyph was added with: 21 for Exit and 20 for About. An
    // icon with no sizes would give an empty QSize.
    button->setIconSize(glyph.availableSizes().value(0));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    return button;
}

TNumLab *numLab(QWidget *parent, const char *name, QRect bounds)
{
    auto *label = new TNumLab(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(bounds);
    return label;
}

// The text colour is computed once, from black against the desktop palette current at build time.
// The caption text and the number text share it, on a button-face background.
void setCommonLabelSettings(TNumLab *label)
{
    label->setAlignment(platform::taCenter);
    label->setFrameStyle(numlab::fsLowered);
    label->setColorScheme(numlab::csBWG);
    label->setColorLabBakG(platform::clBtnFace);
    label->setColorOutBakG(platform::clBtnFace);
    const TColor text =
        platform::readableOnButtonFace(platform::clBlack, QGuiApplication::palette());
    label->setColorLabText(text);
    label->setColorOutText(text);
    label->setComma(false);
    label->setEmpty(false);
    label->setForcePlusSign(false);
    label->setTransparent(false);
    label->setOverflowIndicator(QStringLiteral("*********"));
    label->setStateText(QStringLiteral("undefined"));
    label->setDTFormat(QStringLiteral("mmm-dd, yyyy"));
    label->setLeftTextAlignment(platform::taRightJustify);
    label->setRightTextAlignment(platform::taLeftJustify);
}

// The value is shown in fixed point with no decimals between the caption and "%". The start value
// 50 matches what channelChanged computes for the bar's 128: 128 / 255 * 100 = 50.2, shown as 50.
TNumLab *percentLabel(QWidget *parent, const char *name, int top, const QString &caption)
{
    TNumLab *label = numLab(parent, name, QRect(8, top, 160, 24));
    setCommonLabelSettings(label);
    label->setDisplayType(numlab::dtFixP);
    label->setPrecision(0);
    label->setLeftText(caption);
    label->setRightText(QStringLiteral("%"));
    label->setLeftSpace(50);
    label->setLabelWidth(60);
    label->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    label->setValue(50);
    return label;
}

// Two hex digits and a start value of 128 show "80", matching the bar's stored 128.
TNumLab *hexLabel(QWidget *parent, const char *name, int top)
{
    TNumLab *label = numLab(parent, name, QRect(392, top, 42, 48));
    setCommonLabelSettings(label);
    label->setDisplayType(numlab::dtHex);
    label->setPrecision(2);
    label->setLeftText(QString());
    label->setRightText(QString());
    label->setLeftSpace(1);
    label->setLabelWidth(36);
    label->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 20));
    label->setValue(128);
    return label;
}

// The range 0 to 255 is one byte per channel. A page step of 1 makes a click in the trough move
// the bar by one, like an arrow.
ScrollBar *channelBar(QWidget *parent, const char *name, int top)
{
    auto *bar = new ScrollBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setGeometry(8, top, 185, 20);
    bar->setRange(0, 255);
    bar->setPageStep(1);
    bar->setValue(128);
    return bar;
}

// The panel shows a white letter on its stored colour until channelChanged sets the colour from
// the bar value times the channel's unit.
Panel *channelPanel(QWidget *parent, const char *name, int top, const QString &caption,
                    TColor color)
{
    auto *panel = new Panel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(200, top, 185, 48);
    panel->setCaption(caption);
    panel->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 20));
    setTextColor(panel, platform::clWhite);
    panel->setColor(color);
    return panel;
}

// The separate disabled picture is used whenever the button is disabled, instead of a greyed copy
// made by Qt.
QIcon aboutGlyph()
{
    QIcon glyph = storedIcon(QStringLiteral(":/tintara/about.png"), 20);
    glyph.addFile(QStringLiteral(":/tintara/about-disabled.png"), QSize(20, 20), QIcon::Disabled);
    return glyph;
}

void buildWindow(TForm1 &form)
{
    setDialogFrame(form, "Form1", QStringLiteral("Tintara"), QSize(440, 568), Qt::Window,
                   pixelFont(QStringLiteral("MS Sans Serif"), 13));
}

void buildControls(TForm1 &form)
{
    form.Panel1 = new Panel(&form);
    form.Panel1->setObjectName(QStringLiteral("Panel1"));
    form.Panel1->setGeometry(0, 0, 440, 41);
    form.SBExit =
        speedButton(form.Panel1, "SBExit", QRect(8, 5, 105, 29), QStringLiteral("LX_Exit"),
                    storedIcon(QStringLiteral(":/tintara/exit.png"), 21));
    // Marked like the captions, so that a language file reaches every text a user sees.
    form.SBExit->setToolTip(QStringLiteral("LX_Exit"));
    // About starts at 120, 7 pixels right of Exit's right edge at 8 + 105 = 113.
    form.SBAbout = speedButton(form.Panel1, "SBAbout", QRect(120, 5, 105, 29),
                               QStringLiteral("LX_About"), aboutGlyph());

    // Unchecked at start, so the three bars move independently until the user ticks it.
    form.CBoxGray = new QCheckBox(&form);
    form.CBoxGray->setObjectName(QStringLiteral("CBoxGray"));
    form.CBoxGray->setGeometry(8, 56, 161, 17);
    form.CBoxGray->setText(QStringLiteral("LX_Gray Scale"));
    form.CBoxGray->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    form.CBoxGray->setChecked(false);

    // Each channel row has the percent label at its top and the bar 26 pixels below, with the
    // panel and the hex label beside both. Rows are 64 pixels apart: 86, 150, 214.
    form.NLabRed = percentLabel(&form, "NLabRed", 86, QStringLiteral("LX_Red"));
    form.SBarRed = channelBar(&form, "SBarRed", 112);
    form.PnlRed = channelPanel(&form, "PnlRed", 86, QStringLiteral("R"), platform::clMaroon);
    form.NLabHexR = hexLabel(&form, "NLabHexR", 86);
    form.NLabGreen = percentLabel(&form, "NLabGreen", 150, QStringLiteral("LX_Green"));
    form.SBarGreen = channelBar(&form, "SBarGreen", 176);
    form.PnlGreen = channelPanel(&form, "PnlGreen", 150, QStringLiteral("G"), platform::clGreen);
    form.NLabHexG = hexLabel(&form, "NLabHexG", 150);
    form.NLabBlue = percentLabel(&form, "NLabBlue", 214, QStringLiteral("LX_Blue"));
    form.SBarBlue = channelBar(&form, "SBarBlue", 240);
    form.PnlBlue = channelPanel(&form, "PnlBlue", 214, QStringLiteral("B"), platform::clNavy);
    form.NLabHexB = hexLabel(&form, "NLabHexB", 214);

    // Marked, so that the translation walk gives them in the user's language.
    form.SBarRed->setAccessibleName(QStringLiteral("LX_Red intensity"));
    form.SBarGreen->setAccessibleName(QStringLiteral("LX_Green intensity"));
    form.SBarBlue->setAccessibleName(QStringLiteral("LX_Blue intensity"));

    form.PnlTintara = new Panel(&form);
    form.PnlTintara->setObjectName(QStringLiteral("PnlTintara"));
    form.PnlTintara->setGeometry(8, 272, 425, 257);
    form.PnlTintara->setColor(platform::clGray);

    form.Label1 = new QLabel(&form);
    form.Label1->setObjectName(QStringLiteral("Label1"));
    form.Label1->setGeometry(8, 539, 151, 16);
    form.Label1->setText(QStringLiteral("LX_HTML Color Code"));
    form.Label1->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));

    // The edit is read-only, so the code can be selected and copied but not typed over. Its start
    // text matches three bars at 128, each giving "80".
    form.EdHtmlCode = new QLineEdit(&form);
    form.EdHtmlCode->setObjectName(QStringLiteral("EdHtmlCode"));
    form.EdHtmlCode->setGeometry(144, 536, 81, 24);
    form.EdHtmlCode->setReadOnly(true);
    form.EdHtmlCode->setFont(pixelFont(QStringLiteral("Courier"), 13));
    form.EdHtmlCode->setText(QStringLiteral("#808080"));
}

void setTabOrder(TForm1 &form)
{
    // Only bars, check box and edit are in the chain, since the speed buttons take no focus. Focus
    // starts on the red bar.
    QWidget::setTabOrder(form.SBarRed, form.SBarGreen);
    QWidget::setTabOrder(form.SBarGreen, form.SBarBlue);
    QWidget::setTabOrder(form.SBarBlue, form.CBoxGray);
    QWidget::setTabOrder(form.CBoxGray, form.EdHtmlCode);
    form.SBarRed->setFocus();
}

// The host link sits on the window as it is stored: it translates the window when loaded and
// runs without the host server unless a textbook starts the program through it.
void buildHostLink(TForm1 &form)
{
    // As a child of the form, the host link is deleted with the window.
    form.clidemon = new TkdbDemonClient(&form);
    form.clidemon->setObjectName(QStringLiteral("clidemon"));
    form.clidemon->setAutoTranslate(true);
    // A normal run writes no language file. make_template turns this on through beforeLoad to
    // produce the template.
    form.clidemon->setAutoCreateItlFile(false);
    form.clidemon->setMultiStart(false);
    form.clidemon->setUseTorvaneServer(false);
}

void bindHandlers(TForm1 &form)
{
    bind(form.SBAbout, &QToolButton::clicked, form, &TForm1::SBAboutClick);
    // OnParamsChange is a plain callback rather than a Qt signal, so it is wrapped in runGuarded
    // by hand, as bind does for signals.
    form.clidemon->OnParamsChange = [&form](TkdbCustomDemon *sender) {
        platform::runGuarded([&] { form.clidemonParamsChange(sender); });
    };
    // valueChanged fires for setValue calls as well as user moves, so the grey-scale syncing in
    // channelChanged re-enters these handlers.
    bind(form.SBarRed, &QScrollBar::valueChanged, form, &TForm1::SBarRedChange);
    bind(form.SBarGreen, &QScrollBar::valueChanged, form, &TForm1::SBarGreenChange);
    bind(form.SBarBlue, &QScrollBar::valueChanged, form, &TForm1::SBarBlueChange);
    bind(form.CBoxGray, &QCheckBox::toggled, form, &TForm1::CBoxGrayClick);
    bind(form.SBExit, &QToolButton::clicked, form, &TForm1::SBExitClick);
    // The two buttons take no focus; the desktop's usual keys reach them from the keyboard.
    bind(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &form), &QShortcut::activated, form,
         &TForm1::SBExitClick);
    // The shortcut is parented to the form, so F1 works while any child has focus, and the
    // shortcut is deleted with the window.
    bind(new QShortcut(QKeySequence(Qt::Key_F1), &form), &QShortcut::activated, form,
         &TForm1::SBAboutClick);
}

} // namespace

void MainFormBuilder::build(TForm1 &form, const std::function<void(TForm1 &)> &beforeLoad)
{
    buildWindow(form);
    buildControls(form);
    buildHostLink(form);
    // The tab order and initial focus are set before the handlers are bound, so nothing reacts to
    // this setup.
    setTabOrder(form);
    bindHandlers(form);
    // The buddy makes Label1's mnemonic move focus to the code field.
    form.Label1->setBuddy(form.EdHtmlCode);
    // The plain constructor passes an empty function, so only callers such as make_template change
    // settings here.
    if (beforeLoad) {
        beforeLoad(form);
    }
    // Loading translates the window, so from here on Label1 holds the caption in the user's
    // language; the next line depends on that.
    form.clidemon->Loaded();
    // After the translation, so that the field is announced by its caption's words.
    form.EdHtmlCode->setAccessibleName(form.Label1->text());
    // The wordings must be translated first: updateAccessibleNames fills them with the current
    // values, and run before translation it would use empty wordings.
    form.TranslateAccessibleNames();
    form.updateAccessibleNames();
}
