// SPDX-License-Identifier: MIT
#include "LanguageEncoding.h"

#include "core/Cp1252.h"

#include <QString>
#include <cstdint>
#include <cstring>

namespace languageencoding {
namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const QByteArray &content, bool &high)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(content.constData());
    const qsizetype size = content.size();
    high = false;
    for (qsizetype i = 0; i < size;) {
        // Language files are mostly ASCII: pass it 32 bytes at a time.
        if (size - i >= 32) {
            std::uint64_t block[4];
            std::memcpy(block, bytes + i, sizeof block);
            if (((block[0] | block[1] | block[2] | block[3]) & 0x8080808080808080u) == 0) {
                i += 32;
                continue;
            }
        }
        if (size - i >= 8) {
            std::uint64_t block;
            std::memcpy(&block, bytes + i, sizeof block);
            if ((block & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        high = true;
        int length = 0;
        unsigned char low = 0x80; // the range of the byte after the lead
        unsigned char highest = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                low = 0xA0;
            } else if (lead == 0xED) {
                highest = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                highest = 0x8F;
            }
        } else {
            return false;
        }
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > highest) {
            return false;
        }
        for (int k = 2; k < length; ++k) {
            if (!isContinuation(bytes[i + k])) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace

Encoding detect(const QByteArray &content)
{
    if (content.startsWith(kByteOrderMark)) {
        return Encoding::Utf8;
    }
    bool high = false;
    if (!isValidUtf8(content, high)) {
        return Encoding::Windows1252;
    }
    return high ? Encoding::Utf8 : Encoding::Ascii;
}

QByteArray toWindows1252(const QByteArray &content)
{
    if (detect(content) != Encoding::Utf8) {
        return content;
    }
    const QByteArrayView text = content.startsWith(kByteOrderMark)
                                    ? QByteArrayView(content).sliced(kByteOrderMark.size())
                                    : QByteArrayView(content);
    QString characters = QString::fromUtf8(text);
    // A character beyond the 16-bit range is two units here but one '?' in Windows-1252.
    for (qsizetype i = characters.size() - 1; i > 0; --i) {
        if (characters[i].isLowSurrogate() && characters[i - 1].isHighSurrogate()) {
            characters.remove(i, 1);
        }
    }
    const std::string bytes = platform::toCp1252(characters);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace languageencoding
