// SPDX-License-Identifier: MIT
#include "ControlClient.h"
#include "MentaroServer.h"
#include "ServerOptions.h"
#include "bus/MessageBus.h"
#include "core/BrokenPipe.h"
#include "core/ErrorReport.h"
#include "core/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// A settings file that cannot be read throws here before any window exists, and main reports it
// and exits with 1.
int serve(const ServerOptions &options)
{
    const QString contentPath =
        options.contentDirectory.isEmpty() ? QDir::currentPath() : options.contentDirectory;
    ServerSettings settings = options.settingsFile.isEmpty()
                                  ? ServerSettings()
                                  : ServerSettings::fromFile(options.settingsFile);
    // Clients count as alive while their window exists. Programs are started with QProcess.
    ServerCore core(ContentDirectory(contentPath), std::move(settings), &platform::isWindow,
                    &StartDetached);
    // Throws when a server with this suffix already runs, which also ends with exit code 1.
    TMentaroServer server(options.suffix, std::move(core), stdout);
    platform::TerminationSignals terminationSignals;
    // The server is the connection's context, so the slot is dropped once the server is gone. Quit
    // notices go out before the event loop is told to end.
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, &server,
                     [&server](int signalNumber) {
                         platform::runGuarded([&] {
                             std::fprintf(stdout, "signal %d: shutting down\n", signalNumber);
                             std::fflush(stdout);
                             server.Shutdown();
                             QCoreApplication::quit();
                         });
                     });
    // The startup line with the window handle, suffix, content directory and bus directory.
    std::fprintf(stdout, "mentaro-server: window %08x, suffix %s, content %s, bus %s\n",
                 server.handle(), options.suffix.c_str(),
                 server.core().content().path().toLocal8Bit().constData(),
                 platform::busDirectory().toLocal8Bit().constData());
    std::fflush(stdout);
    // Runs until a termination signal calls quit.
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // The log may go to a reader that leaves early (`mentaro-server | head`); the server
    // runs on without it.
    platform::ignoreBrokenPipes();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mentaro-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTARA_VERSION));
    try {
        // Any parse error becomes the message printed by the catch below, with exit code 1.
        const ServerOptions options = ServerOptions::parse(QCoreApplication::arguments());
        switch (options.mode) {
        case ServerOptions::Mode::Help:
            std::fputs(ServerOptions::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        case ServerOptions::Mode::Version:
            std::fprintf(stdout, "%s %s\n",
                         QCoreApplication::applicationName().toLocal8Bit().constData(),
                         QCoreApplication::applicationVersion().toLocal8Bit().constData());
            return 0;
        case ServerOptions::Mode::Serve:
            return serve(options);
        // The remaining modes send a single message to a client and end.
        default:
            return RunControlClient(options, stdout, stderr);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mentaro-server: %s\n", error.what());
        return 1;
    }
}
