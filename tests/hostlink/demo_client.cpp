// SPDX-License-Identifier: MIT
// A small program with a host-link component on its window, for the whole-program tests.
// Environment: DEMO_USE_SERVER (default 1), DEMO_MULTISTART (default 0), DEMO_DENY_QUIT
// (default 0), DEMO_NESTED_CODE (a command code whose arrival makes the handler ask the server
// for DEMO_NESTED_SETTING while the message is handled), DEMO_AS_USER (a user id to run as
// once loaded; only root can). Requests come as tab-separated lines
// on standard input; every event and result is one line on standard output.
#include "common/ModalWatcher.h"
#include "core/Local8Bit.h"
#include "core/Termination.h"
#include "hostformat/CommandCodes.h"
#include "hostlink/KdbDemonClient.h"
#include "widgets/Application.h"

#include "translate/Lexaro2000.h"
#include <QMessageBox>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

// Flushes after every line so that a test reading the pipe sees each event as soon as it happens,
// not only when the buffer fills or the program ends.
void say(const std::string &line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// An unset or empty variable gives the fallback. Any other value except exactly "0" counts as
// true, so "no" or "false" also turn the flag on.
bool flag(const char *name, bool fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value != "0";
}

// Always eight lowercase hex digits, zero-padded; for example 0x77 gives "00000077". The 16-byte
// buffer leaves room for the terminator.
std::string hex(quint32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Joins the items with '|' and puts no separator before the first one: {"a","b"} gives "a|b", and
// an empty list gives "".
std::string joined(const std::vector<std::string> &items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : "|") + items[i];
    }
    return text;
}

// A null entity prints "none". Otherwise it prints the handle in hex, the lock handle in decimal,
// then the stored exe name and title, all separated by single spaces.
std::string describe(const std::unique_ptr<TEntity> &entity)
{
    if (!entity) {
        return "none";
    }
    return hex(entity->Handle) + " " + std::to_string(entity->LockHandle) + " " +
           entity->storedExeName() + " " + entity->storedTitle();
}

// The component as the program uses it; it also tells when a quit notice was sent.
class DemoClient : public TkdbDemonClient
{
public:
    using TkdbDemonClient::TkdbDemonClient;

    // Prints the quit message's date and time stamps before the base handler runs, so this line
    // comes before any line that the base handler's events print for the same message.
    void HandleMessage(std::unique_ptr<TMentaroMessageStream> &message) override
    {
        if (message->Command == kdbQuit) {
            say("quit-stamp date=" + std::to_string(message->Date) +
                " time=" + std::to_string(message->Time));
        }
        TkdbDemonClient::HandleMessage(message);
    }
};

// Reads tab-separated requests from standard input and prints one result per request. It is
// parented to the window, so it is deleted together with the window.
class Driver : public QObject
{
public:
    Driver(TkdbDemonClient *client, QWidget *window)
        : QObject(window), m_client(client), m_window(window)
    {
        // The notifier fires whenever stdin is readable. Each read runs inside
        // platform::runGuarded.
        auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, notifier] { platform::runGuarded([&] { readInput(notifier); }); });
    }

private:
    void readInput(QSocketNotifier *notifier)
    {
        char buffer[4096];
        // Reads up to 4096 bytes. A request may arrive split across several reads, which is why
        // bytes accumulate in m_pending.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // On end of input or a read error, the notifier is disabled so it stops firing for a dead
        // descriptor, and the window is scheduled for deletion.
        if (got <= 0) {
            notifier->setEnabled(false);
            say("stdin closed");
            m_window->deleteLater();
            return;
        }
        m_pending.append(buffer, got);
        qsizetype end;
        // Only complete lines are run; anything after the last newline waits for the next read.
        // For example, "env\tA\nma" runs "env" with argument "A" and keeps "ma".
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            run(line.split('\t'));
        }
    }

    // QList::value returns an empty array for a missing index, so an absent argument becomes "".
    // Each request prints a "request" line followed by exactly one "result" or "error" line. Only
    // std::exception is caught.
    void run(const QList<QByteArray> &fields)
    {
        const std::string command = fields.value(0).toStdString();
        const auto arg = [&](int i) { return fields.value(i).toStdString(); };
        say("request " + command);
        try {
            say("result " + command + " " + perform(command, arg));
        } catch (const std::exception &error) {
            say("error " + command + " " + error.what());
        }
    }

    // Matches the first field against fixed command names. A name that matches none of them gives
    // "unknown".
    std::string perform(const std::string &command, const std::function<std::string(int)> &arg)
    {
        if (command == "env") {
            return m_client->GetEnvValue(arg(1));
        }
        if (command == "map") {
            return m_client->MapFileName(arg(1));
        }
        if (command == "query") {
            return m_client->QueryServerString(arg(1));
        }
        if (command == "title") {
            return describe(m_client->FindPeerByTitle(arg(1)));
        }
        if (command == "handle") {
            // The handle is parsed as hex. Text that std::stoul cannot parse throws, and run
            // reports it as an "error" line.
            return describe(m_client->FindPeerByHandle(std::stoul(arg(1), nullptr, 16)));
        }
        if (command == "file") {
            // Prints the stream's size and then its whole content, or "none" when the client
            // returns no stream.
            const auto stream = m_client->GetFileStream(arg(1));
            return stream ? std::to_string(stream->size()) + " " + stream->readAll().toStdString()
                          : std::string("none");
        }
        if (command == "exec") {
            // Fields 1 and 2 are passed as the name and parameters. The wait flag is true only for
            // the exact text "1".
            return std::to_string(m_client->Execute(arg(1), arg(2), arg(3) == "1", 0));
        }
        if (command == "params") {
            std::vector<std::string> entries;
            // Runs from 0 through ParamCount inclusive, so entry 0 (ParamStr(0)) is listed too.
            // When ParamCount is -1, the loop runs zero times.
            for (int i = 0; i <= m_client->ParamCount(); ++i) {
                entries.push_back(m_client->ParamStr(i));
            }
            return std::to_string(m_client->ParamCount()) + " " + joined(entries);
        }
        if (command == "paramstr") {
            return m_client->ParamStr(std::stoi(arg(1)));
        }
        if (command == "pending") {
            return std::to_string(m_client->PendingReplyCount());
        }
        if (command == "translate") {
            std::string value;
            m_client->Translator()->Translate(arg(1), {}, value);
            return value;
        }
        if (command == "close") {
            // deleteLater lets this "closing" result be printed before the window and its children
            // are destroyed.
            m_window->deleteLater();
            return "closing";
        }
        return "unknown";
    }

    TkdbDemonClient *m_client;
    QWidget *m_window;
    QByteArray m_pending;
};

