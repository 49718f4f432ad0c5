// SPDX-License-Identifier: MIT
#include "common/Local8BitBytes.h"
#include "numlab/NumberHelpers.h"

#include "core/Exception.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace numlab;

// Registers DegreeMode with Qt's meta-type system, so degrees_data can declare a DegreeMode column
// and degrees can read it back with QFETCH.
Q_DECLARE_METATYPE(numlab::DegreeMode)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive subnormal double, 2^-1074. The rows expect it to print as zeros in the
// fixed and degree forms, to give a finite logarithm, and to keep its digits in the engineering
// form.
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
constexpr qint32 kMinInt32 = std::numeric_limits<qint32>::min();
constexpr qint32 kMaxInt32 = std::numeric_limits<qint32>::max();

// Wraps each helper's std::string result as a QByteArray, so QCOMPARE checks it byte for byte
// against the QByteArray rows and can print both sides when they differ.
QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

} // namespace

// Each X_data/X pair is a data-driven test. QtTest runs X once for every row added in X_data, and
// QFETCH reads that row's columns by name and type.
class TestNumberHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void octalDigits_data();
    void octalDigits();
    void binaryDigits_data();
    void binaryDigits();
    void paddedFixed_data();
    void paddedFixed();
    void paddedFixedLimitsTheWidth();
    void paddedFixedWritesHugeMagnitudesInFull();
    void paddedFixedRoundsExactTiesAway_data();
    void paddedFixedRoundsExactTiesAway();
    void degrees_data();
    void degrees();
    void engineering_data();
    void engineering();
    void engineeringOfExtremeMagnitudes_data();
    void engineeringOfExtremeMagnitudes();
    void decimalLog_data();
    void decimalLog();
    void decimalLogRefuses_data();
    void decimalLogRefuses();
    void floorToInt_data();
    void floorToInt();
};

void TestNumberHelpers::octalDigits_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("8 with 3") << 8u << 3 << QByteArray("010");
    QTest::newRow("highest with 11") << 4294967295u << 11 << QByteArray("37777777777");
    // 13 is octal 15. A count of 0 is raised to one digit, and that digit is 5, so digits are kept
    // from the low end.
    QTest::newRow("count 0 gives one digit") << 13u << 0 << QByteArray("5");
    // Counts above 11 stop at 11, which is enough octal digits for every 32-bit value (11 × 3 = 33
    // bits).
    QTest::newRow("count 12 gives 11") << 4294967295u << 12 << QByteArray("37777777777");
    // Zero still fills all 11 places, so the count pads with leading zeros instead of only
    // trimming.
    QTest::newRow("count 255 gives 11") << 0u << 255 << QByteArray("00000000000");
}

void TestNumberHelpers::octalDigits()
{
    QFETCH(quint32, value);
    QFETCH(int, count);
    QFETCH(QByteArray, expected);
    // The count passes through quint8, so the int column has to stay within 0..255; 255 is the
    // largest row.
    QCOMPARE(bytes(OctalDigits(value, static_cast<quint8>(count))), expected);
}

void TestNumberHelpers::binaryDigits_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("5 with 8") << 5u << 8 << QByteArray("00000101");
    // Four digits of the all-ones value keep only its low four bits: the text is cut from the left
    // and carries no overflow mark.
    QTest::newRow("highest with 4") << 4294967295u << 4 << QByteArray("1111");
    // 6 is binary 110. A count of 0 is read as one digit, which keeps only the low bit, 0.
    QTest::newRow("count 0 gives one digit") << 6u << 0 << QByteArray("0");
    // 0x80000001 sets the top bit and the bottom bit, so the 32-digit cap shows a 1 at each end.
    QTest::newRow("count 40 gives 32")
        << 0x80000001u << 40 << QByteArray("10000000000000000000000000000001");
}

void TestNumberHelpers::binaryDigits()
{
    QFETCH(quint32, value);
    QFETCH(int, count);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(BinaryDigits(value, static_cast<quint8>(count))), expected);
}

