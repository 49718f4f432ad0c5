// SPDX-License-Identifier: MIT
#include "AboutBox.h"

#include "AboutBoxBuilder.h"
#include "suite/UrlLab.h"
#include "widgets/Application.h"

#include <QLabel>
#include <QScreen>

namespace {

// The lead-ins and descriptions are not in the language file, so SetLanguageTexts picks one of
// these pairs itself; any language other than German gets the English pair.
const QString kEnglishLeadIn =
    QStringLiteral("More information can be found at the following Web sites:");
const QString kGermanLeadIn =
    QStringLiteral("Mehr Informationen finden Sie auf folgenden Webseiten:");
const QString kEnglishDescription = QStringLiteral(
    "This program lets you mix the basic colours red, green and blue. It is a simulation "
    "developed by Zantro and used in various electronic textbooks. The software is based on "
    "the Vantix Component Suite.");
const QString kGermanDescription = QStringLiteral(
    "Das Programm zum Mischen der Grundfarben Rot, Gr\u00FCn und Blau wurde von Zantro "
    "entwickelt und wird in verschiedenen interaktiven elektronischen Lehrb\u00FCchern "
    "eingesetzt. Die Software basiert auf der Vantix Component Suite.");

} // namespace

// The builder creates every child control and binds the OK button, so the member pointers that the
// setters and FormShow dereference are set before any of them can run.
TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent)
{
    AboutBoxBuilder::build(*this);
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    // Centred each time, as the box is shown again from the main window.
    if (screen() != nullptr) {
        // Centring the frame geometry rather than the client area keeps the title bar inside the
        // screen's available area, which leaves out panels and docks.
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    // runGuarded handles an exception thrown by FormShow, so it does not escape into Qt's event
    // dispatch. The base handler runs afterwards.
    platform::runGuarded([this] { FormShow(this); });
    QDialog::showEvent(event);
}

void TFrmAbout::SetProgramTexts(const QString &homePageUrl)
{
    LblName->setText(QStringLiteral("Tintara"));
    LblVersion->setText(QStringLiteral("Version 1.0"));
    UrlLabHomepage->setUrl(homePageUrl);
}

void TFrmAbout::SetLanguageTexts(bool german)
{
    LblWebSite->setText(german ? kGermanLeadIn : kEnglishLeadIn);
    LblDescription->setText(german ? kGermanDescription : kEnglishDescription);
}

void TFrmAbout::FormShow(QObject *)
{
    const QString homePage = UrlLabHomepage->text();
    // The caption is read, not the URL that SetProgramTexts sets. An empty caption, or one that is
    // still exactly "HomePage", hides the link.
    if (homePage != QStringLiteral("HomePage") && !homePage.isEmpty()) {
        UrlLabHomepage->setVisible(true);
        // With three links they stack at 8, 24 and 40, 16 pixels apart; 40 is the home-page link's
        // stored top.
        UrlLabVantixSuite->move(UrlLabVantixSuite->x(), 8);
        UrlLabSimulations->move(UrlLabSimulations->x(), 24);
    } else {
        // The two remaining links sit in the middle of their panel.
        UrlLabHomepage->setVisible(false);
        // Both links move down by 8 pixels. The pair then spans 16 to 48 in the 65-pixel-high
        // panel.
        UrlLabVantixSuite->move(UrlLabVantixSuite->x(), 16);
        UrlLabSimulations->move(UrlLabSimulations->x(), 32);
    }
}

void TFrmAbout::BButOKClick(QObject *)
{
    // For a box opened with exec(), closing it hides it and ends that modal loop, so control
    // returns to the main window's caller.
    close();
}
