// SPDX-License-Identifier: MIT
#include "numlab/DateTimeText.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace numlab {
namespace {

// Day numbers count whole days with the time of day as the fraction; 1 January 1970 is day 25569,
// so day 0 falls 25569 days earlier. These bounds keep years within 1 to 9999.
constexpr double kFirstDay = -693593; // 1 January 0001
constexpr double kLastDay = 2958465;  // 31 December 9999
constexpr std::int64_t kMsecsPerDay = 86400000;
constexpr std::int64_t kUnixEpochDay = 25569; // 1 January 1970

constexpr std::array<std::string_view, 12> kShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kLongMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

constexpr std::string_view kShortDate = "m/d/yyyy";
constexpr std::string_view kLongDate = "dddd, mmmm d, yyyy";
constexpr std::string_view kShortTime = "h:mm AMPM";
constexpr std::string_view kLongTime = "h:mm:ss AMPM";

struct DateTimeParts
{
    int year = 0;
    int month = 0;     // 1..12
    int day = 0;       // 1..31
    int dayOfWeek = 0; // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// Proleptic Gregorian calendar from a day count relative to 1 January 1970.
void CivilFromDays(std::int64_t z, DateTimeParts &parts)
{
    // Moves the origin to 1 March of year 0 so that a leap day falls at the end of each shifted
    // year; eras are 400-year blocks of 146097 days, floored for negative counts. For z = 0: doe
    // 135080, yoe 369, doy 306, mp 10, which gives 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The year within the era, 0..399, corrected for the 4-, 100- and 400-year leap rules.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 = March, 11 = February); five months span 153 days, which
    // yields the 31/30 day pattern.
    const std::int64_t mp = (5 * doy + 2) / 153;
    parts.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    parts.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year in the March-based count.
    parts.year = static_cast<int>(yoe + era * 400 + (parts.month <= 2 ? 1 : 0));
}

std::optional<DateTimeParts> Decode(double value)
{
    // Written as a negated test so that NaN is rejected too; any value strictly between the day
    // before the first day and the day after the last one passes.
    if (!(value > kFirstDay - 1 && value < kLastDay + 1)) {
        return std::nullopt;
    }
    // The whole part is taken toward zero and the fraction by absolute value, so -1.25 means day
    // -1 at 06:00, not 18:00.
    const double whole = std::trunc(value);
    auto day = static_cast<std::int64_t>(whole);
    auto msecs = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * kMsecsPerDay));
    if (msecs >= kMsecsPerDay) {
        // Rounded up to midnight: that is the start of the next calendar day.
        msecs -= kMsecsPerDay;
        ++day;
    }
    // Rounding up on the last day can push the count past the range.
    if (static_cast<double>(day) > kLastDay) {
        return std::nullopt;
    }
    DateTimeParts parts;
    CivilFromDays(day - kUnixEpochDay, parts);
    // Adding 7 keeps the remainder non-negative for negative days: day 0 gives 13 % 7 = 6
    // (Saturday), and day -1 gives 5 (Friday).
    parts.dayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7); // day 0 was a Saturday
    parts.hour = static_cast<int>(msecs / 3600000);
    parts.minute = static_cast<int>(msecs / 60000 % 60);
    parts.second = static_cast<int>(msecs / 1000 % 60);
    parts.msec = static_cast<int>(msecs % 1000);
    return parts;
}

