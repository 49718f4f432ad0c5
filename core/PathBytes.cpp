// SPDX-License-Identifier: MIT
#include "core/PathBytes.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QStringDecoder>

namespace platform {

std::string pathBytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString pathFromBytes(const std::string &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString path = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) {
        return path;
    }
    return fromCp1252(bytes);
}

} // namespace platform
