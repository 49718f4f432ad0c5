// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Expected bytes in the system's 8-bit encoding, written in a test as UTF-8: the degree sign
// is two bytes on Linux and one in the Windows code pages.
inline QByteArray local8(const char *utf8)
{
    return QString::fromUtf8(utf8).toLocal8Bit();
}

// Whether the system's 8-bit encoding holds every character of `text`: UTF-8 holds them all,
// a Windows code page only its own script.
inline bool local8Holds(const QString &text)
{
    return QString::fromLocal8Bit(text.toLocal8Bit()) == text;
}
