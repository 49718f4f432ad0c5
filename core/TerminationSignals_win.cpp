// SPDX-License-Identifier: MIT
#include "core/TerminationSignals.h"

#include <QMetaObject>
#include <QPointer>
#include <csignal>

#include <windows.h>

namespace platform {

namespace {

// The one instance; the console's handler runs on a thread of its own and reaches it
// through the event loop.
QPointer<TerminationSignals> current;

int signalOf(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return SIGINT;
    default: // the console closed, a logoff or a shutdown
        return SIGTERM;
    }
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    const int signalNumber = signalOf(event);
    TerminationSignals *target = current;
    if (target == nullptr) {
        return FALSE;
    }
    QMetaObject::invokeMethod(
        target, [target, signalNumber] { Q_EMIT target->received(signalNumber); },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

class TerminationSignals::Private
{
};

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent), m_d(std::make_unique<Private>())
{
    current = this;
    ::SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    ::SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
    current = nullptr;
}

} // namespace platform
