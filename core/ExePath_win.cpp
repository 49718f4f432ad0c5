// SPDX-License-Identifier: MIT
#include "core/ExePath.h"

#include <QCoreApplication>

#include <windows.h>

namespace platform {

QString executablePath()
{
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
    // The long-path limit of the A function; a longer path is cut by the system, as for
    // every program that asks this way.
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return QString::fromLocal8Bit(path, qsizetype(length));
}

} // namespace platform
