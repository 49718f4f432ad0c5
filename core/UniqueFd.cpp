// SPDX-License-Identifier: MIT
#include "core/UniqueFd.h"

#include <unistd.h>

namespace platform {

void UniqueFd::reset(int fd)
{
    // close() is never retried: on Linux the descriptor is gone even when it reports EINTR.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

} // namespace platform
