// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TUrlLab;
namespace platform {
class Panel;
}

// The About box: the program's name, version and description, and links to its web pages.
// It doubles as the start-up screen.
class TFrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget *parent = nullptr);

    platform::Panel *Panel1 = nullptr;
    QLabel *LblName = nullptr;
    QLabel *LblVersion = nullptr;
    QLabel *LblAuthor = nullptr;
    QLabel *LblCopyright = nullptr;
    QLabel *LblDescription = nullptr;
    platform::Panel *Panel2 = nullptr;
    QLabel *LblWebSite = nullptr;
    TUrlLab *UrlLabVantixSuite = nullptr;
    TUrlLab *UrlLabSimulations = nullptr;
    TUrlLab *UrlLabHomepage = nullptr;
    QPushButton *BButOK = nullptr;

    // The texts the box gets at start: the program's name and version and the home page's
    // address; then, once the box is translated, the lead-in and the description in German
    // or English, which the language file does not carry.
    void SetProgramTexts(const QString &homePageUrl);
    void SetLanguageTexts(bool german);

    void FormShow(QObject *Sender);
    void BButOKClick(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
};