void connectEvents(TkdbDemonClient *client)
{
    client->OnParamsChange = [](TkdbCustomDemon *sender) {
        say("params-change " + joined(sender->Params()));
    };
    client->OnQuitMsgReceived = [](TkdbCustomDemon *, bool serverDown, bool &allowQuit) {
        // Read again at every notice rather than once at start, so the environment at the moment
        // of the notice decides the answer.
        allowQuit = !flag("DEMO_DENY_QUIT", false);
        say("quit-notice server-down=" + std::to_string(serverDown) +
            " allow=" + std::to_string(allowQuit));
    };
    // toUInt gives 0 when the variable is unset or not a number, and a code of 0 turns the nested
    // request off (see the check below).
    const quint32 nestedCode = qgetenv("DEMO_NESTED_CODE").toUInt();
    client->OnGotAMessage = [nestedCode](TkdbCustomDemon *sender, TMentaroMessageStream &msg) {
        const QByteArray payload = msg.RemainingContent();
        say("message " + std::to_string(msg.Command) + " from " + hex(msg.Sender.Handle) +
            " payload " + payload.toStdString());
        if (msg.Command == nestedCode && nestedCode != 0) {
            // Sends a request to the server while the current message is still being handled, so
            // its reply has to arrive during this handler.
            say("nested " + sender->GetEnvValue(qgetenv("DEMO_NESTED_SETTING").toStdString()));
        }
    };
}

} // namespace

int main(int argc, char **argv)
{
    // Tells Qt not to quit the application when its last window closes.
    platform::Application application(argc, argv);
    // Its window is never shown, so the first message box to close would otherwise be the
    // last window closed and end the program before the next one is seen.
    application.setQuitOnLastWindowClosed(false);
    // Every message box that opens is reported with its text.
    new ModalWatcher(
        [](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                say("messagebox " + box->text().toStdString());
            }
        },
        &application);
    int status = 0;
    {
        // The window is never shown. It is the client's parent, so deleting it also deletes the
        // client and the Driver.
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setObjectName(QStringLiteral("Form1"));
        try {
            auto *client = new DemoClient(window);
            client->setObjectName(QStringLiteral("clidemon"));
            // These properties are set before Loaded, the point where the client acts on them.
            client->setProperty("AutoTranslate", true);
            client->setProperty("AutoCreateItlFile", false);
            client->setProperty("MultiStart", flag("DEMO_MULTISTART", false));
            client->setProperty("UseTorvaneServer", flag("DEMO_USE_SERVER", true));
            connectEvents(client);
            // The handles are printed before Loaded: the tests show that OwnEntity and
            // ServerEntity handles already exist right after construction.
            say("handle " + hex(client->OwnEntity.Handle) + " server " +
                hex(client->ServerEntity.Handle) + " title " + client->OwnEntity.Title());
            client->Loaded();
            // When Loaded asks for termination, the program exits with the platform's termination
            // code without entering the event loop.
            if (client->terminationRequested()) {
                say("terminating");
                delete window;
                say("exit");
                return platform::terminationExitCode();
            }
            // The Driver is created only after Loaded succeeded, so no request can reach a client
            // that has not been loaded.
            new Driver(client, window);
            // Another user's instance, whose window was made while it could still write here.
            if (const QByteArray user = qgetenv("DEMO_AS_USER"); !user.isEmpty()) {
                // Runs after the window and client exist. A failed setuid is only reported, and
                // the program goes on under its current user.
                if (::setuid(uid_t(user.toUInt())) != 0) {
                    say("setuid failed");
                }
            }
            say("running lock=" + std::to_string(client->OwnEntity.LockHandle != 0));
        } catch (const std::exception &error) {
            // Any exception during construction or Loaded ends the program with status 1 after the
            // window is deleted.
            say("loaded-error " + std::string(error.what()));
            delete window;
            say("exit");
            return 1;
        }
        // The window may already have been deleted by a "close" request or by end of input.
        // QPointer then becomes null, and deleting null does nothing.
        QPointer<QWidget> alive(window);
        status = QApplication::exec();
        delete alive.data();
    }
    say("exit");
    return status;
}
