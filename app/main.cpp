// SPDX-License-Identifier: MIT
#include "AboutBox.h"
#include "core/Termination.h"
#include "core/TerminationSignals.h"
#include "hostlink/KdbDemonClient.h"
#include "mainfrm.h"
#include "widgets/Application.h"

#include <QGuiApplication>
#include <memory>

int main(int argc, char *argv[])
{
    platform::Application application(argc, argv);
    // Names the desktop entry, so that a dock shows its icon and groups the window with it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tintara.Tintara"));
    // A logout, a kill or Ctrl+C ends the program as its Exit button does: it unregisters, and
    // its window files and single-instance lock go with it.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, &application,
                     [] { platform::requestTermination(); });

    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (const std::exception &error) {
        // Without its main window the program has nothing to show.
        platform::Application::showException(error);
        return 1;
    }
    // A second start has handed its command line to the first (or found it not answering)
    // and ends here.
    if (platform::terminationRequested()) {
        return platform::terminationExitCode();
    }

    TFrmAbout about;
    form->FrmAbout = &about;
    form->show();
    // A quit notice that came while the start-up About box was up ended that box; the main
    // loop must not start after it.
    const int result = platform::terminationRequested() ? 0 : application.exec();
    // The main window goes first, as it refers to the About box.
    form.reset();
    return result;
}
