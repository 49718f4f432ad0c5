// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>

namespace platform {

// Turns the signals that ask a program to end (SIGINT, SIGTERM, and SIGHUP, which a logout
// sends) into a Qt signal from the event loop, so that the program ends through its normal
// exit path and leaves nothing behind. A signal that comes before the loop runs is kept until
// it does. Only one may exist at a time; it installs the handlers and restores the defaults.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    class Private;
    std::unique_ptr<Private> m_d;
};

} // namespace platform
