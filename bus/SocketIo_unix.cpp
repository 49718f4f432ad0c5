// SPDX-License-Identifier: MIT
#include "SocketIo_unix_p.h"

#include "core/Exception.h"
#include "core/LastError.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The sign and errno are read only when n is not positive. A read that returns 0 means end of
// stream and counts as Closed. EPIPE and ECONNRESET also count as Closed rather than Failed, so
// callers handle a vanished peer like an orderly close.
IoResult fromReturn(ssize_t n)
{
    if (n > 0) {
        return {IoResult::Done, std::size_t(n)};
    }
    if (n == 0) {
        return {IoResult::Closed, 0};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return {IoResult::WouldBlock, 0};
    }
    if (errno == EPIPE || errno == ECONNRESET) {
        return {IoResult::Closed, 0};
    }
    return {IoResult::Failed, 0};
}

} // namespace

int openRetrying(const std::string &path, int flags, unsigned mode)
{
    // AT_FDCWD makes a relative path resolve against the current directory, just as plain open()
    // would.
    return openAtRetrying(AT_FDCWD, path, flags, mode);
}

int openAtRetrying(int directoryFd, const std::string &name, int flags, unsigned mode)
{
    int fd;
    do {
        fd = ::openat(directoryFd, name.c_str(), flags, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

IoResult readSome(int fd, void *buffer, std::size_t size)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    // A 0 return from read() becomes Closed inside fromReturn.
    return fromReturn(n);
}

IoResult writeSome(int fd, const void *buffer, std::size_t size)
{
    // An empty write returns here, before send() is called, so a zero-length send's 0 return can
    // never be confused with anything else.
    if (size == 0) {
        return {IoResult::Done, 0};
    }
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        n = ::send(fd, buffer, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // For send(), a 0 with a non-zero size does not mean the peer closed. It is reported as
    // WouldBlock, so writeAllWithin polls before trying again.
    if (n == 0) {
        return {IoResult::WouldBlock, 0};
    }
    return fromReturn(n);
}

short pollOne(int fd, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so each EINTR retry waits only the remaining time. For example,
    // with 500 ms and an interruption at 200 ms, the next poll waits about 300 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entry{fd, events, 0};
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // A passed deadline is clamped to 0, so poll checks once without waiting instead of
            // getting a negative value, which would mean no limit.
            wait = int(std::max<long long>(0, left.count()));
        }
        const int n = ::poll(&entry, 1, wait);
        if (n > 0) {
            return entry.revents;
        }
        if (n == 0) {
            return 0;
        }
        if (errno != EINTR) {
            // Any other poll error is reported as POLLERR, so callers find their requested event
            // absent.
            return POLLERR;
        }
    }
}

bool writeAllWithin(int fd, const void *buffer, std::size_t size, int timeoutMs)
{
    const char *bytes = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const IoResult step = writeSome(fd, bytes + done, size - done);
        if (step.status == IoResult::Done) {
            done += step.bytes;
        } else if (step.status == IoResult::WouldBlock) {
            // Each stall gets the full timeoutMs again, so a peer that keeps taking a few bytes
            // can stretch the whole write well past timeoutMs.
            const short events = pollOne(fd, POLLOUT, timeoutMs);
            // A time-out (0), or POLLHUP or POLLERR without POLLOUT, ends the write with false.
            // Bytes already sent stay sent.
            if (!(events & POLLOUT)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

sockaddr_un unixSocketAddress(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte of sun_path is kept for the terminator. With a 108-byte sun_path, a 107-byte path
    // fits and a 108-byte one is refused.
    if (path.size() >= sizeof(address.sun_path)) {
        throw Exception("Message bus socket path is too long (" + std::to_string(path.size()) +
                        " bytes, the limit is " + std::to_string(sizeof(address.sun_path) - 1) +
                        "): " + path);
    }
    // No terminator is copied; the zero-initialised address already supplies it.
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

int newUnixStreamSocket()
{
    // SOCK_NONBLOCK makes every transfer on this socket go through the WouldBlock and pollOne
    // path.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        throw Exception("Cannot create a message bus socket: " + LastErrorText());
    }
    return fd;
}

PeerCredentials peerCredentials(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // On failure the defaults of -1 for both fields are returned.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return {};
    }
    return {long(credentials.uid), long(credentials.pid)};
}

} // namespace platform
