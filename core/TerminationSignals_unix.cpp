// SPDX-License-Identifier: MIT
#include "core/TerminationSignals.h"

#include "core/Exception.h"
#include "core/LastError.h"
#include "core/UniqueFd.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> HandledSignals{SIGINT, SIGTERM, SIGHUP};

// The write end for the handler; -1 while no instance exists, and the handler then writes nothing.
volatile std::sig_atomic_t signalWriteEnd = -1;

// Only what is safe in a signal handler: one write into the pipe.
void onSignal(int signalNumber)
{
    // errno is saved and restored because write may change it under the interrupted code.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    if (signalWriteEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    }
    errno = savedErrno;
}

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets most calls that the signal interrupts continue instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

class TerminationSignals::Private
{
public:
    UniqueFd readEnd;
    UniqueFd writeEnd;
    QSocketNotifier *notifier = nullptr;
};

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent), m_d(std::make_unique<Private>())
{
    int fds[2];
    // Non-blocking, so the handler never stalls on a full pipe and the drain loop stops once it is
    // empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw Exception("Cannot create the signal pipe: " + LastErrorText());
    }
    m_d->readEnd.reset(fds[0]);
    m_d->writeEnd.reset(fds[1]);
    signalWriteEnd = fds[1];
    m_d->notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(m_d->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        ssize_t got = 0;
        // Drains every pending byte, emitting once per signal in arrival order; EINTR retries the
        // read.
        while ((got = ::read(m_d->readEnd.get(), &byte, 1)) == 1 || (got < 0 && errno == EINTR)) {
            if (got == 1) {
                Q_EMIT received(byte);
            }
        }
    });
    for (const int signalNumber : HandledSignals) {
        install(signalNumber, onSignal);
    }
}

TerminationSignals::~TerminationSignals()
{
    for (const int signalNumber : HandledSignals) {
        install(signalNumber, SIG_DFL);
    }
    // Cleared before m_d closes the pipe after this body, so the handler no longer targets that
    // descriptor.
    signalWriteEnd = -1;
}

} // namespace platform
