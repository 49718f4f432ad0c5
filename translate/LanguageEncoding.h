// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Language files come as UTF-8 (with or without a byte-order mark), as UTF-16 with a
// byte-order mark (Notepad's "Unicode"), or as the Windows-1252 bytes of the classic desktop:
// a file without a byte-order mark that is no valid UTF-8 is taken as Windows-1252.
namespace languageencoding {

enum class Encoding { Utf8, Utf16, Windows1252 };

Encoding detect(const QByteArray &content);

// The file's text, without its byte-order mark. Throws platform::Exception, saying why, when
// the content is not in the encoding that its byte-order mark names.
QString decode(const QByteArray &content);

// The file's text in the system's 8-bit encoding, without its byte-order mark; throws as
// decode does. A file of ASCII alone is that text already, in every such encoding, and comes
// back as it is, without a copy: most language files are.
QByteArray toLocal8Bit(const QByteArray &content);

// Windows-1252 to text; the five bytes that it leaves undefined become the C1 controls of the
// same number, so that no byte is ever lost.
QString fromWindows1252(QByteArrayView bytes);

} // namespace languageencoding
