// SPDX-License-Identifier: MIT
#include "SignalPipe.h"

#include "core/Exception.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler's only view of the pipe; -1 means that no pipe exists and makes the handler do
// nothing.
volatile std::sig_atomic_t writeEnd = -1;

// Only write() is called here, which is allowed inside a signal handler. errno is restored so that
// the interrupted code sees its own value. If the pipe is full the nonblocking write fails and the
// byte is lost instead of blocking.
void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Calls that the signal interrupts are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SignalPipe::SignalPipe(QObject *parent) : QObject(parent)
{
    // The read end must be nonblocking so that drain's loop ends when the pipe is empty.
    // Close-on-exec keeps started programs from inheriting either end.
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw platform::Exception(std::string("Cannot create the signal pipe: ") +
                                  std::strerror(errno));
    }
    writeEnd = m_fds[1];
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::drain);
    install(SIGINT, onSignal);
    install(SIGTERM, onSignal);
}

SignalPipe::~SignalPipe()
{
    // The default handlers come back before the descriptors are closed, so no late signal writes
    // to a closed or reused descriptor.
    install(SIGINT, SIG_DFL);
    install(SIGTERM, SIG_DFL);
    writeEnd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void SignalPipe::drain()
{
    unsigned char byte = 0;
    ssize_t got = 0;
    // Reads one byte at a time until the pipe is empty or fails, retrying after EINTR. Each byte
    // emits one received signal.
    while ((got = ::read(m_fds[0], &byte, 1)) == 1 || (got < 0 && errno == EINTR)) {
        if (got == 1) {
            Q_EMIT received(byte);
        }
    }
}
