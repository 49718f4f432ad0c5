// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// Language files are Windows-1252 bytes, but editors on Linux save them as UTF-8. A file that
// carries the UTF-8 byte-order mark, or that is valid UTF-8 and holds bytes above 0x7F, is
// taken as UTF-8; every other file is taken as Windows-1252, as the format says.
namespace languageencoding {

enum class Encoding { Ascii, Utf8, Windows1252 };

Encoding detect(const QByteArray &content);

// The content as the language file's own Windows-1252 bytes: a UTF-8 file loses its
// byte-order mark and has every character that Windows-1252 lacks replaced by '?'; any other
// content is returned as it is.
QByteArray toWindows1252(const QByteArray &content);

} // namespace languageencoding
