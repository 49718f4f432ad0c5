// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte-string routines of the translation engine. Texts are bytes in the system's 8-bit
// encoding. The fast routines below fold the ASCII letters A to Z only; keys that hold other
// bytes are case-folded whole by foldCase first.
namespace bytetext {

inline char lowerAscii(char ch)
{
    return static_cast<unsigned char>(ch - 'A') < 26 ? static_cast<char>(ch + ('a' - 'A')) : ch;
}
std::string lowerAscii(std::string_view text);
void lowerInPlace(std::string &text);
// Appends `source` to `text` with A to Z lowercased; gives lowerHash(source).
std::uint64_t appendLowered(std::string &text, std::string_view source);

// Whether the text holds a byte above 0x7F, so that it may hold letters beyond ASCII.
bool hasHighByte(std::string_view text);

// Every letter case-folded, through the system's 8-bit conversion. Bytes that are no text in
// that encoding keep all but A to Z as they are, so that two different ones never meet.
std::string foldCase(std::string_view text);

// A hash of the text with A to Z lowercased, and a comparison of an already lowercased text
// with one that is lowercased on the fly: a lookup needs no lowercased copy of its key.
std::uint64_t lowerHash(std::string_view text);
bool equalsLowered(std::string_view lowered, std::string_view text);

// True when `text` is at least as long as `prefix` and begins with it byte for byte.
bool StartsWith(std::string_view text, std::string_view prefix);

// 0-based index of the first occurrence at or after `from`, or npos.
std::size_t findFrom(std::string_view text, std::string_view sub, std::size_t from,
                     bool ignoreCase);

// 1-based position of the n-th non-overlapping occurrence of `sub` at or after `start`, or 0.
std::size_t FindOccurrence(std::string_view sub, std::string_view text, std::size_t start, int n,
                           bool ignoreCase);

// Replaces every occurrence from left to right; replacement text is never searched again, so
// a replacement that contains `search` cannot loop. An empty `search` never matches.
std::string ReplaceAll(std::string_view source, std::string_view search,
                       std::string_view replacement, bool ignoreCase);

// Whether NormaliseKey would change the (lowercased) text: it holds a blank, a tab or a line
// break. Most keys hold none.
bool NeedsNormalising(std::string_view text);

// Line breaks and tabs become blanks, runs of blanks shrink to one, leading blanks go; one
// trailing blank may stay. Expects a lowercased key.
void NormaliseKey(std::string &key);

// Whether ExpandValue might change the text: it holds a line break, a backslash or a "<".
bool needsExpanding(std::string_view text);

// Line breaks become blanks, then "\n" becomes a real line break, then "<%APPNAME%>" in any
// letter case becomes `appName`.
void ExpandValue(std::string &value, std::string_view appName);

} // namespace bytetext
