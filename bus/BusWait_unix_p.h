// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Waits until `fd` has one of `events` (poll flags) and returns its revents, or 0 after
// timeoutMs (< 0: no limit). Meanwhile it serves the sends that reach the calling thread's
// own windows, and nothing else: no other event of the Qt loop runs; past maxServingDepth
// levels of such waits it serves none.
short waitServingOwnWindows(int fd, short events, int timeoutMs);

// Whether the calling thread is inside waitServingOwnWindows: connections accepted there are
// served by the wait, and only what is left when the outermost wait ends needs Qt's loop.
bool servingOwnWindows();

} // namespace platform
