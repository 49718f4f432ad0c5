// SPDX-License-Identifier: MIT
// A host server written in plain Win32 from the host link's documented messages alone, with
// nothing of the program's own code, so that the program is seen from outside as a real host
// server sees it. It logs every message it receives, one line each, to the file it is given.
//
//   independent_server.exe SUFFIX LOGFILE
//
// Besides the documented requests it understands two window messages of its own, posted by a
// test: WM_APP sends the client window in wParam a quit notice whose ServerDown byte is
// lParam; WM_APP + 1 registers a stand-in peer (a window of this process with the client's
// class) under the title "Tintara", so that the parameters a second start hands over arrive
// here and are logged byte for byte.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kdbQuit = 4096;
constexpr UINT kdbReply = 4097;
constexpr UINT kdbRegister = 4098;
constexpr UINT kdbUnregister = 4099;
constexpr UINT kdbFindPeer = 4100;
constexpr UINT kdbParams = 4101;
constexpr UINT kdbExecute = 4102;
constexpr UINT kdbGetFile = 4103;
constexpr UINT kdbMapFileName = 4104;
constexpr UINT kdbQueryString = 4105;
constexpr UINT kdbGetEnvValue = 4106;

// A peer in the field order of its record: two 32-bit handles, then two length-prefixed texts;
// handle is the key for replacing and finding.
struct Peer
{
    uint32_t handle = 0;
    uint32_t lockHandle = 0;
    std::string exeName;
    std::string title;
};

// Registered peers in order of registration; registering again moves a peer to the end.
std::vector<Peer> peers;
FILE *logFile = nullptr;
HWND serverWindow = nullptr;
HWND standInWindow = nullptr;

// Each line is flushed at once, so a test reading the file while the server runs sees it.
void logLine(const std::string &line)
{
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

// Two lower-case digits per byte, high nibble first: bytes 0D 0A give "0d0a".
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Reads the payload front to back; a read past its end marks it bad.
struct Reader
{
    const char *data;
    size_t size;
    size_t at = 0;
    bool bad = false;

    // Because at never passes size, size - at cannot wrap; a short read returns 0, sets bad and
    // leaves at where it was.
    uint32_t u32()
    {
        if (size - at < 4) {
            bad = true;
            return 0;
        }
        uint32_t value;
        std::memcpy(&value, data + at, 4);
        at += 4;
        return value;
    }
    uint8_t u8()
    {
        if (size - at < 1) {
            bad = true;
            return 0;
        }
        return uint8_t(data[at++]);
    }
    std::string text()
    {
        // A zero or negative length gives an empty text without marking the payload bad;
        // 0xFFFFFFFF reads as -1.
        const int32_t length = int32_t(u32());
        if (length <= 0) {
            return {};
        }
        if (size - at < size_t(length)) {
            bad = true;
            return {};
        }
        std::string value(data + at, size_t(length));
        at += size_t(length);
        return value;
    }
};

// Four bytes in host byte order, as Reader::u32 reads them.
void putU32(std::string &out, uint32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), 4);
}

// The same layout Reader::text reads: on a little-endian host "abc" becomes 03 00 00 00 61 62 63.
void putText(std::string &out, const std::string &text)
{
    putU32(out, uint32_t(text.size()));
    out += text;
}

// Same order handleRequest reads register records in, so a found peer goes back in the form it
// came.
std::string entityRecord(const Peer &peer)
{
    std::string out;
    putU32(out, peer.handle);
    putU32(out, peer.lockHandle);
    putText(out, peer.exeName);
    putText(out, peer.title);
    return out;
}

// Handles travel as 32 bits; sign extension through int32_t rebuilds the window handle, so
// 0xFFFF1234 becomes 0xFFFFFFFFFFFF1234 on 64-bit.
HWND windowOf(uint32_t handle)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<int32_t>(handle)));
}

// Every outgoing block starts with time and date, the 8 bytes serverProcedure strips from incoming
// ones; wParam names this server as sender, and SendMessageA waits until the target has handled
// it.
LRESULT send(HWND target, UINT command, int32_t time, int32_t date, const std::string &payload)
{
    std::string block;
    putU32(block, uint32_t(time));
    putU32(block, uint32_t(date));
    block += payload;
    COPYDATASTRUCT data{};
    data.dwData = command;
    data.cbData = DWORD(block.size());
    data.lpData = block.data();
    return SendMessageA(target, WM_COPYDATA, WPARAM(serverWindow), LPARAM(&data));
}

// The reply goes to the window named in the request's wParam and carries back the request's own
// time and date.
void reply(WPARAM requester, int32_t time, int32_t date, const std::string &payload)
{
    send(windowOf(uint32_t(requester)), kdbReply, time, date, payload);
}

// Sizes are compared first; CompareStringA then matches case-insensitively, so "abc" equals "ABC".
bool sameTitle(const std::string &a, const std::string &b)
{
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(),
                          int(b.size())) == CSTR_EQUAL;
}

