// SPDX-License-Identifier: MIT
#include "ControlClient.h"

#include "bus/MessageBus.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/MentaroMessageStream.h"
#include "hostformat/ParamsText.h"
#include "hostformat/ServerDiscovery.h"

#include <optional>

namespace {

const char *const ControlWindowClassName = "ThisIsTheMentaroServerControlWindowClass";

// Parameter mode sends the parameters as text. Quit mode sends one byte, 1 when serverDown is set
// and 0 otherwise. Any other mode sends options.command with its payload unchanged.
TMentaroMessageStream buildMessage(const ServerOptions &options)
{
    TMentaroMessageStream message;
    std::string payload;
    switch (options.mode) {
    case ServerOptions::Mode::SendParams:
        message.Command = kdbParams;
        payload = ParamsToText(options.params);
        break;
    case ServerOptions::Mode::SendQuit:
        message.Command = kdbQuit;
        payload = std::string(1, options.serverDown ? '\1' : '\0');
        break;
    default:
        message.Command = options.command;
        payload = options.payload;
        break;
    }
    message.Write(payload.data(), static_cast<qint64>(payload.size()));
    return message;
}

// The client's window as the server knows it by its title; 0 when none is registered.
quint32 askServerForClient(quint32 server, platform::BusWindow &window, const std::string &title,
                           std::FILE *err)
{
    // The request carries kdbFindPeer, a byte that selects look-up by title, and the title, and is
    // stamped before its data block is taken.
    TMentaroMessageStream request;
    request.Command = kdbFindPeer;
    request.WriteByte(kdbFindByTitle);
    request.WriteString(title);
    request.StampNow();
    std::optional<QByteArray> reply;
    // The procedure is installed before the request goes out, and `reply` is read right after
    // sendCopyData returns. Only a reply received by then counts.
    window.setProcedure([&](const platform::CopyDataMessage &message) {
        // Only a kdbReply whose first eight bytes equal those of the request's data block is
        // taken, so other messages are ignored. The rest of the data is the client's record.
        if (message.dwData == kdbReply && message.data.size() >= 8 &&
            message.data.left(8) == request.ToDataBlock().left(8)) {
            reply = message.data.mid(8);
        }
        return 0;
    });
    platform::sendCopyData(server, window.handle(), kdbFindPeer, request.ToDataBlock());
    // An empty reply means that no client has the title.
    if (!reply || reply->isEmpty()) {
        std::fprintf(err, "mentaro-server: no client titled \"%s\" is registered\n", title.c_str());
        return 0;
    }
    TMentaroMessageStream record;
    record.Write(reply->constData(), reply->size());
    // Writing leaves the position at the end, so the stream is rewound before the record is read
    // from it.
    record.Seek(0);
    TEntity client;
    try {
        client.ReadFrom(record);
    } catch (const std::exception &error) {
        std::fprintf(err, "mentaro-server: the server's answer is malformed: %s\n", error.what());
        return 0;
    }
    return client.Handle;
}

// "pid:N" names the client window of a process that never registered (a program started on
// its own); any other target is a registered client's title.
quint32 findClient(quint32 server, platform::BusWindow &window, const std::string &target,
                   std::FILE *err)
{
    static const std::string processPrefix = "pid:";
    // rfind from position 0 is a starts-with test.
    if (target.rfind(processPrefix, 0) != 0) {
        return askServerForClient(server, window, target, err);
    }
    bool ok = false;
    // The part after "pid:" is read as an unsigned decimal number. Text such as "pid:abc" fails to
    // parse, gives 0 and is reported.
    const quint32 processId =
        QByteArray::fromStdString(target.substr(processPrefix.size())).toUInt(&ok);
    const quint32 client = ok ? platform::findWindowOfProcess(ClientWindowClassName, processId) : 0;
    if (client == 0) {
        std::fprintf(err, "mentaro-server: no client window of process \"%s\"\n", target.c_str());
    }
    return client;
}

} // namespace

int RunControlClient(const ServerOptions &options, std::FILE *out, std::FILE *err)
{
    // The server's window is found by the class name and window name that are built from the
    // suffix.
    const quint32 server = platform::findWindow(ServerWindowClassName(options.suffix),
                                                ServerWindowName(options.suffix));
    if (server == 0) {
        std::fprintf(err, "mentaro-server: no server is running with the suffix %s\n",
                     options.suffix.c_str());
        return 1;
    }
    // The window receives the look-up reply and is named as the sender of both messages.
    platform::BusWindow window(ControlWindowClassName, std::string());
    const quint32 client = findClient(server, window, options.title, err);
    if (client == 0) {
        return 1;
    }
    TMentaroMessageStream message = buildMessage(options);
    // The message is stamped just before it is sent.
    message.StampNow();
    // Exit status 1 when the client's window does not answer. On success, the command's name and
    // number, the title and the window handle in hex are printed, and 0 is returned.
    if (!platform::sendCopyData(client, window.handle(), message.Command, message.ToDataBlock())) {
        std::fprintf(err, "mentaro-server: the client's window %08x did not answer\n", client);
        return 1;
    }
    std::fprintf(out, "sent %s (%u) to \"%s\" (%08x)\n", CommandName(message.Command),
                 message.Command, options.title.c_str(), client);
    return 0;
}
