// SPDX-License-Identifier: MIT
#include "widgets/Application.h"

#include "core/ApplicationTitle.h"
#include "core/Local8Bit.h"
#include "core/ProgramArguments.h"
#include "core/Termination.h"
#include "widgets/Fonts.h"

#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Each modal box runs a loop of its own inside the one below it; ending them all lets every
// caller return, so a program asked to end never waits for a person to close a box.
void rejectVisibleDialogs()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
}

// The toolkit gets the program's path alone; the rest of the command line is the host
// link's, and options such as -reverse or -style would otherwise be taken out and obeyed.
struct ToolkitArguments
{
    int argc = 0;
    char *argv[2] = {nullptr, nullptr};
};

ToolkitArguments &toolkitArguments()
{
    static ToolkitArguments arguments;
    return arguments;
}

int &toolkitArgc(int argc, char **argv)
{
    setProgramArguments(argc, argv);
    ToolkitArguments &arguments = toolkitArguments();
    arguments.argc = argc > 0 ? 1 : 0;
    arguments.argv[0] = argc > 0 ? argv[0] : nullptr;
    return arguments.argc;
}

QStringList &pendingErrors()
{
    static QStringList messages;
    return messages;
}

bool &flushScheduled()
{
    static bool scheduled = false;
    return scheduled;
}

void showPendingErrors()
{
    flushScheduled() = false;
    // Taken first: a box runs a loop of its own, in which further errors may be queued.
    const QStringList messages = std::exchange(pendingErrors(), {});
    for (const QString &message : messages) {
        Application::showError(message);
    }
}

void writePendingErrors()
{
    const QStringList messages = std::exchange(pendingErrors(), {});
    for (const QString &message : messages) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
    flushScheduled() = false;
}

// Every application object, also a plain one in a test, reports through the queue.
void installErrorQueue()
{
    setErrorSink(&Application::postError);
    qAddPostRoutine(writePendingErrors);
}
Q_COREAPP_STARTUP_FUNCTION(installErrorQueue)

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(toolkitArgc(argc, argv), toolkitArguments().argv)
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
        postError(fromLocal8Bit(error.what()));
    } catch (...) {
        postError(QStringLiteral("Unknown error"));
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

void Application::postError(const QString &message)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || QCoreApplication::closingDown()) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    pendingErrors().append(message);
    if (!flushScheduled()) {
        flushScheduled() = true;
        QMetaObject::invokeMethod(application, &showPendingErrors, Qt::QueuedConnection);
    }
}

void Application::showException(const std::exception &error)
{
    // Our messages are bytes in the system's 8-bit encoding, like every other text.
    showError(fromLocal8Bit(error.what()));
}

} // namespace platform
