// SPDX-License-Identifier: MIT
// Writes the English language template: the language file that the program's own writer of
// missing texts produces when the program starts without one, both windows built and
// translated as at start, offscreen.
#include "app/AboutBox.h"
#include "app/mainfrm.h"
#include "hostlink/KdbDemonClient.h"
#include "translate/Lexaro2000.h"
#include "widgets/Application.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Answers every box that comes up, as a person closing it would; a message box is a failure.
class BoxCloser : public QObject
{
public:
    QStringList messages;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog != nullptr && event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                messages << box->text();
            }
            // Queued: the box is only being shown; its modal loop starts after this.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

int fail(const QString &message)
{
    std::fprintf(stderr, "make_template: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <template.itl>\n", argc > 0 ? argv[0] : "make_template");
        return 2;
    }
    const QString output = QFile::decodeName(argv[1]);
    // Nothing of the machine that builds may reach the template: no display, no host system,
    // no language of the user's.
    QTemporaryDir work;
    if (!work.isValid()) {
        return fail(QStringLiteral("no temporary folder: %1").arg(work.errorString()));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TORVANE_BUS_DIR", QFile::encodeName(work.filePath(QStringLiteral("bus"))));
    qputenv("TORVANE_REGISTRY", QFile::encodeName(work.filePath(QStringLiteral("none.reg"))));
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        qunsetenv(name);
    }
    // The writer names its file after the executable, in the current folder.
    QDir::setCurrent(work.path());

    platform::Application application(argc, argv);
    BoxCloser closer;
    application.installEventFilter(&closer);
    QString writeError;
    {
        auto form = std::make_unique<TForm1>(nullptr, [&](TForm1 &built) {
            built.clidemon->setAutoCreateItlFile(true);
            built.clidemon->setMultiStart(true); // no single-instance lock to take
            built.clidemon->Translator()->setOnWriteError(
                [&](const QString &message) { writeError = message; });
        });
        if (form->clidemon->Translator()->Dictionary().Count() != 0) {
            return fail(QStringLiteral("a language file was read"));
        }
        TFrmAbout about;
        form->FrmAbout = &about;
        form->show(); // the show handler looks up its keys and translates the About box
        form.reset(); // the host link goes with the window, and its engine writes the file
    }
    if (!closer.messages.isEmpty()) {
        return fail(closer.messages.join(QLatin1Char('\n')));
    }
    if (!writeError.isEmpty()) {
        return fail(writeError);
    }
    const QString written = work.filePath(TLexaro2000::ItlFileName());
    QFile::remove(output);
    if (!QFile::copy(written, output)) {
        return fail(QStringLiteral("cannot copy %1 to %2").arg(written, output));
    }
    return 0;
}
