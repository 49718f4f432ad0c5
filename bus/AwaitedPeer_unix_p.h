// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Marks, for its lifetime, a process whose window a send of this thread waits on. A send that
// such a process makes to us meanwhile belongs to the chain of nested sends we wait in; one
// from anybody else is an independent request.
class AwaitedPeer
{
public:
    explicit AwaitedPeer(long processId);
    ~AwaitedPeer();
    AwaitedPeer(const AwaitedPeer &) = delete;
    AwaitedPeer &operator=(const AwaitedPeer &) = delete;

    static bool isAwaited(long processId);
};

} // namespace platform
