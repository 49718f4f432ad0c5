// SPDX-License-Identifier: MIT
#include "FileBeneath.h"

#include "core/UniqueFd.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::UniqueFd;

namespace {

// As many links as the kernel follows in one path.
constexpr int MaximumLinks = 40;

void prependComponents(std::deque<std::string> &pending, const std::string &path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    pending.insert(pending.begin(), components.begin(), components.end());
}

int openRetrying(int directory, const std::string &name, int flags)
{
    int fd;
    do {
        fd = ::openat(directory, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::optional<std::string> linkTarget(int linkFd)
{
    std::string target(4096, '\0');
    // An O_PATH descriptor of the link itself: the target read is that of the link just
    // opened, not of whatever took its name since.
    const ssize_t length = ::readlinkat(linkFd, "", target.data(), target.size());
    if (length <= 0 || std::size_t(length) >= target.size()) {
        return std::nullopt;
    }
    target.resize(std::size_t(length));
    return target;
}

std::optional<QByteArray> readRegular(int directory, const std::string &name, qint64 maxSize)
{
    // Non-blocking: a FIFO put under the name since it was looked at must not hang the server.
    const UniqueFd fd(openRetrying(directory, name, O_RDONLY | O_NONBLOCK));
    struct stat info
    {
    };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > maxSize) {
        return std::nullopt;
    }
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, got);
        if (content.size() > maxSize) {
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<QByteArray> readFileBeneath(const std::string &root, const std::string &relative,
                                          qint64 maxSize, const RebaseAbsolute &rebase)
{
    const UniqueFd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.valid()) {
        return std::nullopt;
    }
    // The directories walked into below the root, innermost last: ".." steps back along
    // them instead of asking the file system, where a directory may have moved meanwhile.
    std::vector<UniqueFd> walked;
    std::deque<std::string> pending;
    prependComponents(pending, relative);
    int links = 0;
    while (!pending.empty()) {
        const std::string component = pending.front();
        pending.pop_front();
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            if (walked.empty()) {
                return std::nullopt;
            }
            walked.pop_back();
            continue;
        }
        const int directory = walked.empty() ? rootFd.get() : walked.back().get();
        UniqueFd entry(openRetrying(directory, component, O_PATH));
        struct stat info
        {
        };
        if (!entry.valid() || ::fstat(entry.get(), &info) != 0) {
            return std::nullopt;
        }
        if (S_ISDIR(info.st_mode)) {
            walked.push_back(std::move(entry));
        } else if (S_ISLNK(info.st_mode)) {
            std::optional<std::string> target = linkTarget(entry.get());
            if (++links > MaximumLinks || !target) {
                return std::nullopt;
            }
            if (target->front() == '/') {
                target = rebase(*target);
                if (!target) {
                    return std::nullopt;
                }
                walked.clear();
            }
            prependComponents(pending, *target);
        } else if (pending.empty()) {
            return readRegular(directory, component, maxSize);
        } else {
            return std::nullopt; // a file named as if it were a directory
        }
    }
    return std::nullopt; // a directory
}
