// SPDX-License-Identifier: MIT
#include "LanguageEncoding.h"

#include "ByteText.h"

#include "core/Exception.h"

#include <QStringDecoder>
#include <array>

namespace languageencoding {
namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LittleEndianMark("\xFF\xFE");
const QByteArray kUtf16BigEndianMark("\xFE\xFF");

// 0x80..0x9F; 0 marks the bytes that Windows-1252 leaves undefined.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Qt's UTF-16 decoder passes unpaired surrogates and a last odd byte; a file with either is
// damaged.
bool hasUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return true;
        }
    }
    return false;
}

QString decodeStrictly(QStringDecoder::Encoding encoding, QByteArrayView bytes, const char *name)
{
    // Stateless: the decoder keeps nothing between calls, and hasError reports any invalid
    // sequence in this one input.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // An odd byte count leaves a last UTF-16 byte that forms no unit.
    const bool oddUnits = encoding != QStringDecoder::Utf8 && bytes.size() % 2 != 0;
    if (decoder.hasError() || oddUnits || hasUnpairedSurrogate(text)) {
        throw platform::Exception(std::string("it starts with the ") + name +
                                  " byte-order mark, but what follows is no valid " + name);
    }
    return text;
}

} // namespace

// The marks are checked first; without one, valid UTF-8 (plain ASCII included) is taken as UTF-8,
// and anything else as Windows-1252, which accepts every byte.
Encoding detect(const QByteArray &content)
{
    if (content.startsWith(kUtf8Mark)) {
        return Encoding::Utf8;
    }
    if (content.startsWith(kUtf16LittleEndianMark) || content.startsWith(kUtf16BigEndianMark)) {
        return Encoding::Utf16;
    }
    return content.isValidUtf8() ? Encoding::Utf8 : Encoding::Windows1252;
}

QString decode(const QByteArray &content)
{
    if (content.startsWith(kUtf8Mark)) {
        // The mark is cut off before decoding, so it does not become the first character of the
        // text.
        return decodeStrictly(QStringDecoder::Utf8, QByteArrayView(content).sliced(3), "UTF-8");
    }
    if (content.startsWith(kUtf16LittleEndianMark)) {
        return decodeStrictly(QStringDecoder::Utf16LE, QByteArrayView(content).sliced(2), "UTF-16");
    }
    if (content.startsWith(kUtf16BigEndianMark)) {
        return decodeStrictly(QStringDecoder::Utf16BE, QByteArrayView(content).sliced(2), "UTF-16");
    }
    // Without a mark the same order as in detect applies, so detect and decode agree.
    if (content.isValidUtf8()) {
        return QString::fromUtf8(content);
    }
    return fromWindows1252(content);
}

QByteArray toLocal8Bit(const QByteArray &content)
{
    // With no byte above 0x7F there is no byte-order mark, and the bytes are returned without
    // decoding.
    if (!bytetext::hasHighByte(std::string_view(content.constData(), size_t(content.size())))) {
        return content;
    }
    return decode(content).toLocal8Bit();
}

QString fromWindows1252(QByteArrayView bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the text is sized to the byte count and filled
    // in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes with a table entry take it; every other byte, an undefined one included, keeps its
        // own value as the code point: 0x81 gives U+0081 and 0xE9 gives U+00E9.
        const bool mapped = byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0;
        *out++ = QChar(mapped ? kHighControls[byte - 0x80] : char16_t(byte));
    }
    return text;
}

} // namespace languageencoding
