// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Waits until `fd` has one of `events` (poll flags) and returns its revents, or 0 after
// timeoutMs (< 0: no limit). Meanwhile it serves the sends that reach the calling thread's
// own windows, and nothing else: no other event of the Qt loop runs.
//
// A send served here may itself wait here, one level deeper each time. Past
// maxServingDepth levels the wait serves no send: one from a process that a send of this
// thread waits on is refused (the sender sees the window close without a result), so a peer
// that answers every send with another cannot nest a process until its stack runs out; any
// other waits its turn, served once the nesting has unwound.
short waitServingOwnWindows(int fd, short events, int timeoutMs);

inline constexpr int maxServingDepth = 32;

// Whether the calling thread is inside waitServingOwnWindows: connections accepted there are
// served by the wait, and only what is left when the outermost wait ends needs Qt's loop.
bool servingOwnWindows();

} // namespace platform
