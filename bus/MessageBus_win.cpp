// SPDX-License-Identifier: MIT
#include "bus/MessageBus.h"

#include "WindowNames_p.h"
#include "core/Exception.h"
#include "core/LastError.h"

#include <climits>

#include <windows.h>

namespace platform {

namespace {

// Window handles are 32-bit values on every Windows, sign-extended in a 64-bit process.
HWND toHwnd(WindowHandle handle)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<qint32>(handle)));
}

WindowHandle fromHwnd(HWND window)
{
    return WindowHandle(reinterpret_cast<UINT_PTR>(window));
}

// How deep sends to this thread's windows are nested inside one another's procedures.
thread_local int servingDepth = 0;

std::string classNameOf(HWND window)
{
    char name[257] = {};
    const int length = ::GetClassNameA(window, name, int(sizeof(name)));
    return std::string(name, std::size_t(length > 0 ? length : 0));
}

} // namespace

class BusWindow::Private
{
public:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

    HWND window = nullptr;
    std::string className;
    Procedure procedure;
};

LRESULT CALLBACK BusWindow::Private::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam)
{
    auto *self = reinterpret_cast<Private *>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message != WM_COPYDATA || self == nullptr) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    // A peer that answers every send with another send would nest this thread until its stack
    // ran out; past the bound the send is refused unread.
    if (servingDepth >= maxServingDepth || !self->procedure) {
        return 0;
    }
    const auto *block = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
    CopyDataMessage received;
    received.wParam = WindowHandle(wParam);
    received.dwData = quint32(block->dwData);
    if (block->cbData > 0 && block->lpData != nullptr) {
        received.data =
            QByteArray(static_cast<const char *>(block->lpData), qsizetype(block->cbData));
    }
    ++servingDepth;
    const Procedure procedure = self->procedure; // may replace itself while it runs
    qint32 result = 0;
    try {
        result = procedure(received);
    } catch (...) {
        // Never through the system's callback; the procedure reports its own errors.
    }
    --servingDepth;
    return LRESULT(result);
}

BusWindow::BusWindow(const std::string &className, const std::string &windowName, QObject *parent)
    : QObject(parent), m_d(std::make_unique<Private>())
{
    m_d->className = className;
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &Private::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className.c_str();
    // A second window of the same class in this process shares the class.
    if (::RegisterClassA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw Exception(LastErrorText());
    }
    m_d->window = ::CreateWindowExA(0, className.c_str(), windowName.c_str(), WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, instance, nullptr);
    if (m_d->window == nullptr) {
        ::UnregisterClassA(className.c_str(), instance);
        throw Exception("Could not create window handle");
    }
    ::SetWindowLongPtrA(m_d->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_d.get()));
}

BusWindow::~BusWindow()
{
    ::SetWindowLongPtrA(m_d->window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_d->window);
    // Fails, harmlessly, while another window of this process still uses the class.
    ::UnregisterClassA(m_d->className.c_str(), ::GetModuleHandleA(nullptr));
}

WindowHandle BusWindow::handle() const
{
    return fromHwnd(m_d->window);
}

void BusWindow::setProcedure(Procedure procedure)
{
    m_d->procedure = std::move(procedure);
}

QString busDirectory()
{
    return {}; // the desktop's windows need no directory here
}

WindowHandle findWindow(const std::string &className, const std::string &windowName)
{
    return fromHwnd(::FindWindowExA(nullptr, nullptr, className.c_str(), windowName.c_str()));
}

WindowHandle findWindowOfProcess(const std::string &className, quint32 processId)
{
    struct Search
    {
        const std::string &className;
        DWORD processId;
        HWND found;
    } search{className, DWORD(processId), nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto &wanted = *reinterpret_cast<Search *>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == wanted.processId &&
                sameWindowName(classNameOf(window), wanted.className)) {
                wanted.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return fromHwnd(search.found);
}

bool isWindow(WindowHandle handle)
{
    return handle != 0 && ::IsWindow(toHwnd(handle));
}

bool isWindowOfProcess(WindowHandle handle, const std::string &className, quint32 processId)
{
    if (!isWindow(handle)) {
        return false;
    }
    DWORD owner = 0;
    ::GetWindowThreadProcessId(toHwnd(handle), &owner);
    return owner == DWORD(processId) && sameWindowName(classNameOf(toHwnd(handle)), className);
}

BoundedSend sendCopyDataWithin(WindowHandle target, WindowHandle wParam, quint32 dwData,
                               const QByteArray &data, int timeoutMs)
{
    BoundedSend sent;
    if (!isWindow(target)) {
        return sent;
    }
    COPYDATASTRUCT block{};
    block.dwData = ULONG_PTR(dwData);
    block.cbData = DWORD(data.size());
    block.lpData = const_cast<char *>(data.constData());
    DWORD_PTR result = 0;
    // Sends to this thread's own windows are served while it waits (SMTO_NORMAL), which is how
    // a reply reaches it; the receiver's end (SMTO_ERRORONEXIT) fails the send instead of
    // leaving it waiting.
    if (::SendMessageTimeoutA(toHwnd(target), WM_COPYDATA, WPARAM(wParam),
                              reinterpret_cast<LPARAM>(&block), SMTO_NORMAL | SMTO_ERRORONEXIT,
                              UINT(timeoutMs), &result) != 0) {
        sent.status = BoundedSend::Answered;
        sent.result = qint32(result);
    } else if (::GetLastError() == ERROR_TIMEOUT) {
        sent.status = BoundedSend::TimedOut;
    }
    return sent;
}

std::optional<qint32> sendCopyData(WindowHandle target, WindowHandle wParam, quint32 dwData,
                                   const QByteArray &data)
{
    // The documented send has no time-out; this one is as good as none.
    const BoundedSend sent = sendCopyDataWithin(target, wParam, dwData, data, INT_MAX);
    if (sent.status != BoundedSend::Answered) {
        return std::nullopt;
    }
    return sent.result;
}

} // namespace platform
