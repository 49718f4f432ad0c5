// SPDX-License-Identifier: MIT
#include "ByteText.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>

namespace bytetext {
namespace {

bool equalAt(std::string_view text, std::size_t at, std::string_view sub, bool ignoreCase)
{
    for (std::size_t i = 0; i < sub.size(); ++i) {
        const char a = text[at + i];
        const char b = sub[i];
        if (ignoreCase ? lowerAscii(a) != lowerAscii(b) : a != b) {
            return false;
        }
    }
    return true;
}

// Up to eight bytes as one little-endian word, the missing ones zero.
std::uint64_t loadWord(const char *bytes, std::size_t length)
{
    std::uint64_t word = 0;
    if (length == 8) {
        std::memcpy(&word, bytes, 8);
        return word;
    }
    for (std::size_t i = 0; i < length; ++i) {
        word |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return word;
}

void storeWord(char *bytes, std::uint64_t word)
{
    std::memcpy(bytes, &word, 8);
}

// Lowercases the bytes A to Z of eight bytes at once and leaves every other byte as it is.
std::uint64_t lowerWord(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    const std::uint64_t low7 = word & ~highBits;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~word & highBits;
    return word | (upper >> 2);
}

// Sixteen bytes, compared all at once (the compiler's vector extension: SSE2 on amd64, NEON
// on arm64, plain words elsewhere).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

bool holdsExpandable(const char *bytes)
{
    Bytes16 block;
    std::memcpy(&block, bytes, sizeof block);
    const auto hits = (block == '\r') | (block == '\n') | (block == '\\') | (block == '<');
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

// Sixteen bytes tested at a time, since nearly every value holds nothing to expand.
bool needsExpanding(std::string_view text)
{
    if (text.size() < 16) {
        // The missing bytes are zero, which is none of the four.
        char padded[16] = {};
        if (!text.empty()) { // an empty view may have no bytes at all
            std::memcpy(padded, text.data(), text.size());
        }
        return holdsExpandable(padded);
    }
    for (std::size_t at = 0; at + 16 <= text.size(); at += 16) {
        if (holdsExpandable(text.data() + at)) {
            return true;
        }
    }
    return holdsExpandable(text.data() + text.size() - 16);
}

namespace {

// Whether any of the eight bytes is below `limit` (at most 128).
bool hasByteBelow(std::uint64_t word, unsigned char limit)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    return ((word - limit * ones) & ~word & highBits) != 0;
}

} // namespace

bool NeedsNormalising(std::string_view text)
{
    if (text.size() < 8) {
        return std::any_of(text.begin(), text.end(),
                           [](char ch) { return static_cast<unsigned char>(ch) <= ' '; });
    }
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8) {
        if (hasByteBelow(loadWord(text.data() + at, 8), '!')) {
            return true;
        }
    }
    return hasByteBelow(loadWord(text.data() + text.size() - 8, 8), '!');
}

namespace {

bool hasAsciiLetter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    });
}

} // namespace

std::size_t findFrom(std::string_view text, std::string_view sub, std::size_t from, bool ignoreCase)
{
    if (sub.empty() || from > text.size() || text.size() - from < sub.size()) {
        return std::string_view::npos;
    }
    // Without letters in the pattern case does not matter: the library finds each candidate
    // first byte, and the rest (a record terminator's two bytes) is compared in place.
    if (!ignoreCase || !hasAsciiLetter(sub)) {
        const char *const begin = text.data();
        const char *at = begin + from;
        const char *const last = begin + (text.size() - sub.size());
        while (at <= last) {
            at = static_cast<const char *>(
                std::memchr(at, sub.front(), static_cast<std::size_t>(last - at) + 1));
            if (at == nullptr) {
                return std::string_view::npos;
            }
            // A loop, not std::equal: that becomes a library call for two bytes.
            std::size_t same = 1;
            while (same < sub.size() && at[same] == sub[same]) {
                ++same;
            }
            if (same == sub.size()) {
                return static_cast<std::size_t>(at - begin);
            }
            ++at;
        }
        return std::string_view::npos;
    }
    const std::size_t last = text.size() - sub.size();
    for (std::size_t at = from; at <= last; ++at) {
        if (equalAt(text, at, sub, true)) {
            return at;
        }
    }
    return std::string_view::npos;
}

bool hasHighByte(std::string_view text)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    const char *const bytes = text.data();
    const std::size_t size = text.size();
    if (size < 8) {
        return (loadWord(bytes, size) & highBits) != 0;
    }
    std::size_t at = 0;
    // Four words a turn: whole language files pass through here, nearly all ASCII.
    for (; at + 32 <= size; at += 32) {
        std::uint64_t words[4];
        std::memcpy(words, bytes + at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & highBits) != 0) {
            return true;
        }
    }
    for (; at + 8 <= size; at += 8) {
        if ((loadWord(bytes + at, 8) & highBits) != 0) {
            return true;
        }
    }
    // The last word overlaps the one before: one load instead of a byte loop.
    return (loadWord(bytes + size - 8, 8) & highBits) != 0;
}