void handleRequest(WPARAM from, UINT command, int32_t time, int32_t date, Reader &in)
{
    switch (command) {
    case kdbRegister:
    // Both commands drop any peer with the same handle and only register adds it back, so
    // registering twice leaves one entry.
    case kdbUnregister: {
        Peer peer;
        peer.handle = in.u32();
        peer.lockHandle = in.u32();
        peer.exeName = in.text();
        peer.title = in.text();
        // A short record is logged and changes nothing; no reply is sent.
        if (in.bad) {
            logLine("bad record");
            return;
        }
        for (size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].handle == peer.handle) {
                peers.erase(peers.begin() + long(i));
                break;
            }
        }
        if (command == kdbRegister) {
            peers.push_back(peer);
        }
        char line[64];
        // Handles are written as eight hex digits, matching the "%08x" text the hostlink test
        // builds from the client window.
        std::snprintf(line, sizeof line, "%s %08x lock %08x ",
                      command == kdbRegister ? "register" : "unregister", peer.handle,
                      peer.lockHandle);
        logLine(line + peer.title + " " + peer.exeName);
        return;
    }
    case kdbFindPeer: {
        // Selector 1 looks up by handle and keeps the last match; any other selector looks up by
        // title and keeps the first.
        const uint8_t selector = in.u8();
        const Peer *found = nullptr;
        std::string key;
        if (selector == 1) {
            const uint32_t handle = in.u32();
            char text[16];
            std::snprintf(text, sizeof text, "%08x", handle);
            key = text;
            for (const Peer &peer : peers) {
                found = peer.handle == handle ? &peer : found;
            }
        } else {
            key = in.text();
            for (const Peer &peer : peers) {
                found = (found == nullptr && sameTitle(peer.title, key)) ? &peer : found;
            }
        }
        // The log shows "none" or the found handle; when none is found the reply has an empty
        // payload.
        char result[16] = "none";
        if (found != nullptr) {
            std::snprintf(result, sizeof result, "%08x", found->handle);
        }
        logLine("find " + key + " -> " + result);
        reply(from, time, date, found != nullptr ? entityRecord(*found) : std::string());
        return;
    }
    // Execute is answered with four zero bytes, getfile with one zero byte.
    case kdbExecute:
        logLine("execute");
        reply(from, time, date, std::string(4, '\0'));
        return;
    case kdbGetFile:
        logLine("getfile " + in.text());
        reply(from, time, date, std::string(1, '\0'));
        return;
    case kdbMapFileName:
    case kdbQueryString:
    // All three are logged as "request <number> <text>"; map-file-name gets its text back, the
    // other two an empty length-prefixed text, four zero bytes.
    case kdbGetEnvValue: {
        const std::string text = in.text();
        char line[32];
        std::snprintf(line, sizeof line, "request %u ", command);
        logLine(line + text);
        std::string out;
        putText(out, command == kdbMapFileName ? text : std::string());
        reply(from, time, date, out);
        return;
    }
    // Any other command, a reply or quit notice sent here included, is only logged and gets no
    // reply.
    default: {
        char line[32];
        std::snprintf(line, sizeof line, "message %u", command);
        logLine(line);
    }
    }
}

LRESULT CALLBACK serverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        // A block shorter than the 8-byte time and date stamp is refused before anything is read.
        if (data->cbData < 8) {
            logLine("short block");
            return 0;
        }
        // The reader starts after the stamp: cbData 20 leaves 12 payload bytes.
        Reader in{static_cast<const char *>(data->lpData) + 8, data->cbData - 8};
        int32_t stamp[2];
        std::memcpy(stamp, data->lpData, 8);
        if (window == standInWindow) {
            if (data->dwData == kdbParams) {
                logLine("params " + hex(std::string(in.data, in.size)));
            }
            return 0;
        }
        handleRequest(wParam, UINT(data->dwData), stamp[0], stamp[1], in);
        return 0;
    }
    // wParam is the client window; the quit notice's one payload byte is lParam's low byte, with
    // time and date 0.
    if (message == WM_APP) {
        char line[48];
        std::snprintf(line, sizeof line, "quit %08x %d", uint32_t(wParam), int(lParam));
        logLine(line);
        send(windowOf(uint32_t(wParam)), kdbQuit, 0, 0, std::string(1, char(lParam)));
        return 0;
    }
    if (message == WM_APP + 1) {
        Peer peer;
        peer.handle = uint32_t(reinterpret_cast<UINT_PTR>(standInWindow));
        peer.exeName = "C:\\stand-in\\tintara.exe";
        peer.title = "Tintara";
        peers.push_back(peer);
        logLine("stand-in registered");
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The result of RegisterClassA is not checked; a failure shows as a null window, which main
// refuses.
HWND makeWindow(const std::string &className, const std::string &windowName)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = serverProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, className.c_str(), windowName.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: independent_server SUFFIX LOGFILE\n");
        return 2;
    }
    const std::string suffix = argv[1];
    // Opened for appending in binary mode, so earlier lines stay and each "\n" is written as it
    // is.
    logFile = std::fopen(argv[2], "ab");
    if (logFile == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    // The suffix is appended to class and window name alike, so FindWindowA with the same suffix
    // finds this window.
    serverWindow = makeWindow("ThisIsTheMentaroServerComponentWindowClass" + suffix,
                              "ThisIsTheMentaroServerComponentWindow" + suffix);
    standInWindow = makeWindow("ThisIsTheMentaroClientComponentWindowClass", "");
    if (serverWindow == nullptr || standInWindow == nullptr) {
        std::fprintf(stderr, "cannot create the windows\n");
        return 1;
    }
    // "ready" is logged only once both windows exist, and the hostlink tests wait for it before
    // starting the program.
    char line[64];
    std::snprintf(line, sizeof line, "ready %08x",
                  uint32_t(reinterpret_cast<UINT_PTR>(serverWindow)));
    logLine(line);
    MSG message;
    // The loop ends on WM_QUIT or on GetMessageA's -1 error return.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
