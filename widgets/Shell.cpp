// SPDX-License-Identifier: MIT
#include "widgets/Shell.h"

#include <utility>

namespace platform {

namespace {

ShellHandler &currentHandler()
{
    static ShellHandler handler = defaultShellExecute;
    return handler;
}

} // namespace

int ShellExecute(const QString &operation, const QString &file, const QString &parameters,
                 const LateFailure &onLateFailure)
{
    // A copy, so that a handler may replace itself while it runs.
    const ShellHandler handler = currentHandler();
    return handler(operation, file, parameters, onLateFailure);
}

ShellHandler setShellHandler(ShellHandler handler)
{
    if (!handler) {
        handler = defaultShellExecute;
    }
    return std::exchange(currentHandler(), std::move(handler));
}

} // namespace platform
