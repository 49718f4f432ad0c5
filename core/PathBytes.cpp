// SPDX-License-Identifier: MIT
#include "core/PathBytes.h"

#include <QFile>

namespace platform {

std::string pathBytes(const QString &path)
{
    // Qt's file-name encoding is used both ways, so pathFromBytes turns these bytes back into the
    // same path.
    return QFile::encodeName(path).toStdString();
}

QString pathFromBytes(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace platform
