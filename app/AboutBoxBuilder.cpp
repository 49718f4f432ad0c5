// SPDX-License-Identifier: MIT
#include "AboutBoxBuilder.h"

#include "AboutBox.h"
#include "FormBuilding.h"
#include "suite/UrlLab.h"
#include "widgets/Panel.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

using platform::Panel;

namespace {

// The description label starts with its own object name as its text. SetLanguageTexts replaces it
// after translation.
const QString kDescription = QStringLiteral("LblDescription");

// Every label is top-aligned whatever horizontal alignment is passed. Plain text format means a
// caption with markup characters is shown literally, never as rich text.
QLabel *label(QWidget *parent, const char *name, QRect bounds, const QString &text,
              Qt::Alignment alignment)
{
    auto *control = new QLabel(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(bounds);
    control->setText(text);
    control->setAlignment(alignment | Qt::AlignTop);
    control->setTextFormat(Qt::PlainText);
    return control;
}

// The raised inner bevel inside a lowered outer bevel gives the framed look shared by both panels
// of the box.
Panel *framedPanel(QWidget *parent, const char *name, QRect bounds)
{
    auto *panel = new Panel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(bounds);
    panel->setBevelInner(Panel::bvRaised);
    panel->setBevelOuter(Panel::bvLowered);
    return panel;
}

// All links share left 152, width 369 and height 16, so only the top differs. The 16-pixel height
// matches the 16-pixel steps FormShow uses when it moves them.
TUrlLab *link(QWidget *parent, const char *name, int top, const QString &caption,
              const QString &url)
{
    auto *link = new TUrlLab(parent);
    link->setObjectName(QLatin1String(name));
    link->setGeometry(152, top, 369, 16);
    link->setText(caption);
    link->setUrl(url);
    QFont normal = pixelFont(QStringLiteral("Courier New"), 13, true);
    link->setFont(normal);
    setTextColor(link, platform::clBlue);
    // The active font is a copy of the normal one, so the active state differs only by the
    // underline and the red colour.
    QFont active = normal;
    active.setUnderline(true);
    link->setFontActive(active);
    // The active colour goes through readableColor like the normal colour set by setTextColor, so
    // on a dark desktop palette both are lightened where needed.
    link->setFontActiveColor(readableColor(platform::clRed));
    return link;
}

void buildWindow(TFrmAbout &box)
{
    // The caption is marked like the other texts a language file replaces. setDialogFrame fixes
    // the size at 543 by 332.
    setDialogFrame(box, "FrmAbout", QStringLiteral("LX_About"), QSize(543, 332), Qt::Dialog,
                   pixelFont(QStringLiteral("Arial"), 13));
    setTextColor(&box, platform::clBlack);
}

void buildControls(TFrmAbout &box)
{
    box.Panel1 = framedPanel(&box, "Panel1", QRect(8, 10, 529, 127));
    box.LblName = label(box.Panel1, "LblName", QRect(8, 12, 513, 34), QStringLiteral("App. name"),
                        Qt::AlignHCenter);
    QFont nameFont = pixelFont(QStringLiteral("Arial"), 30, true);
    nameFont.setItalic(true);
    box.LblName->setFont(nameFont);
    setTextColor(box.LblName, platform::clMaroon);
    box.LblVersion = label(box.Panel1, "LblVersion", QRect(8, 50, 513, 16),
                           QStringLiteral("App. version"), Qt::AlignHCenter);
    box.LblAuthor =
        label(box.Panel1, "LblAuthor", QRect(8, 74, 513, 16), QString(), Qt::AlignHCenter);
    // Marked, so that the licence is told in the user's language too.
    box.LblCopyright =
        label(box.Panel1, "LblCopyright", QRect(8, 100, 513, 16),
              QStringLiteral("LX_Copyright \u00A9 2026 The Tintara developers. MIT License."),
              Qt::AlignHCenter);

    // The description fills the gap between the panels, 152 to 217, and wraps, because its text
    // length depends on the language chosen later.
    box.LblDescription =
        label(&box, "LblDescription", QRect(8, 152, 529, 65), kDescription, Qt::AlignHCenter);
    box.LblDescription->setWordWrap(true);
    box.LblDescription->setFont(pixelFont(QStringLiteral("Arial"), 13));
    setTextColor(box.LblDescription, platform::clMaroon);

    // Panel2 is 65 pixels high. FormShow positions the links against this height.
    box.Panel2 = framedPanel(&box, "Panel2", QRect(8, 224, 529, 65));
    // The lead-in is right-aligned in a 135-pixel column ending at 143, leaving 9 pixels before
    // the links start at 152.
    box.LblWebSite = label(box.Panel2, "LblWebSite", QRect(8, 8, 135, 49),
                           QStringLiteral("LblWebSite"), Qt::AlignRight);
    box.LblWebSite->setWordWrap(true);
    box.UrlLabVantixSuite =
        link(box.Panel2, "UrlLabVantixSuite", 8, QStringLiteral("Vantix Component Suite"),
             QStringLiteral("http://www.vantix-suite.example/"));
    box.UrlLabSimulations = link(box.Panel2, "UrlLabSimulations", 24, QStringLiteral("Simvara"),
                                 QStringLiteral("http://www.simvara.example/"));
    // The home-page link gets no URL here; SetProgramTexts supplies it. It stays hidden until
    // FormShow finds a caption it accepts.
    box.UrlLabHomepage =
        link(box.Panel2, "UrlLabHomepage", 40, QStringLiteral("LX_HomePage"), QString());
    box.UrlLabHomepage->setVisible(false);

    box.BButOK = new QPushButton(&box);
    box.BButOK->setObjectName(QStringLiteral("BButOK"));
    // The right edge 424 + 113 = 537 lines up with both panels' right edge, 8 + 529 = 537.
    box.BButOK->setGeometry(424, 296, 113, 33);
    box.BButOK->setText(QStringLiteral("LX_OK"));
    box.BButOK->setIcon(storedIcon(QStringLiteral(":/tintara/ok.png"), 21));
    box.BButOK->setIconSize(QSize(21, 21));
    // As the default button, OK is pressed by Enter from anywhere in the box.
    box.BButOK->setDefault(true);
}

} // namespace

void AboutBoxBuilder::build(TFrmAbout &box)
{
    buildWindow(box);
    buildControls(box);
    // Loaded runs on each link only after its caption, URL and fonts are all set, so it sees their
    // final stored values.
    for (TUrlLab *link : {box.UrlLabVantixSuite, box.UrlLabSimulations, box.UrlLabHomepage}) {
        link->Loaded();
    }
    // The OK click goes through bind, so BButOKClick receives the button as its sender and its
    // exceptions are shown rather than passed into Qt.
    bind(box.BButOK, &QPushButton::clicked, box, &TFrmAbout::BButOKClick);
}