void TestNumberHelpers::paddedFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("expected");

    // Width is a minimum field size that is filled on the left with spaces, and decimals is the
    // number of digits after the point.
    QTest::newRow("30 in 3") << 30.0 << 3 << 0 << QByteArray(" 30");
    QTest::newRow("5.5 in 3") << 5.5 << 3 << 0 << QByteArray("  6");
    // -0.4 rounds to zero but keeps its minus sign. The widget's display text drops that sign for
    // the same input.
    QTest::newRow("-0.4 keeps its sign") << -0.4 << 1 << 0 << QByteArray("-0");
    QTest::newRow("negative zero") << -0.0 << 1 << 2 << QByteArray("-0.00");
    // 0.125 is exact in binary, so the third decimal really is a tie. It rounds away from zero to
    // 0.13, where round-half-even would give 0.12.
    QTest::newRow("0.125 half away") << 0.125 << 1 << 2 << QByteArray("0.13");
    QTest::newRow("2.5 half away") << 2.5 << 1 << 0 << QByteArray("3");
    // Width never truncates: text longer than the width is returned whole.
    QTest::newRow("longer than the width") << 1234.5 << 2 << 1 << QByteArray("1234.5");
    // A negative width and a negative decimals count both act as zero.
    QTest::newRow("negative width") << 7.0 << -4 << 0 << QByteArray("7");
    QTest::newRow("negative decimals as 0") << 7.25 << 1 << -2 << QByteArray("7");
    QTest::newRow("denormal") << kDenormal << 1 << 3 << QByteArray("0.000");
    // Non-finite values print as Nan, +Inf and -Inf. Positive finite rows get no plus sign, but
    // infinity does, and it is padded like a number.
    QTest::newRow("not a number") << kNaN << 1 << 2 << QByteArray("Nan");
    QTest::newRow("infinity padded") << kInf << 6 << 0 << QByteArray("  +Inf");
    QTest::newRow("negative infinity") << -kInf << 1 << 0 << QByteArray("-Inf");
}

void TestNumberHelpers::paddedFixed()
{
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(PaddedFixed(value, width, decimals)), expected);
}

void TestNumberHelpers::paddedFixedLimitsTheWidth()
{
    // A requested width of 300 is capped, so the text is 255 characters long and still ends with
    // the digit.
    const std::string text = PaddedFixed(1, 300, 0);
    QCOMPARE(text.size(), std::size_t(255));
    QCOMPARE(text.back(), '1');
}

// Extended values carry more than 18 digits; the expansion stops at 18 and the rest are zeros.
void TestNumberHelpers::paddedFixedWritesHugeMagnitudesInFull()
{
    // Twenty decimals of 0.1L give the 1 followed by nineteen zeros, so no binary error shows in
    // the output.
    QCOMPARE(bytes(PaddedFixed(0.1L, 1, 20)), QByteArray("0.10000000000000000000"));
    // 1e36L is written as 37 plain digits, with no exponent form.
    QCOMPARE(bytes(PaddedFixed(1e36L, 1, 0)), "1" + QByteArray(36, '0'));
    const std::string huge = PaddedFixed(-1e300, 1, 1);
    // The length is the sign, 301 integer digits, and then the point with one decimal: 1 + 301 + 2
    // = 304.
    QCOMPARE(huge.size(), std::size_t(1 + 301 + 2));
    // The sign plus the first 18 digits. The 5 in the 18th place is the double's distance from
    // 10^300, so the text comes from the stored binary value and not from the literal.
    QCOMPARE(bytes(huge.substr(0, 19)), QByteArray("-100000000000000005"));
}

// 2^-27 has 19 significant digits ending in 5; its extended neighbours differ from it only
// from the 20th digit on, so only the exact expansion tells them apart.
void TestNumberHelpers::paddedFixedRoundsExactTiesAway_data()
{
    QTest::addColumn<int>("ulps");
    QTest::addColumn<QByteArray>("expected");

    // ulps counts steps of 2^-90, which is one last-place unit of a 64-bit-mantissa value near
    // 2^-27. One step below the tie rounds down to ...812.
    QTest::newRow("just below") << -1 << QByteArray("0.00000000745058059692382812");
    QTest::newRow("tie") << 0 << QByteArray("0.00000000745058059692382813");
    QTest::newRow("just above") << 1 << QByteArray("0.00000000745058059692382813");
}

