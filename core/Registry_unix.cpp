// SPDX-License-Identifier: MIT
#include "core/Registry.h"

#include "core/RegistryFile.h"

#include "core/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A registry export is a few lines; anything much larger is not one.
constexpr off_t MaximumRegistrySize = 1 << 20;

std::string registryFilePath()
{
    const char *path = std::getenv("TORVANE_REGISTRY");
    return (path != nullptr && *path != '\0') ? path : "/etc/torvane/registry.reg";
}

// The registry file's text; nothing when it is missing or no regular file of reasonable size
// (a FIFO would block the start, a device would never end), the latter said on stderr.
std::optional<std::string> registryText(const std::string &path)
{
    // Non-blocking, so that opening a FIFO returns at once.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        return std::nullopt;
    }
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > MaximumRegistrySize) {
        std::fprintf(stderr, "The registry %s is no regular file of at most %ld bytes; ignored\n",
                     path.c_str(), long(MaximumRegistrySize));
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got == 0) {
            return text;
        }
        if (got < 0 || text.size() + std::size_t(got) > std::size_t(MaximumRegistrySize)) {
            return std::nullopt; // grew since it was looked at
        }
        text.append(buffer, std::size_t(got));
    }
}

} // namespace

std::string readRegistryString(const std::string &keyPath, const std::string &valueName)
{
    const std::optional<std::string> text = registryText(registryFilePath());
    if (!text) {
        return {};
    }
    return findRegistryString(*text, keyPath, valueName).value_or(std::string());
}

} // namespace platform
