#include "Application.h"

#include "ApplicationTitle.h"
#include "Cp1252.h"
#include "Fonts.h"
#include "Termination.h"

#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

namespace platform {

namespace {

// Each modal box runs a loop of its own inside the one below it; ending them all lets every
// caller return, so a program asked to end never waits for a person to close a box.
void rejectVisibleDialogs()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installFontSubstitutions();
    // The classic desktop's default face, also for the widgets' first text layouts.
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    setModalLoopCloser(rejectVisibleDialogs);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

void Application::showError(const QString &message)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), applicationTitle(), message);
}

void Application::showException(const std::exception &error)
{
    // Our messages are Windows-1252 bytes like every other text of the program.
    showError(fromCp1252(error.what()));
}

} // namespace platform
