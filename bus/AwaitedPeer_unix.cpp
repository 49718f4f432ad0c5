// SPDX-License-Identifier: MIT
#include "AwaitedPeer_unix_p.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<long> &awaited()
{
    // Per thread, so marks made by one thread's sends never affect another thread's checks.
    thread_local std::vector<long> processes;
    return processes;
}

} // namespace

AwaitedPeer::AwaitedPeer(long processId)
{
    awaited().push_back(processId);
}

AwaitedPeer::~AwaitedPeer()
{
    // Pops the newest entry, so instances must end in the reverse order of their creation.
    awaited().pop_back();
}

bool AwaitedPeer::isAwaited(long processId)
{
    const auto &processes = awaited();
    // A negative id never counts as awaited.
    return processId >= 0 &&
           std::find(processes.begin(), processes.end(), processId) != processes.end();
}

} // namespace platform
