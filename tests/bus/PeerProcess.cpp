// SPDX-License-Identifier: MIT
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

PeerProcess::PeerProcess(const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral(BUS_PEER_PATH));
    m_process.setArguments(arguments);
    // Standard error goes straight to the test's own, so only standard output carries the lines
    // read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
}

PeerProcess::~PeerProcess()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    // A serving or locking peer quits when its input closes. One that has not ended within 10 s is
    // killed.
    m_process.closeWriteChannel();
    if (!waitForExit(10000)) {
        killHard();
    }
}

QString PeerProcess::waitForLine(const QString &prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Read after the state is known, so that the last lines of a finished peer count.
        const bool ended = m_process.state() == QProcess::NotRunning;
        m_partial += m_process.readAllStandardOutput();
        qsizetype end;
        // Complete lines move to m_unread. A tail without its newline stays in m_partial for the
        // next read.
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_unread << QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
        }
        // Lines that don't match are kept, so a later call with another prefix can still find
        // them.
        for (qsizetype i = 0; i < m_unread.size(); ++i) {
            if (m_unread.at(i).startsWith(prefix)) {
                const QString line = m_unread.takeAt(i);
                return line.mid(prefix.size()).trimmed();
            }
        }
        // The state was read before the output, so a finished peer gets one last full pass before
        // the null result.
        if (deadline.hasExpired() || ended) {
            return QString();
        }
        QCoreApplication::processEvents();
        m_process.waitForReadyRead(5);
    }
}

void PeerProcess::killHard()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool PeerProcess::waitForExit(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        m_process.waitForFinished(5);
    }
    return m_process.state() == QProcess::NotRunning;
}
