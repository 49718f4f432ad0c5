// SPDX-License-Identifier: MIT
#include "core/StreamRead.h"

#include "core/Exception.h"

namespace platform {

void readExact(QIODevice &stream, void *buffer, qint64 size)
{
    // A zero or negative size reads nothing and cannot fail.
    if (size <= 0) {
        return;
    }
    // A short read and a failed read (-1) both throw.
    if (stream.read(static_cast<char *>(buffer), size) != size) {
        throw EReadError();
    }
}

} // namespace platform
