// SPDX-License-Identifier: MIT
#include "BusDirectory_unix_p.h"

#include "core/Exception.h"
#include "core/LastError.h"
#include "core/UniqueFd.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string environment(const char *name)
{
    // An unset variable gives an empty string, which chosenDirectory treats the same as an empty
    // value.
    const char *value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string chosenDirectory()
{
    // Taken as given, without an added suffix, unlike the runtime directory below.
    std::string path = environment("TORVANE_BUS_DIR");
    if (!path.empty()) {
        return path;
    }
    path = environment("XDG_RUNTIME_DIR");
    if (!path.empty()) {
        return path + "/torvane-bus";
    }
    // Named by the effective user id, so users sharing /tmp do not collide: user 1000 gets
    // /tmp/torvane-bus-1000.
    return "/tmp/torvane-bus-" + std::to_string(busUserId());
}

void checkOwnership(const std::string &path, const struct stat &info)
{
    // Type first, then owner, then mode, so the message names the first rule broken.
    if (!S_ISDIR(info.st_mode)) {
        throw Exception("The message bus directory " + path + " is not a directory");
    }
    // Compared with the effective user that busUserId records, not the real user.
    if (long(info.st_uid) != busUserId()) {
        throw Exception("The message bus directory " + path +
                        " belongs to another user; refusing to use it");
    }
    // Any read or write bit for group or others refuses the directory, e.g. mode 0750 fails on
    // S_IRGRP.
    if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        throw Exception("The message bus directory " + path +
                        " can be read or written by other users; refusing to use it");
    }
}

// Checked on the opened directory itself, never through a symbolic link: a link planted under
// the name (the fallback lies in the shared /tmp) could lead to any folder, and point
// elsewhere by the time the folder is used.
void checkOwnership(const std::string &path, const UniqueFd &fd, int openError)
{
    struct stat info
    {
    };
    // O_NOFOLLOW makes the open fail on a link, so lstat is asked only after a failure, to tell a
    // link apart from other errors.
    if (!fd.valid() && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        throw Exception("The message bus directory " + path +
                        " is a symbolic link; refusing to use it");
    }
    // The open's errno comes in as openError, because the lstat above may have overwritten errno.
    if (!fd.valid()) {
        throw Exception("Cannot use the message bus directory " + path + ": " +
                        errorText(openError));
    }
    // fstat on the descriptor checks what was actually opened, not whatever the name points at
    // now.
    if (::fstat(fd.get(), &info) != 0) {
        throw Exception("Cannot use the message bus directory " + path + ": " + LastErrorText());
    }
    checkOwnership(path, info);
}

UniqueFd openDirectory(const std::string &path)
{
    // O_DIRECTORY fails on anything but a directory and O_NOFOLLOW fails on a final symbolic link;
    // the result is checked by checkOwnership.
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

long busUserId()
{
    // A function-local static: geteuid is called once, on first use, and later calls return that
    // value.
    static const long user = long(::geteuid());
    return user;
}

BusDirectory::BusDirectory() : m_path(chosenDirectory())
{
    // Every send opens the directory: one open when it is there, as it nearly always is.
    m_fd = openDirectory(m_path);
    // Only a missing directory is created; any other open failure goes straight to checkOwnership
    // to be reported.
    if (!m_fd.valid() && errno == ENOENT) {
        // EEXIST means another process created it between our open and mkdir; the reopen below
        // uses theirs, which is then checked like any other.
        if (::mkdir(m_path.c_str(), 0700) != 0 && errno != EEXIST) {
            throw Exception("Cannot create the message bus directory " + m_path + ": " +
                            LastErrorText());
        }
        // The second open's result is not tested here; checkOwnership below reports its failure.
        m_fd = openDirectory(m_path);
    }
    // errno is read only when the descriptor is invalid, before anything else can change it.
    checkOwnership(m_path, m_fd, m_fd.valid() ? 0 : errno);
}

std::string BusDirectory::reach(std::string_view name) const
{
    // Resolves through the open descriptor: with fd 7 and name 00001a2b.sock it gives
    // /proc/self/fd/7/00001a2b.sock.
    return "/proc/self/fd/" + std::to_string(m_fd.get()) + "/" + std::string(name);
}

std::string BusDirectory::shown(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

QString busDirectory()
{
    // Each call builds a BusDirectory, so it may create the directory and throws when a check
    // fails.
    return QFile::decodeName(QByteArray::fromStdString(BusDirectory().path()));
}

std::string handleText(WindowHandle handle)
{
    char text[9];
    // Nine bytes hold the eight hex digits and the terminating null; handle 0x1a2b becomes
    // 00001a2b.
    std::snprintf(text, sizeof(text), "%08x", unsigned(handle));
    return text;
}

std::optional<WindowHandle> parseHandleText(std::string_view text)
{
    // Only handleText's exact spelling is accepted: upper-case digits, signs and other lengths
    // give nothing.
    if (text.size() != 8) {
        return std::nullopt;
    }
    WindowHandle handle = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts in four bits: 00001a2b yields 1, then 0x1a, 0x1a2, then 0x1a2b.
        handle = (handle << 4) | WindowHandle(digit);
    }
    // Zero is never issued as a handle, so a file named 00000000 is not taken for a window.
    if (handle == 0) {
        return std::nullopt;
    }
    return handle;
}

std::string busSocketName(WindowHandle handle)
{
    return handleText(handle) + ".sock";
}

std::string busDescriptorName(WindowHandle handle)
{
    return handleText(handle) + ".win";
}

} // namespace platform
