// SPDX-License-Identifier: MIT
#include "ParamsText.h"

std::string ParamsToText(const std::vector<std::string> &params)
{
    std::string text;
    for (const std::string &entry : params) {
        // The last entry gets its CR LF too, so an empty list gives empty text.
        text += entry + "\r\n";
    }
    return text;
}

std::vector<std::string> ParamsFromText(const std::string &text)
{
    std::vector<std::string> lines;
    // When there is no zero byte, find returns npos and min falls back to the whole text.
    const size_t end = std::min(text.find('\0'), text.size());
    size_t start = 0;
    while (start < end) {
        size_t stop = start;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n') {
            ++stop;
        }
        lines.push_back(text.substr(start, stop - start));
        // CR LF counts as one break while a lone LF still ends a line: "a\r\n\nb" gives "a", "",
        // "b", and a trailing "\r\n" adds no empty line.
        if (stop < end && text[stop] == '\r') {
            ++stop;
        }
        if (stop < end && text[stop] == '\n') {
            ++stop;
        }
        start = stop;
    }
    return lines;
}
