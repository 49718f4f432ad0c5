// SPDX-License-Identifier: MIT
#include "core/ExePath.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

// Once an application object exists, Qt supplies the path; before that, the kernel's
// /proc/self/exe link is resolved to the running file.
QString executablePath()
{
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace platform
