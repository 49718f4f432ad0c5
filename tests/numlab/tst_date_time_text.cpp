// SPDX-License-Identifier: MIT
#include "numlab/DateTimeText.h"

#include <QTest>

#include <limits>

using namespace numlab;

namespace {

// Non-finite values appear only in the out-of-range rows, where no text may come back.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 15 March 2023, 18:04:05.006 (a Wednesday).
constexpr double kAfternoon = 45000 + (18 * 3600 + 4 * 60 + 5 + 0.006) / 86400.0;

} // namespace

// format rows pair a pattern and a day serial with the exact text expected. outOfRange rows list
// serials for which FormatDateTime must give no text at all.
class TestDateTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data();
    void format();
    void outOfRange_data();
    void outOfRange();
};

void TestDateTimeText::format_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");

    // Serial 0 is 30 December 1899. The whole part counts days from there, and the fraction is the
    // time of day.
    QTest::newRow("default at day 0")
        << QByteArray("mmm-dd, yyyy") << 0.0 << QByteArray("Dec-30, 1899");
    QTest::newRow("default, later date")
        << QByteArray("mmm-dd, yyyy") << kAfternoon << QByteArray("Mar-15, 2023");
    QTest::newRow("day and month numbers")
        << QByteArray("d/m/yy") << 45000.0 << QByteArray("15/3/23");
    QTest::newRow("padded numbers")
        << QByteArray("dd.mm.yyyy") << 36526.0 << QByteArray("01.01.2000");
    QTest::newRow("one y is two digits") << QByteArray("y") << 36526.0 << QByteArray("00");
    QTest::newRow("names") << QByteArray("ddd dddd mmm mmmm") << kAfternoon
                           << QByteArray("Wed Wednesday Mar March");
    // Pattern letters match in either case.
    QTest::newRow("letters without case")
        << QByteArray("MMMM D, YYYY") << 45000.0 << QByteArray("March 15, 2023");
    // mm means minutes only straight after an hour, while nn is always minutes, so in the next row
    // the mm after dd/ is the month again.
    QTest::newRow("mm after an hour is minutes")
        << QByteArray("hh:mm") << kAfternoon << QByteArray("18:04");
    QTest::newRow("mm after other letters is the month")
        << QByteArray("hh:nn dd/mm") << kAfternoon << QByteArray("18:04 15/03");
    QTest::newRow("quoted text keeps the hour link")
        << QByteArray("h'h'mm") << kAfternoon << QByteArray("18h04");
    QTest::newRow("full time") << QByteArray("h:nn:ss.zzz") << kAfternoon
                               << QByteArray("18:04:05.006");
    // Single letters drop the padding, so 6 ms prints as 6, not 006.
    QTest::newRow("unpadded time") << QByteArray("h:n:s.z") << kAfternoon << QByteArray("18:4:5.6");
    QTest::newRow("am/pm keeps its case")
        << QByteArray("h AM/PM") << kAfternoon << QByteArray("6 PM");
    // A quarter day is 06:00, and a/p prints the letter in the case it was written.
    QTest::newRow("a/p") << QByteArray("hh:nn a/p") << 45000.25 << QByteArray("06:00 a");
    // On the 12-hour clock both noon (0.5) and midnight (0.0) show as 12.
    QTest::newRow("ampm, noon") << QByteArray("h ampm") << 45000.5 << QByteArray("12 PM");
    QTest::newRow("ampm, midnight") << QByteArray("h ampm") << 45000.0 << QByteArray("12 AM");
    // An a that does not start one of the AM/PM forms stays a literal letter.
    QTest::newRow("lone a is literal") << QByteArray("a d") << 45000.0 << QByteArray("a 15");
    QTest::newRow("quoted letters literal")
        << QByteArray("\"day\" d 'of' mmm") << 45000.0 << QByteArray("day 15 of Mar");
    // An unclosed quote takes the rest of the pattern as literal text.
    QTest::newRow("unterminated quote")
        << QByteArray("d 'rest") << 45000.0 << QByteArray("15 rest");
    QTest::newRow("other letters literal") << QByteArray("xq d") << 45000.0 << QByteArray("xq 15");
    // Five d's give the short date and six give the long one, both with the month first.
    QTest::newRow("short date") << QByteArray("ddddd") << 45000.0 << QByteArray("3/15/2023");
    QTest::newRow("long date") << QByteArray("dddddd") << 45000.0
                               << QByteArray("Wednesday, March 15, 2023");
    QTest::newRow("short and long time")
        << QByteArray("t|tt") << kAfternoon << QByteArray("6:04 PM|6:04:05 PM");
    // c is the short date plus the long time. The time is left out when the fraction is zero, and
    // an empty pattern behaves as c.
    QTest::newRow("c with a time")
        << QByteArray("c") << kAfternoon << QByteArray("3/15/2023 6:04:05 PM");
    QTest::newRow("c at midnight") << QByteArray("c") << 45000.0 << QByteArray("3/15/2023");
    QTest::newRow("empty pattern is c") << QByteArray() << 45000.0 << QByteArray("3/15/2023");
    // A negative serial keeps the day of its whole part and reads the size of the fraction as the
    // time. So -1.25 gives day -1, 29 December 1899, at 0.25 days, 06:00, and not day -2 at 18:00.
    QTest::newRow("negative: fraction is the time")
        << QByteArray("yyyy-mm-dd hh:nn") << -1.25 << QByteArray("1899-12-29 06:00");
    // Counting from 30 December 1899, serial 2 is 1 January 1900, and 59 more days reach 1 March,
    // so 1900 gets no 29 February.
    QTest::newRow("1900 is no leap year")
        << QByteArray("yyyy-mm-dd") << 61.0 << QByteArray("1900-03-01");
    QTest::newRow("2000 is a leap year")
        << QByteArray("yyyy-mm-dd") << 36585.0 << QByteArray("2000-02-29");
    // 0.9999999999 days is about 86399.99999 seconds. Rounding to whole milliseconds carries into
    // the next day, serial 2, which is 1 January 1900.
    QTest::newRow("rounds up to the next day")
        << QByteArray("yyyy-mm-dd hh:nn:ss.zzz") << 1.9999999999
        << QByteArray("1900-01-01 00:00:00.000");
    // These are the first and last supported days; outOfRange checks one day past each end.
    QTest::newRow("first day") << QByteArray("yyyy-mm-dd dddd") << -693593.0
                               << QByteArray("0001-01-01 Monday");
    QTest::newRow("last day") << QByteArray("yyyy-mm-dd hh:nn") << 2958465.5
                              << QByteArray("9999-12-31 12:00");
}

void TestDateTimeText::format()
{
    QFETCH(QByteArray, pattern);
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    // An empty optional would mean out of range, which no format row should reach.
    const auto text = FormatDateTime(pattern.toStdString(), value);
    QVERIFY(text.has_value());
    QCOMPARE(QByteArray::fromStdString(*text), expected);
}

void TestDateTimeText::outOfRange_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("day after the last") << 2958466.0;
    QTest::newRow("last moment rounds past the last day") << 2958465.9999999999;
    QTest::newRow("day before the first") << -693594.0;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("-1e300") << -1e300;
    QTest::newRow("infinity") << kInf;
    QTest::newRow("negative infinity") << -kInf;
    QTest::newRow("not a number") << kNaN;
}

void TestDateTimeText::outOfRange()
{
    QFETCH(double, value);
    // Any valid pattern would do, since only the absence of a result is checked.
    QVERIFY(!FormatDateTime("mmm-dd, yyyy", value).has_value());
}

// Runs the slots without creating any application object, which these formatting tests do not use.
QTEST_APPLESS_MAIN(TestDateTimeText)
#include "tst_date_time_text.moc"
