// SPDX-License-Identifier: MIT
#include "core/ErrorReport.h"

#include "core/Local8Bit.h"

#include <cstdio>

namespace platform {

namespace {

std::function<void(const QString &)> &errorSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

} // namespace

void reportError(const QString &message)
{
    if (const auto &sink = errorSink()) {
        sink(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void reportException(const std::exception &error)
{
    // Our messages are bytes in the system's 8-bit encoding, like every other text.
    reportError(fromLocal8Bit(error.what()));
}

void setErrorSink(std::function<void(const QString &)> sink)
{
    errorSink() = std::move(sink);
}

} // namespace platform
