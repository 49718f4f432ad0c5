// SPDX-License-Identifier: MIT
#include "ServerOptions.h"

#include "core/Exception.h"
#include "core/Local8Bit.h"

#include <QCommandLineParser>

namespace {

const char *const Description =
    "Substitute host server for textbook programs such as tintara.\n"
    "\n"
    "  mentaro-server [--suffix XXXXXXXX] [--content DIR] [--settings FILE]\n"
    "      Serves the host link on the bus directory ($TORVANE_BUS_DIR): files from DIR\n"
    "      (default: the current directory), settings and strings from FILE.\n"
    "  mentaro-server [--suffix S] --send-params TITLE [ENTRY...]\n"
    "      Gives the client titled TITLE a new parameter list (entry 0 is a program path).\n"
    "  mentaro-server [--suffix S] --send-quit TITLE [--server-down]\n"
    "      Asks the client titled TITLE to end.\n"
    "  TITLE may also be pid:N, the client window of process N, for a program that never\n"
    "  registered (one started on its own).\n"
    "  mentaro-server [--suffix S] --send-command TITLE CODE [PAYLOAD]\n"
    "      Sends the client titled TITLE any command code with PAYLOAD's bytes.\n"
    "Settings file: name=value lines; lines after [strings] answer string queries.";

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {"suffix", "The server's suffix (default 00000000).", "SUFFIX"},
        {"content", "Serves files from DIR (default: the current directory).", "DIR"},
        {"settings", "Answers settings and string queries from FILE.", "FILE"},
        {"send-params", "Sends TITLE every argument after TITLE as its parameter list.", "TITLE"},
        {"send-quit", "Asks the client titled TITLE to end.", "TITLE"},
        {"server-down", "With --send-quit: says that the server is going down."},
        {"send-command", "Sends TITLE the next two arguments, CODE and PAYLOAD (optional).",
         "TITLE"},
    });
}

// These options take the next argument as their value, so split passes it on with the option and
// never treats it as an option itself. The "--name=value" forms are a single argument and need no
// pairing.
bool takesValue(const QString &argument)
{
    return argument == u"--suffix" || argument == u"--content" || argument == u"--settings" ||
           argument == u"--send-quit";
}

// The parser would read "--x" after --send-params as an option of its own, so the
// arguments that --send-params and --send-command take as they are never reach it.
struct SplitArguments
{
    QStringList forParser;
    QStringList params;  // after --send-params TITLE
    QStringList command; // CODE and PAYLOAD after --send-command TITLE
};

// The program name at index 0 is skipped. A "--" stops the scan, and it and everything after it go
// to the parser. Example: prog --send-params T --x y gives forParser [--send-params, T] and params
// [--x, y].
SplitArguments split(const QStringList &arguments)
{
    SplitArguments result;
    qsizetype next = 1;
    const auto passOn = [&] { result.forParser.append(arguments.at(next++)); };
    while (next < arguments.size()) {
        const QString &argument = arguments.at(next);
        if (argument == u"--") {
            break;
        }
        const bool sendParams = argument == u"--send-params";
        const bool sendCommand = argument == u"--send-command";
        passOn();
        if (takesValue(argument) || sendParams || sendCommand) {
            if (next < arguments.size()) {
                passOn();
            }
        }
        // With "--send-params=T" the title is inside the argument, so the entries start right
        // after it. Every remaining argument is an entry.
        if (sendParams || argument.startsWith(u"--send-params=")) {
            result.params = arguments.mid(next);
            next = arguments.size();
        } else if (sendCommand || argument.startsWith(u"--send-command=")) {
            // At most two arguments are taken, CODE and PAYLOAD, and scanning then goes on.
            // Example: --send-command T 0x10 abc --suffix S gives command [0x10, abc], and
            // --suffix still reaches the parser.
            result.command = arguments.mid(next, 2);
            next += result.command.size();
        }
    }
    result.forParser.append(arguments.mid(next));
    return result;
}

quint32 parseCommand(const QString &text)
{
    bool ok = false;
    // Base 0 follows the C prefixes: "0x1f" and "31" both give 31, and a leading 0 means octal.
    // Text that is negative, too large or not a number fails.
    const uint value = text.toUInt(&ok, 0);
    if (!ok) {
        throw platform::Exception("Not a command code: " + text.toStdString());
    }
    return value;
}

} // namespace

ServerOptions ServerOptions::parse(const QStringList &arguments)
{
    const SplitArguments parts = split(arguments);
    QCommandLineParser parser;
    describe(parser);
    // The program name is put back in front because QCommandLineParser takes the first argument as
    // the application's name.
    if (!parser.parse(QStringList{arguments.value(0)} + parts.forParser)) {
        throw platform::Exception(parser.errorText().toStdString());
    }

    ServerOptions options;
    // Help and version are checked before anything else is validated, so stray arguments next to
    // --help still print the help.
    if (parser.isSet("help") || parser.isSet("help-all")) {
        options.mode = Mode::Help;
        return options;
    }
    if (parser.isSet("version")) {
        options.mode = Mode::Version;
        return options;
    }
    // Anything the parser took neither as an option nor as its value ends up here.
    if (!parser.positionalArguments().isEmpty()) {
        throw platform::Exception("Unknown argument: " +
                                  parser.positionalArguments().constFirst().toStdString());
    }

    if (parser.isSet("suffix")) {
        options.suffix = platform::toLocal8Bit(parser.value("suffix"));
    }
    // An empty value when the option is not given means the current directory for content and no
    // settings file.
    options.contentDirectory = parser.value("content");
    options.settingsFile = parser.value("settings");
    options.serverDown = parser.isSet("server-down");

    int modes = 0;
    for (const char *mode : {"send-params", "send-quit", "send-command"}) {
        modes += parser.isSet(mode) ? 1 : 0;
    }
    // The three sending modes exclude each other; the options are counted by name, so a repeated
    // option still counts once.
    if (modes > 1) {
        throw platform::Exception(
            "Only one of --send-params, --send-quit and --send-command at a time");
    }
    if (parser.isSet("send-params")) {
        options.mode = Mode::SendParams;
        options.title = platform::toLocal8Bit(parser.value("send-params"));
        for (const QString &entry : parts.params) {
            options.params.push_back(platform::toLocal8Bit(entry));
        }
    } else if (parser.isSet("send-quit")) {
        options.mode = Mode::SendQuit;
        options.title = platform::toLocal8Bit(parser.value("send-quit"));
    } else if (parser.isSet("send-command")) {
        options.mode = Mode::SendCommand;
        options.title = platform::toLocal8Bit(parser.value("send-command"));
        // The list is empty when nothing followed the title, for example when --send-command T was
        // the last argument.
        if (parts.command.isEmpty()) {
            throw platform::Exception("--send-command needs TITLE and CODE");
        }
        options.command = parseCommand(parts.command.at(0));
        if (parts.command.size() > 1) {
            options.payload = platform::toLocal8Bit(parts.command.at(1));
        }
    }
    return options;
}

QString ServerOptions::helpText()
{
    // A parser set up the same way as in parse, so the help always lists the options that parse
    // accepts.
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}