void TestNumberHelpers::paddedFixedRoundsExactTiesAway()
{
    QFETCH(int, ulps);
    QFETCH(QByteArray, expected);
    // The tie is 2^-27 = 0.000000007450580596923828125, which has 27 decimals ending in 5.
    // Printing 26 decimals makes that final 5 the digit that decides the rounding.
    const long double tie = std::ldexp(1.0L, -27);
    const long double value = tie + ulps * std::ldexp(1.0L, -27 - 63);
    QCOMPARE(bytes(PaddedFixed(value, 1, 26)), expected);
}

void TestNumberHelpers::degrees_data()
{
    QTest::addColumn<DegreeMode>("mode");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");

    const auto deg = DegreeMode::Degrees;
    const auto min = DegreeMode::DegreesMinutes;
    const auto sec = DegreeMode::DegreesMinutesSeconds;

    // Degrees mode writes the value with the given decimals, followed by the suffix bytes.
    QTest::newRow("deg 12.5125") << deg << 2 << 12.5125 << local8("12.51\xC2\xB0");
    // -0.3 rounds to 0 and keeps its sign, the same way PaddedFixed does.
    QTest::newRow("deg -0.3") << deg << 0 << -0.3 << local8("-0\xC2\xB0");
    // Decimals above 8 are capped at 8.
    QTest::newRow("deg decimals above 8") << deg << 12 << 1.0 << local8("1.00000000\xC2\xB0");
    QTest::newRow("deg infinity") << deg << 2 << kInf << local8("+Inf\xC2\xB0");
    QTest::newRow("deg not a number") << deg << 2 << kNaN << local8("Nan\xC2\xB0");

    // 0.5125 of a degree is 30.75 minutes. The degrees are written whole, and only the minutes
    // carry the decimals.
    QTest::newRow("min 12.5125") << min << 2 << 12.5125 << local8("12\xC2\xB0 30.75'");
    // The rows pad the last field to 3 + decimals places: " 30" with no decimals, and "30.75" or "
    // 0.00" with two.
    QTest::newRow("min 12.5 whole") << min << 0 << 12.5 << local8("12\xC2\xB0  30'");
    // A negative value puts its sign on the degrees only, and the minutes stay positive.
    QTest::newRow("min -12.5") << min << 2 << -12.5 << local8("-12\xC2\xB0 30.00'");
    // -0.5 has zero whole degrees, so the sign has to appear on "-0".
    QTest::newRow("min -0.5") << min << 2 << -0.5 << local8("-0\xC2\xB0 30.00'");
    // 12.999999999999 gives 59.99999999994 minutes, which rounds to 60.00. The 60 carries into 13
    // degrees and 0.00 minutes.
    QTest::newRow("min snaps to a whole degree")
        << min << 2 << 12.999999999999 << local8("13\xC2\xB0  0.00'");
    QTest::newRow("min negative decimals as 0") << min << -1 << 12.5 << local8("12\xC2\xB0  30'");
    QTest::newRow("min 60 carries") << min << 2 << 12.99999999 << local8("13\xC2\xB0  0.00'");
    // The carry moves away from zero, so -0.99999999 becomes -1 degree.
    QTest::newRow("min 60 carries away from zero")
        << min << 2 << -0.99999999 << local8("-1\xC2\xB0  0.00'");
    // A non-finite value prints only its degree part, with no minutes field.
    QTest::newRow("min infinity") << min << 2 << -kInf << local8("-Inf\xC2\xB0");

    // 0.5125 degree = 30.75 minutes = 30 minutes 45 seconds.
    QTest::newRow("sec 12.5125") << sec << 2 << 12.5125 << local8("12\xC2\xB0 30' 45.00\"");
    QTest::newRow("sec 12.5125 whole") << sec << 0 << 12.5125 << local8("12\xC2\xB0 30'  45\"");
    // 0.8582 × 60 = 51.492 minutes, and 0.492 × 60 = 29.52 seconds, which is 29.5 at one decimal.
    QTest::newRow("sec 48.8582") << sec << 1 << 48.8582 << local8("48\xC2\xB0 51' 29.5\"");
    QTest::newRow("sec zero") << sec << 2 << 0.0 << local8("0\xC2\xB0  0'  0.00\"");
    QTest::newRow("sec denormal") << sec << 2 << kDenormal << local8("0\xC2\xB0  0'  0.00\"");
    // 0.51666666 × 60 = 30.9999996 minutes. That leaves 59.999976 seconds, which rounds to 60.00
    // and carries into 31 minutes.
    QTest::newRow("sec 60 carries into minutes")
        << sec << 2 << 12.51666666 << local8("12\xC2\xB0 31'  0.00\"");
    // 59.999994 minutes leaves 59.99964 seconds. That rounds to 60, which carries through the
    // minutes into 13 degrees.
    QTest::newRow("sec 60 carries into degrees")
        << sec << 2 << 12.9999999 << local8("13\xC2\xB0  0'  0.00\"");
    // NaN prints the same way in every mode, with no minutes or seconds.
    QTest::newRow("sec not a number") << sec << 0 << kNaN << local8("Nan\xC2\xB0");
}

