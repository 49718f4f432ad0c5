// SPDX-License-Identifier: MIT
#pragma once

#include "bus/MessageBus.h"
#include "core/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The bus directory, opened without following a link and checked on the open descriptor:
// created 0700 when missing; throws platform::Exception when it cannot be made or another user
// could reach into it. Its entries are reached through that descriptor only, so a name that
// is swapped for a link afterwards leads nowhere else.
class BusDirectory
{
public:
    BusDirectory();

    // As chosen (busDirectory() as file-system bytes), for messages.
    const std::string &path() const { return m_path; }
    int fd() const { return m_fd.get(); }
    // For the calls that take a path but no directory descriptor (bind, connect, inotify):
    // the entry through this process's descriptor table, valid while this object lives. It is
    // short whatever the directory's name, so any directory holds a socket.
    std::string reach(std::string_view name) const;
    // path() joined with `name`, for messages.
    std::string shown(std::string_view name) const;

private:
    std::string m_path;
    UniqueFd m_fd;
};

// The user that owns the bus directory and every peer must run as: this process's effective
// user, asked once (every send and every accepted peer is checked against it).
long busUserId();

// 8 lower-case hex digits.
std::string handleText(WindowHandle handle);
// The handle of a file-name stem of exactly 8 hex digits (not 0); nothing otherwise.
std::optional<WindowHandle> parseHandleText(std::string_view text);

// The names of a window's entries in the bus directory.
std::string busSocketName(WindowHandle handle);
std::string busDescriptorName(WindowHandle handle);

} // namespace platform