// Only ASCII letters are folded; any other byte passes through unchanged.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLetter(char c)
{
    const char lower = Lower(c);
    return lower >= 'a' && lower <= 'z';
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    // Callers pass a position inside the text, so the subtraction gives the remaining length; word
    // must already be lowercase, since only the text is folded.
    if (text.size() - at < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

class PatternWriter
{
public:
    // Holds a reference to the parts, so the writer must not outlive them.
    explicit PatternWriter(const DateTimeParts &parts) : m_parts(parts) {}

    void write(std::string_view pattern);
    std::string take() { return std::move(m_text); }

private:
    void writeNumber(int n, int minimumDigits);
    std::size_t writeQuoted(std::string_view pattern, std::size_t at);
    std::size_t writeMarker(std::string_view pattern, std::size_t at);
    void writeField(char token, int count, std::string_view pattern, std::size_t next);
    void writeDay(int count);
    void writeMonth(int count);
    void writeHour(int count, std::string_view pattern, std::size_t next);
    bool isMidnight() const;

    const DateTimeParts &m_parts;
    std::string m_text;
    // The previous field letter in the pattern being written, so that an 'm' right after an 'h'
    // means minutes.
    char m_lastToken = 0;
};

void PatternWriter::writeNumber(int n, int minimumDigits)
{
    // Pads with leading zeros up to the minimum but never cuts a longer number: 7 with 2 gives
    // "07", 123 with 2 gives "123".
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < minimumDigits) {
        digits.insert(0, static_cast<std::size_t>(minimumDigits) - digits.size(), '0');
    }
    m_text += digits;
}

std::size_t PatternWriter::writeQuoted(std::string_view pattern, std::size_t at)
{
    // Copies the text up to the matching quote of the same kind without reading any fields in it;
    // an unclosed quote runs to the end of the pattern.
    const char quote = pattern[at];
    const auto end = pattern.find(quote, at + 1);
    const auto stop = end == std::string_view::npos ? pattern.size() : end;
    m_text.append(pattern.substr(at + 1, stop - at - 1));
    return end == std::string_view::npos ? pattern.size() : end + 1;
}

// "am/pm", "a/p" and "ampm"; a lone "a" is literal.
std::size_t PatternWriter::writeMarker(std::string_view pattern, std::size_t at)
{
    const bool afternoon = m_parts.hour >= 12;
    if (StartsWithNoCase(pattern, at, "am/pm")) {
        // Keeps the pattern's own case: morning takes characters 0-1 and afternoon characters 3-4,
        // so "AM/pm" writes "AM" or "pm".
        m_text.append(pattern.substr(afternoon ? at + 3 : at, 2));
        return at + 5;
    }
    if (StartsWithNoCase(pattern, at, "a/p")) {
        // Writes character 0 or 2 of the marker, in its original case.
        m_text.push_back(pattern[afternoon ? at + 2 : at]);
        return at + 3;
    }
    if (StartsWithNoCase(pattern, at, "ampm")) {
        // The "ampm" form always writes uppercase.
        m_text += afternoon ? "PM" : "AM";
        return at + 4;
    }
    m_text.push_back(pattern[at]);
    return at + 1;
}

bool PatternWriter::isMidnight() const
{
    return m_parts.hour == 0 && m_parts.minute == 0 && m_parts.second == 0 && m_parts.msec == 0;
}

void PatternWriter::writeDay(int count)
{
    // Five letters write the short date and six or more the long date, through nested patterns.
    switch (count) {
    case 1:
    case 2:
        writeNumber(m_parts.day, count);
        break;
    case 3:
        m_text += kShortDays[static_cast<std::size_t>(m_parts.dayOfWeek)];
        break;
    case 4:
        m_text += kLongDays[static_cast<std::size_t>(m_parts.dayOfWeek)];
        break;
    case 5:
        write(kShortDate);
        break;
    default:
        write(kLongDate);
        break;
    }
}

void PatternWriter::writeMonth(int count)
{
    const auto index = static_cast<std::size_t>(m_parts.month - 1);
    if (count <= 2) {
        writeNumber(m_parts.month, count);
    } else if (count == 3) {
        m_text += kShortMonths[index];
    } else {
        m_text += kLongMonths[index];
    }
}

// The clock is 12-hour when a marker follows somewhere later in the pattern.
void PatternWriter::writeHour(int count, std::string_view pattern, std::size_t next)
{
    bool twelveHour = false;
    // Skips quoted text, so a quoted "am/pm" does not switch to the 12-hour clock; a lone 'a' does
    // not count, and the loop stops at the first real marker.
    for (std::size_t i = next; i < pattern.size() && !twelveHour; ++i) {
        if (pattern[i] == '"' || pattern[i] == '\'') {
            const auto end = pattern.find(pattern[i], i + 1);
            i = end == std::string_view::npos ? pattern.size() : end;
        } else if (Lower(pattern[i]) == 'a') {
            twelveHour = StartsWithNoCase(pattern, i, "am/pm") ||
                         StartsWithNoCase(pattern, i, "a/p") ||
                         StartsWithNoCase(pattern, i, "ampm");
        }
    }
    int hour = m_parts.hour;
    if (twelveHour) {
        // 13 gives 1, and both 0 and 12 give 12.
        hour %= 12;
        if (hour == 0) {
            hour = 12;
        }
    }
    writeNumber(hour, count >= 2 ? 2 : 1);
}

void PatternWriter::writeField(char token, int count, std::string_view pattern, std::size_t next)
{
    const int padded = count >= 2 ? 2 : 1;
    switch (token) {
    case 'd':
        writeDay(count);
        break;
    case 'm':
        writeMonth(count);
        break;
    case 'y':
        if (count <= 2) {
            // One or two letters print the last two digits (2005 gives "05"); three or more pad to
            // four digits (year 5 gives "0005").
            writeNumber(m_parts.year % 100, 2);
        } else {
            writeNumber(m_parts.year, 4);
        }
        break;
    case 'h':
        writeHour(count, pattern, next);
        break;
    case 'n':
        writeNumber(m_parts.minute, padded);
        break;
    case 's':
        writeNumber(m_parts.second, padded);
        break;
    case 'z':
        // One letter gives the bare milliseconds; two or more pad to three, so 7 gives "007".
        writeNumber(m_parts.msec, count >= 2 ? 3 : 1);
        break;
    case 't':
        write(count >= 2 ? kLongTime : kShortTime);
        break;
    case 'c':
        write(kShortDate);
        // The long time is left off only at exactly midnight.
        if (!isMidnight()) {
            m_text.push_back(' ');
            write(kLongTime);
        }
        break;
    default:
        // Any other letter is literal text.
        m_text.append(pattern.substr(next - static_cast<std::size_t>(count),
                                     static_cast<std::size_t>(count)));
        break;
    }
}

void PatternWriter::write(std::string_view pattern)
{
    // The nested fixed patterns never contain "c", "t" or a long "d", so this cannot recurse
    // further than one level; their own fields must not see the outer previous token.
    const char outerToken = m_lastToken;
    m_lastToken = 0;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '"' || c == '\'') {
            at = writeQuoted(pattern, at);
            continue;
        }
        // Digits, punctuation and spaces are copied one at a time and leave m_lastToken unchanged.
        if (!IsLetter(c)) {
            m_text.push_back(c);
            ++at;
            continue;
        }
        // Field letters match in either case, so "YYYY" works like "yyyy".
        char token = Lower(c);
        // The marker becomes the previous token, so an 'm' after it prints the month again.
        if (token == 'a') {
            m_lastToken = token;
            at = writeMarker(pattern, at);
            continue;
        }
        std::size_t next = at + 1;
        // A run of one letter in any case forms one field: "dddd" has count 4.
        while (next < pattern.size() && Lower(pattern[next]) == token) {
            ++next;
        }
        const int count = static_cast<int>(next - at);
        // In "h:mm" the colon leaves the last token at 'h', so "mm" prints minutes; in "m/d" the
        // 'm' prints the month.
        if (token == 'm' && m_lastToken == 'h') {
            token = 'n';
        }
        m_lastToken = token;
        writeField(token, count, pattern, next);
        at = next;
    }
    // Restores the caller's previous token, so after a nested fixed pattern the outer pattern goes
    // on as if only the outer field had been written.
    m_lastToken = outerToken;
}

} // namespace

std::optional<std::string> FormatDateTime(const std::string &pattern, double value)
{
    const auto parts = Decode(value);
    if (!parts) {
        return std::nullopt;
    }
    PatternWriter writer(*parts);
    // An empty pattern means "c": 25569.5 gives "1/1/1970 12:00:00 PM", since the "AMPM" later in
    // the long time selects the 12-hour clock and hour 12 stays 12.
    writer.write(pattern.empty() ? std::string_view("c") : std::string_view(pattern));
    return writer.take();
}

} // namespace numlab
