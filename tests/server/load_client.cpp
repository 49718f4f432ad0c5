// SPDX-License-Identifier: MIT
// A host-link client reduced to its requests, for load on the real server: many of them run
// at once as separate processes, as the clients of a busy host system do.
//
//   load_client <server handle> <requests> [--stop-at-reply | --reply-takes-ms N]
//       a window; prints "READY <handle>", then for every line on standard input sends
//       <requests> GetEnvValue requests one after the other and prints "DONE <answered>",
//       counting those whose reply arrived while they waited. --stop-at-reply: stops itself
//       (SIGSTOP) when the first reply reaches its window, before it answers it;
//       --reply-takes-ms: takes that long over each reply, as a program busy drawing does.
//       Ends when its standard input closes.
#include "bus/MessageBus.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/MentaroMessageStream.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

namespace {

// One request and whether its reply came back, recognised by the request's stamp.
bool requestAnswered(platform::BusWindow &window, quint32 server, bool stopAtReply,
                     std::chrono::milliseconds replyTakes)
{
    TMentaroMessageStream request;
    request.Command = kdbGetEnvValue;
    request.WriteString("TorvaneWorkArea");
    request.StampNow();
    const QByteArray block = request.ToDataBlock();
    bool answered = false;
    window.setProcedure([&](const platform::CopyDataMessage &message) {
        if (stopAtReply) {
            std::raise(SIGSTOP);
        }
        std::this_thread::sleep_for(replyTakes);
        // The stamp, then a counted string that is not empty.
        if (message.dwData == kdbReply && message.data.size() > 12 &&
            message.data.left(8) == block.left(8)) {
            answered = true;
        }
        return 0;
    });
    const bool delivered =
        platform::sendCopyData(server, window.handle(), kdbGetEnvValue, block).has_value();
    return delivered && answered;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: load_client <server handle> <requests> [--stop-at-reply | "
                     "--reply-takes-ms N]\n";
        return 2;
    }
    const quint32 server = quint32(std::stoul(argv[1], nullptr, 16));
    const int requests = std::stoi(argv[2]);
    const std::string option = argc > 3 ? argv[3] : "";
    const bool stopAtReply = option == "--stop-at-reply";
    const std::chrono::milliseconds replyTakes(
        option == "--reply-takes-ms" && argc > 4 ? std::stoi(argv[4]) : 0);
    platform::BusWindow window("LoadClient", "LoadClient");
    std::cout << "READY " << std::hex << window.handle() << std::dec << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        int answered = 0;
        for (int i = 0; i < requests; ++i) {
            answered += requestAnswered(window, server, stopAtReply, replyTakes) ? 1 : 0;
        }
        std::cout << "DONE " << answered << std::endl;
    }
    return 0;
}
