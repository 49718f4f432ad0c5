// SPDX-License-Identifier: MIT
#pragma once

#include "core/ErrorReport.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QString>
#include <exception>

namespace platform {

// The application object: an exception that escapes one of our event handlers is shown in
// a message box and the program goes on. The box comes up from the event loop, never from
// where the error was caught, so no modal loop runs inside painting, layout or a bus callback.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the message the way the top-level handler does; without a running GUI it goes
    // to standard error, so no error is ever swallowed.
    static void showError(const QString &message);
    static void showException(const std::exception &error);
    // Queues the message; the event loop shows it with showError. Messages still queued when
    // the application object goes away are written to standard error, never dropped.
    static void postError(const QString &message);
};

} // namespace platform