void TestNumberHelpers::degrees()
{
    QFETCH(DegreeMode, mode);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(FormatDegrees(mode, decimals, value)), expected);
}

void TestNumberHelpers::engineering_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");

    // Precision is the number of significant digits. The mantissa normally lies in [1, 1000), and
    // a letter names its power of 1000.
    QTest::newRow("4700") << 3 << 4700.0 << QByteArray("4.70k");
    QTest::newRow("-4700") << 3 << -4700.0 << QByteArray("-4.70k");
    QTest::newRow("47 no group") << 3 << 47.0 << QByteArray("47.0");
    QTest::newRow("0.5") << 3 << 0.5 << QByteArray("500m");
    QTest::newRow("1000") << 3 << 1000.0 << QByteArray("1.00k");
    QTest::newRow("12345678") << 3 << 12345678.0 << QByteArray("12.3M");
    QTest::newRow("0.000033") << 3 << 0.000033 << QByteArray("33.0u");
    // 999.6 rounds to 1000 at three digits but stays in the units group instead of becoming 1.00k,
    // so the group follows the unrounded value.
    QTest::newRow("999.6 not carried") << 3 << 999.6 << QByteArray("1000");
    // T is the largest letter. Beyond it, the mantissa grows past 1000.
    QTest::newRow("1e16 stays tera") << 3 << 1e16 << QByteArray("10000T");
    // a is the smallest letter: 1e-20 is 0.01 of it, written with three significant digits.
    QTest::newRow("1e-20 stays atto") << 3 << 1e-20 << QByteArray("0.0100a");
    QTest::newRow("zero") << 3 << 0.0 << QByteArray("0.00");
    QTest::newRow("zero, letter style") << -3 << 0.0 << QByteArray("0.00");
    // Zero has no letter, and negative zero loses its sign.
    QTest::newRow("negative zero") << 3 << -0.0 << QByteArray("0.00");
    // A negative precision puts the letter where the decimal point would go, so 4.70k becomes
    // 4k70.
    QTest::newRow("letter for point") << -3 << 4700.0 << QByteArray("4k70");
    // 470k has no fractional digits, so the letter simply goes at the end.
    QTest::newRow("letter appended") << -3 << 470000.0 << QByteArray("470k");
    QTest::newRow("letter style, no group") << -3 << 47.0 << QByteArray("47.0");
    QTest::newRow("two digits") << 2 << 0.0047 << QByteArray("4.7m");
    QTest::newRow("two digits, letter style") << -2 << 0.0047 << QByteArray("4m7");
    // Two digits cannot hold 470, yet all three integer digits are kept.
    QTest::newRow("two digits, big mantissa") << 2 << 470000.0 << QByteArray("470k");
    // Precisions of 1, 0 and -1 all give one digit, so 4.7 becomes 5.
    QTest::newRow("p 1") << 1 << 4700.0 << QByteArray("5k");
    QTest::newRow("p 0") << 0 << 4700.0 << QByteArray("5k");
    QTest::newRow("p -1") << -1 << 4700.0 << QByteArray("5k");
    QTest::newRow("p 9") << 9 << 123456789.0 << QByteArray("123.456789M");
    // The magnitude is capped at 9 and the sign is kept, so the letter style survives the cap.
    QTest::newRow("p 15 as 9") << 15 << 4700.0 << QByteArray("4.70000000k");
    QTest::newRow("p -15 as -9") << -15 << 4700.0 << QByteArray("4k70000000");
    // Non-finite values print in capitals here, unlike PaddedFixed.
    QTest::newRow("infinity") << 3 << kInf << QByteArray("INF");
    QTest::newRow("negative infinity") << 3 << -kInf << QByteArray("-INF");
    QTest::newRow("not a number") << 3 << kNaN << QByteArray("NAN");
}

