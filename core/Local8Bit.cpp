// SPDX-License-Identifier: MIT
#include "core/Local8Bit.h"

namespace platform {

QString fromLocal8Bit(std::string_view bytes)
{
    // The view's size is passed explicitly, so it needs no terminating zero.
    return QString::fromLocal8Bit(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string toLocal8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace platform
