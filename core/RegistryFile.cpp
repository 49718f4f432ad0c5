// SPDX-License-Identifier: MIT
#include "core/RegistryFile.h"

namespace platform {

namespace {

// Folds only ASCII A to Z; other bytes of the 8-bit encoding must match exactly.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    // Spaces and tabs go at both ends, and a carriage return at the back, so CRLF lines parse like
    // LF ones.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a quoted string at the front of `text` ("\\" and "\"" are the escapes) and removes it;
// nothing when the text does not start with a complete one.
std::optional<std::string> takeQuoted(std::string_view &text)
{
    if (text.empty() || text.front() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return value;
        }
        // A backslash before a backslash or quote is dropped and the next character kept; any
        // other backslash stays, so a\x stays a\x.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            ++i;
        }
        value += text[i];
    }
    // No closing quote: text is left as it was, since it is only shortened on success.
    return std::nullopt;
}

struct ValueLine
{
    std::string name;
    std::string value;
};

// `"name"="value"`; other value kinds (dword:, hex:, the default value @) are not strings.
std::optional<ValueLine> parseValueLine(std::string_view line)
{
    auto name = takeQuoted(line);
    if (!name) {
        return std::nullopt;
    }
    line = trimmed(line);
    if (line.empty() || line.front() != '=') {
        return std::nullopt;
    }
    line = trimmed(line.substr(1));
    auto value = takeQuoted(line);
    // Anything but blanks after the value's closing quote rejects the whole line.
    if (!value || !trimmed(line).empty()) {
        return std::nullopt;
    }
    return ValueLine{std::move(*name), std::move(*value)};
}

} // namespace

std::optional<std::string> findRegistryString(std::string_view fileText, std::string_view keyPath,
                                              std::string_view valueName)
{
    std::optional<std::string> found;
    bool inKey = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        const std::string_view line = trimmed(fileText.substr(0, end));
        // A last line without a newline consumes the rest, which ends the loop.
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        // Each header decides whether the lines after it belong to the wanted key; a header
        // without a closing bracket leaves the key.
        if (!line.empty() && line.front() == '[') {
            inKey =
                line.back() == ']' && equalIgnoringCase(line.substr(1, line.size() - 2), keyPath);
            continue;
        }
        if (!inKey) {
            continue;
        }
        // Each match overwrites found, so the last one in the file wins, also across repeated
        // sections of the same key.
        if (auto entry = parseValueLine(line); entry && equalIgnoringCase(entry->name, valueName)) {
            found = std::move(entry->value);
        }
    }
    return found;
}

} // namespace platform
