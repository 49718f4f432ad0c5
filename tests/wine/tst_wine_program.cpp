// SPDX-License-Identifier: MIT
// tintara.exe as a person meets it on Windows: the About box first, then the main window with
// its documented colours, and the colour code after a few keys on the focused red bar. The
// program runs as a process of its own; the test sees it only through the system: its
// windows, the screen's pixels, keys sent to it and the clipboard.
#include <QProcess>
#include <QTest>

#include <windows.h>

namespace {

QString windowsPath(const char *unixPath)
{
    return QStringLiteral("Z:") + QString::fromLocal8Bit(unixPath).replace(u'/', u'\\');
}

// The visible top-level window of a process whose title is `title`.
HWND visibleWindow(qint64 processId, const QString &title)
{
    struct Search
    {
        DWORD processId;
        QByteArray title;
        HWND found;
    } search{DWORD(processId), title.toLocal8Bit(), nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto &wanted = *reinterpret_cast<Search *>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            char text[256] = {};
            ::GetWindowTextA(window, text, int(sizeof text));
            if (owner == wanted.processId && ::IsWindowVisible(window) && wanted.title == text) {
                wanted.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The screen's colour at a point of a window's client area, as 0xRRGGBB.
quint32 pixelAt(HWND window, int x, int y)
{
    POINT point{x, y};
    ::ClientToScreen(window, &point);
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, point.x, point.y);
    ::ReleaseDC(nullptr, screen);
    return (quint32(GetRValue(colour)) << 16) | (quint32(GetGValue(colour)) << 8) |
           GetBValue(colour);
}

void pressKey(WORD key, WORD modifier = 0)
{
    INPUT inputs[4] = {};
    int count = 0;
    const auto add = [&](WORD virtualKey, DWORD flags) {
        inputs[count].type = INPUT_KEYBOARD;
        inputs[count].ki.wVk = virtualKey;
        inputs[count].ki.dwFlags = flags;
        ++count;
    };
    if (modifier != 0) {
        add(modifier, 0);
    }
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (modifier != 0) {
        add(modifier, KEYEVENTF_KEYUP);
    }
    ::SendInput(UINT(count), inputs, sizeof(INPUT));
}

QByteArray clipboardText()
{
    QByteArray text;
    if (!::OpenClipboard(nullptr)) {
        return text;
    }
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const auto *bytes = static_cast<const char *>(::GlobalLock(data))) {
            text = bytes;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

} // namespace

class TestWineProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutBoxThenMainWindowThenKeys()
    {
        QProcess program;
        program.start(windowsPath(TINTARA_EXE));
        QVERIFY(program.waitForStarted(30000));

        HWND about = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] { return (about = visibleWindow(program.processId(), "About")); }, 60000),
                 "no About box came up");
        // The main window comes up once the start-up About box is closed.
        QCOMPARE(visibleWindow(program.processId(), QStringLiteral("Tintara")), HWND(nullptr));
        ::PostMessageA(about, WM_CLOSE, 0, 0);
        HWND main = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] { return (main = visibleWindow(program.processId(), "Tintara")); }, 30000),
                 "no main window after the About box");
        RECT client{};
        ::GetClientRect(main, &client);
        QCOMPARE(client.right - client.left, 440);
        QCOMPARE(client.bottom - client.top, 568);

        // Inside the bevels of the red, green, blue and mix panels.
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(main, 210, 92), 0x800000u, 20000);
        QCOMPARE(pixelAt(main, 210, 156), 0x008000u);
        QCOMPARE(pixelAt(main, 210, 220), 0x000080u);
        QCOMPARE(pixelAt(main, 30, 300), 0x808080u);

        // The red bar has the focus: End takes it to 255, Left one step back.
        ::SetForegroundWindow(main);
        pressKey(VK_END);
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(main, 210, 92), 0xFF0000u, 20000);
        pressKey(VK_LEFT);
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(main, 210, 92), 0xFE0000u, 20000);
        QCOMPARE(pixelAt(main, 30, 300), 0xFE8080u);

        // Through the other bars and the check box to the code field, and copy its text.
        for (int i = 0; i < 4; ++i) {
            pressKey(VK_TAB);
        }
        pressKey('A', VK_CONTROL);
        pressKey('C', VK_CONTROL);
        QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QByteArray("#FE8080"), 20000);

        ::PostMessageA(main, WM_CLOSE, 0, 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWineProgram)
#include "tst_wine_program.moc"