std::string foldCase(std::string_view text)
{
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    const QString decoded = QString::fromLocal8Bit(bytes);
    if (decoded.toLocal8Bit() != bytes) {
        return lowerAscii(text);
    }
    return decoded.toCaseFolded().toLocal8Bit().toStdString();
}

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    lowerInPlace(lower);
    return lower;
}

void lowerInPlace(std::string &text)
{
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        storeWord(text.data() + at, lowerWord(loadWord(text.data() + at, 8)));
    }
    for (; at < text.size(); ++at) {
        text[at] = lowerAscii(text[at]);
    }
}

namespace {

// The hash of lowerHash() and appendLowered(), fed one lowercased word at a time.
class LowerHasher
{
public:
    explicit LowerHasher(std::size_t size) : m_hash(size * kMultiplier) {}

    void add(std::uint64_t loweredWord)
    {
        m_hash = (m_hash ^ loweredWord) * kMultiplier;
        m_hash ^= m_hash >> 32;
    }

    std::uint64_t result() const
    {
        // The low bits pick the slot; let them depend on every byte.
        const std::uint64_t hash = m_hash * kMultiplier;
        return hash ^ (hash >> 29);
    }

private:
    static constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t m_hash;
};

} // namespace

std::uint64_t appendLowered(std::string &text, std::string_view source)
{
    const std::size_t at = text.size();
    text.resize(at + source.size());
    char *out = text.data() + at;
    const std::size_t size = source.size();
    LowerHasher hasher(size);
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = lowerAscii(source[i]);
        }
        hasher.add(lowerWord(loadWord(source.data(), size)));
        return hasher.result();
    }
    // Words straight from the source to their place, hashed on the way: nothing written is
    // read back, and the key is passed once.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t word = lowerWord(loadWord(source.data() + i, 8));
        storeWord(out + i, word);
        hasher.add(word);
    }
    // The last word overlaps the one before: one load instead of a byte loop. The length is
    // in the hash already, so texts that differ only there still hash apart.
    if (i < size) {
        const std::uint64_t word = lowerWord(loadWord(source.data() + size - 8, 8));
        storeWord(out + size - 8, word);
        hasher.add(word);
    }
    return hasher.result();
}

std::uint64_t lowerHash(std::string_view text)
{
    LowerHasher hasher(text.size());
    if (text.size() < 8) {
        hasher.add(lowerWord(loadWord(text.data(), text.size())));
        return hasher.result();
    }
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        hasher.add(lowerWord(loadWord(text.data() + at, 8)));
    }
    if (at < text.size()) {
        hasher.add(lowerWord(loadWord(text.data() + text.size() - 8, 8)));
    }
    return hasher.result();
}

bool equalsLowered(std::string_view lowered, std::string_view text)
{
    if (lowered.size() != text.size()) {
        return false;
    }
    if (text.size() < 8) {
        return loadWord(lowered.data(), text.size()) ==
               lowerWord(loadWord(text.data(), text.size()));
    }
    const auto equalAt = [&](std::size_t at) {
        return loadWord(lowered.data() + at, 8) == lowerWord(loadWord(text.data() + at, 8));
    };
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8) {
        if (!equalAt(at)) {
            return false;
        }
    }
    return equalAt(text.size() - 8);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::size_t FindOccurrence(std::string_view sub, std::string_view text, std::size_t start, int n,
                           bool ignoreCase)
{
    if (n < 1) {
        return 0;
    }
    std::size_t from = start < 1 ? 0 : start - 1;
    std::size_t at = std::string_view::npos;
    for (int found = 0; found < n; ++found) {
        at = findFrom(text, sub, from, ignoreCase);
        if (at == std::string_view::npos) {
            return 0;
        }
        from = at + sub.size();
    }
    return at + 1;
}

std::string ReplaceAll(std::string_view source, std::string_view search,
                       std::string_view replacement, bool ignoreCase)
{
    std::string result;
    result.reserve(source.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findFrom(source, search, from, ignoreCase);
        if (at == std::string_view::npos) {
            break;
        }
        result.append(source.substr(from, at - from));
        result.append(replacement);
        from = at + search.size();
    }
    result.append(source.substr(from));
    return result;
}

void NormaliseKey(std::string &key)
{
    if (!NeedsNormalising(key)) {
        return;
    }
    std::size_t out = 0;
    for (char ch : key) {
        if (ch == '\r' || ch == '\n' || ch == '\t') {
            ch = ' ';
        }
        if (ch == ' ' && (out == 0 || key[out - 1] == ' ')) {
            continue;
        }
        key[out++] = ch;
    }
    key.resize(out);
}

void ExpandValue(std::string &value, std::string_view appName)
{
    // Most values hold nothing to expand.
    if (!needsExpanding(value)) {
        return;
    }
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
    value = ReplaceAll(value, "\\n", "\r\n", false);
    value = ReplaceAll(value, "<%APPNAME%>", appName, true);
}

} // namespace bytetext