void TestNumberHelpers::engineering()
{
    QFETCH(int, precision);
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(FormatEngineering(precision, value)), expected);
}

// Outside the prefix letters the mantissa grows or shrinks; the text stays a number.
void TestNumberHelpers::engineeringOfExtremeMagnitudes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<int>("length");

    // 1e308 in tera is 1e296, written as 297 digits plus the T, which makes 298 characters.
    QTest::newRow("1e308") << 1e308 << QByteArray("100000000000000") << QByteArray("0T") << 298;
    QTest::newRow("-1e308") << -1e308 << QByteArray("-10000000000000") << QByteArray("0T") << 299;
    // 4.94e-324 / 1e-18 = 4.94e-306. That is "0." followed by 305 zeros, then 494a: 2 + 305 + 3 +
    // 1 = 311 characters.
    QTest::newRow("denormal") << kDenormal << QByteArray("0.00000000000") << QByteArray("494a")
                              << 311;
}

void TestNumberHelpers::engineeringOfExtremeMagnitudes()
{
    QFETCH(double, value);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    QFETCH(int, length);
    const QByteArray text = bytes(FormatEngineering(3, value));
    // The check looks only at the two ends and the length, so the full text is printed if it
    // fails.
    QVERIFY2(text.startsWith(start) && text.endsWith(end), text.constData());
    QCOMPARE(text.size(), length);
}

void TestNumberHelpers::decimalLog_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("1000 exactly 3") << 1000.0 << 3.0;
    QTest::newRow("1") << 1.0 << 0.0;
    QTest::newRow("0.001 exactly -3") << 0.001 << -3.0;
    QTest::newRow("1e300 exactly 300") << 1e300 << 300.0;
    // denorm_min is 2^-1074, and -1074 × log10(2) ≈ -323.306.
    QTest::newRow("denormal") << kDenormal << -323.30621534311580;
    // Positive infinity is accepted and gives infinity, while negative infinity is refused below.
    QTest::newRow("infinity") << kInf << kInf;
}

void TestNumberHelpers::decimalLog()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(DecimalLog(value), expected);
}

void TestNumberHelpers::decimalLogRefuses_data()
{
    QTest::addColumn<double>("value");
    // Zero of either sign, negative values and NaN each raise the same EMathError message.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("-1") << -1.0;
    QTest::newRow("negative infinity") << -kInf;
    QTest::newRow("not a number") << kNaN;
}

void TestNumberHelpers::decimalLogRefuses()
{
    QFETCH(double, value);
    try {
        DecimalLog(value);
        // QFAIL is reached only if DecimalLog returned normally. An exception of another type is
        // not caught here.
        QFAIL("no error raised");
    } catch (const platform::EMathError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("logarithm: invalid argument"));
    }
}

void TestNumberHelpers::floorToInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint32>("expected");

    // This is flooring, not rounding: the halves of 2.5 and 3.5 are dropped, while -2.5 goes down
    // to -3.
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 3;
    QTest::newRow("-2.5") << -2.5 << -3;
    QTest::newRow("-0.5") << -0.5 << -1;
    // This is the double just below 2, and it has to floor to 1, which shows no rounding happens
    // first.
    QTest::newRow("just below 2") << 1.9999999999999998 << 1;
    QTest::newRow("-3 exactly") << -3.0 << -3;
    // -2^31 is exact as a double and maps straight to the int32 minimum.
    QTest::newRow("lowest") << -2147483648.0 << kMinInt32;
    QTest::newRow("highest") << 2147483647.9 << kMaxInt32;
    // Out-of-range values and infinity saturate at the int32 limits, and NaN gives 0.
    QTest::newRow("above saturates") << 1e10 << kMaxInt32;
    QTest::newRow("below saturates") << -1e10 << kMinInt32;
    QTest::newRow("infinity saturates") << kInf << kMaxInt32;
    QTest::newRow("not a number gives 0") << kNaN << 0;
}

void TestNumberHelpers::floorToInt()
{
    QFETCH(double, value);
    QFETCH(qint32, expected);
    QCOMPARE(FloorToInt(value), expected);
}

// These tests create no widgets, so the main runs without an application object.
QTEST_APPLESS_MAIN(TestNumberHelpers)
#include "tst_number_helpers.moc"
