// SPDX-License-Identifier: MIT
#include "suite/DTLabel.h"
#include "suite/ScaleProps.h"

#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Starts at propertyOffset so that inherited properties such as objectName are left out; names
// come back in the order the meta-object declares them, so the comparisons below check order as
// well as names.
QStringList ownPropertyNames(const QMetaObject &meta)
{
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names.append(QString::fromLatin1(meta.property(i).name()));
    }
    return names;
}

// A set with the given range, built through the setters in an order the range rules allow.
std::unique_ptr<TScaleProps> scaleWith(double low, double high, double minRange, bool log)
{
    // The steps run in this order because each range setter acts on the current state. With a
    // minimum range of 1e-9 and a high end of 1e6, almost any low end is taken as given rather
    // than pushing the high end. Setting the high end then moves the low end only if the two end
    // up within 1e-9. The real minimum range comes last, when both ends are already in place.
    auto scale = std::make_unique<TScaleProps>();
    scale->setMinRange(1e-9);
    scale->setRangeHigh(1e6);
    scale->setRangeLow(low);
    scale->setRangeHigh(high);
    scale->setMinRange(minRange);
    // Logarithmic is switched on last because it is refused while the low end is not above zero
    // (see logarithmic_data), so the range has to be final first.
    if (log) {
        scale->setLogarithmic(true);
    }
    return scale;
}

} // namespace

class TestScaleProps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void publishedProperties();
    void dtLabelNotifications_data();
    void dtLabelNotifications();
    void storeSettersNotifyEveryTime();
    void decPlaces_data();
    void decPlaces();
    void labelType();
    void minRange_data();
    void minRange();
    void rangeEnds_data();
    void rangeEnds();
    void logarithmic_data();
    void logarithmic();
    void scalePosStores();
    void fontIsCopied();
    void dateFormatOwnership();
    void dateFormatSharedWithAnotherSet();
};

void TestScaleProps::publishedProperties()
{
    // QCOMPARE on the lists fails if a property is added, removed, renamed or moved.
    QCOMPARE(ownPropertyNames(TDTLabel::staticMetaObject),
             (QStringList{"TimeFormat", "DateSeparator", "TimeSeparator", "YearLength", "MonthName",
                          "DateOrder", "DateForTime"}));
    QCOMPARE(ownPropertyNames(TScaleProps::staticMetaObject),
             (QStringList{"Caption",       "CaptionPosX", "CaptionPosY",  "CaptionAlignment",
                          "CaptionAnchor", "ColorScale",  "DateFormat",   "DecPlaces",
                          "Font",          "Logarithmic", "LabelType",    "MinTicks",
                          "MinRange",      "RangeLow",    "RangeHigh",    "ShortTicks",
                          "ScaleInscript", "ScalePos",    "UserTickText", "Visible"}));
    // Enumerations are stored by name in window descriptions.
    const QMetaObject &meta = TScaleProps::staticMetaObject;
    const QMetaProperty alignment = meta.property(meta.indexOfProperty("CaptionAlignment"));
    QVERIFY(alignment.isEnumType());
    // valueToKey gives the key name that a window description would hold for that value.
    QCOMPARE(alignment.enumerator().valueToKey(platform::taRightJustify), "taRightJustify");
    const QMetaProperty type = meta.property(meta.indexOfProperty("LabelType"));
    QCOMPARE(type.enumerator().valueToKey(TScaleProps::ftDateTime), "ftDateTime");
}

void TestScaleProps::dtLabelNotifications_data()
{
    // When sameValue is set, the property's current value is written back and "other" is unused;
    // "expected" is the number of OnChange signals. TimeFormat and DateOrder signal even when
    // nothing changes, while the rest signal only on a real change.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("sameValue");
    QTest::addColumn<QVariant>("other");
    QTest::addColumn<int>("expected");

    QTest::newRow("TimeFormat same") << QByteArray("TimeFormat") << true << QVariant() << 1;
    QTest::newRow("DateOrder same") << QByteArray("DateOrder") << true << QVariant() << 1;
    QTest::newRow("DateSeparator same") << QByteArray("DateSeparator") << true << QVariant() << 0;
    QTest::newRow("DateSeparator other")
        << QByteArray("DateSeparator") << false << QVariant::fromValue('/') << 1;
    QTest::newRow("TimeSeparator same") << QByteArray("TimeSeparator") << true << QVariant() << 0;
    QTest::newRow("TimeSeparator other")
        << QByteArray("TimeSeparator") << false << QVariant::fromValue('.') << 1;
    QTest::newRow("YearLength same") << QByteArray("YearLength") << true << QVariant() << 0;
    QTest::newRow("YearLength other")
        << QByteArray("YearLength") << false << QVariant::fromValue(TDTLabel::ylYY) << 1;
    QTest::newRow("MonthName same") << QByteArray("MonthName") << true << QVariant() << 0;
    QTest::newRow("MonthName other") << QByteArray("MonthName") << false << QVariant(true) << 1;
    QTest::newRow("DateForTime same") << QByteArray("DateForTime") << true << QVariant() << 0;
    QTest::newRow("DateForTime other")
        << QByteArray("DateForTime") << false << QVariant::fromValue(TDTLabel::dtAllTicks) << 1;
}

void TestScaleProps::dtLabelNotifications()
{
    QFETCH(QByteArray, property);
    QFETCH(bool, sameValue);
    QFETCH(QVariant, other);
    QFETCH(int, expected);
    TDTLabel label;
    QSignalSpy changes(&label, &TDTLabel::OnChange);
    const QVariant before = label.property(property);
    // setProperty returns true only for a declared, writable Q_PROPERTY that accepts the value, so
    // this also catches a property that falls back to a dynamic one.
    QVERIFY(label.setProperty(property, sameValue ? before : other));
    QCOMPARE(changes.size(), expected);
    QCOMPARE(label.property(property), sameValue ? before : other);
    if (expected == 1) {
        // The first argument of the first emission is the sender, and it must be the label itself.
        QCOMPARE(changes.front().front().value<QObject *>(), &label);
    }
}

void TestScaleProps::storeSettersNotifyEveryTime()
{
    TScaleProps scale;
    QSignalSpy changes(&scale, &TScaleProps::OnChange);
    // The second round assigns the same values again. 11 setters times 2 rounds gives 22, so each
    // of these setters signals even when the value does not change.
    for (int round = 0; round < 2; ++round) {
        scale.setCaption("x");
        scale.setCaptionPosX(1);
        scale.setCaptionPosY(2);
        scale.setCaptionAlignment(platform::taLeftJustify);
        scale.setCaptionAnchor(TScaleProps::uaSclBotRgt);
        scale.setColorScale(0x0000FF);
        scale.setMinTicks(4);
        scale.setShortTicks(false);
        scale.setScaleInscript("s");
        scale.setUserTickText("u");
        scale.setVisible(false);
    }
    QCOMPARE(changes.size(), 22);
    QCOMPARE(changes.back().front().value<QObject *>(), &scale);
}

void TestScaleProps::decPlaces_data()
{
    // DecPlaces is clamped to -3..12. The int minimum row checks that the lower clamp holds at the
    // far end of the type.
    QTest::addColumn<int>("assigned");
    QTest::addColumn<int>("stored");
    QTest::newRow("above") << 20 << 12;
    QTest::newRow("max") << 12 << 12;
    QTest::newRow("inside") << 5 << 5;
    QTest::newRow("min") << -3 << -3;
    QTest::newRow("below") << -5 << -3;
    QTest::newRow("far below") << std::numeric_limits<int>::min() << -3;
}

void TestScaleProps::decPlaces()
{
    QFETCH(int, assigned);
    QFETCH(int, stored);
    TScaleProps scale;
    QSignalSpy changes(&scale, &TScaleProps::OnChange);
    scale.setDecPlaces(assigned);
    QCOMPARE(scale.DecPlaces(), stored);
    // Exactly one signal is emitted, whether or not the value was clamped.
    QCOMPARE(changes.size(), 1);
}

void TestScaleProps::labelType()
{
    // Logarithmic needs the range 1..100 first, and DecPlaces 7 sits above the cap of 4 that
    // ftTime applies.
    auto scale = scaleWith(1, 100, 1, true);
    QVERIFY(scale->Logarithmic());
    scale->setDecPlaces(7);
    QSignalSpy changes(scale.get(), &TScaleProps::OnChange);
    scale->setLabelType(TScaleProps::ftTime);
    QCOMPARE(scale->DecPlaces(), 4);
    QVERIFY(scale->Logarithmic());
    scale->setLabelType(TScaleProps::ftDateTime);
    QVERIFY(!scale->Logarithmic());
    QCOMPARE(scale->LabelType(), TScaleProps::ftDateTime);
    // Only the two setLabelType calls count. The DecPlaces cap and the logarithmic reset add no
    // signals of their own.
    QCOMPARE(changes.size(), 2);
}

void TestScaleProps::minRange_data()
{
    // Each row gives the value assigned, then the minimum range and ends expected afterwards, then
    // the number of signals. Worked example for the first row: the centre of 0..1 is 0.5, so a
    // minimum range of 10 gives 0.5 - 5 = -4.5 and 0.5 + 5 = 5.5.
    QTest::addColumn<double>("assigned");
    QTest::addColumn<double>("minRange");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("notifications");

    // The set starts at 0..1 with a minimum range of 0.25.
    QTest::newRow("widens about the centre") << 10.0 << 10.0 << -4.5 << 5.5 << 1;
    // A minimum range that the current ends already meet is stored without moving them and emits
    // no signal, so the signal here follows a change of the ends.
    QTest::newRow("fits") << 0.5 << 0.5 << 0.0 << 1.0 << 0;
    QTest::newRow("exactly fits") << 1.0 << 1.0 << 0.0 << 1.0 << 0;
    QTest::newRow("zero ignored") << 0.0 << 0.25 << 0.0 << 1.0 << 0;
    // Values up to 1e-100, zero, negatives and NaN are all refused: the old 0.25 stays and nothing
    // is signalled.
    QTest::newRow("threshold ignored") << 1e-100 << 0.25 << 0.0 << 1.0 << 0;
    QTest::newRow("negative ignored") << -10.0 << 0.25 << 0.0 << 1.0 << 0;
    QTest::newRow("nan ignored") << std::numeric_limits<double>::quiet_NaN() << 0.25 << 0.0 << 1.0
                                 << 0;
}

void TestScaleProps::minRange()
{
    QFETCH(double, assigned);
    QFETCH(double, minRange);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, notifications);
    auto scale = scaleWith(0, 1, 0.25, false);
    QSignalSpy changes(scale.get(), &TScaleProps::OnChange);
    scale->setMinRange(assigned);
    QCOMPARE(scale->MinRange(), minRange);
    QCOMPARE(scale->RangeLow(), low);
    QCOMPARE(scale->RangeHigh(), high);
    QCOMPARE(changes.size(), notifications);
}

void TestScaleProps::rangeEnds_data()
{
    // Each row gives the start range and mode, which end is assigned and what value, then the ends
    // expected afterwards.
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("minRange");
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("setLow");
    QTest::addColumn<double>("assigned");
    QTest::addColumn<double>("expectedLow");
    QTest::addColumn<double>("expectedHigh");

    // High end 10 minus the new low end 8 is 2, which is less than 5, so the high end becomes 8 +
    // 5 = 13.
    QTest::newRow("low too close pushes high")
        << 0.0 << 10.0 << 5.0 << false << true << 8.0 << 8.0 << 13.0;
    QTest::newRow("low far enough") << 0.0 << 10.0 << 5.0 << false << true << 2.0 << 2.0 << 10.0;
    // A low end above the high end is stored as given and leaves the high end alone.
    QTest::newRow("low above high") << 0.0 << 10.0 << 5.0 << false << true << 30.0 << 30.0 << 10.0;
    QTest::newRow("log refuses low zero")
        << 1.0 << 100.0 << 1.0 << true << true << 0.0 << 1.0 << 100.0;
    QTest::newRow("log accepts low at threshold")
        << 1.0 << 100.0 << 1.0 << true << true << 1e-100 << 1e-100 << 100.0;
    // New high end 2 minus low end 0 is 2, which is less than 5, so the low end becomes 2 - 5 =
    // -3.
    QTest::newRow("high too close pushes low")
        << 0.0 << 10.0 << 5.0 << false << false << 2.0 << -3.0 << 2.0;
    QTest::newRow("high far enough") << 0.0 << 10.0 << 5.0 << false << false << 20.0 << 0.0 << 20.0;
    QTest::newRow("log refuses high below threshold")
        << 10.0 << 100.0 << 1.0 << true << false << -5.0 << 10.0 << 100.0;
    // Rule order: a low end too close to the high end is taken even below the threshold.
    QTest::newRow("log, inverted range, too close wins")
        << 10.0 << 1.0 << 5.0 << true << true << -1e-101 << -1e-101 << 5.0;
}

void TestScaleProps::rangeEnds()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, minRange);
    QFETCH(bool, log);
    QFETCH(bool, setLow);
    QFETCH(double, assigned);
    QFETCH(double, expectedLow);
    QFETCH(double, expectedHigh);
    auto scale = scaleWith(low, high, minRange, log);
    // These checks confirm that scaleWith built exactly the requested start state before the
    // assignment is tested.
    QCOMPARE(scale->RangeLow(), low);
    QCOMPARE(scale->RangeHigh(), high);
    QCOMPARE(scale->Logarithmic(), log);
    QSignalSpy changes(scale.get(), &TScaleProps::OnChange);
    if (setLow) {
        scale->setRangeLow(assigned);
    } else {
        scale->setRangeHigh(assigned);
    }
    QCOMPARE(scale->RangeLow(), expectedLow);
    QCOMPARE(scale->RangeHigh(), expectedHigh);
    // Every assignment emits exactly one signal, including the refused ones in the logarithmic
    // rows.
    QCOMPARE(changes.size(), 1);
}

void TestScaleProps::logarithmic_data()
{
    QTest::addColumn<double>("low");
    // "unchecked" turns on setLogUnchecked, which lets logarithmic mode through despite a low end
    // of zero or a date-time label type.
    QTest::addColumn<bool>("unchecked");
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<bool>("expected");

    QTest::newRow("range allows") << 1.0 << false << false << true;
    QTest::newRow("low zero refused") << 0.0 << false << false << false;
    QTest::newRow("low zero, unchecked") << 0.0 << true << false << true;
    QTest::newRow("date-time refused") << 1.0 << false << true << false;
    QTest::newRow("date-time, unchecked") << 1.0 << true << true << true;
}

void TestScaleProps::logarithmic()
{
    QFETCH(double, low);
    QFETCH(bool, unchecked);
    QFETCH(bool, dateTime);
    QFETCH(bool, expected);
    auto scale = scaleWith(low, 100, 1, false);
    if (dateTime) {
        scale->setLabelType(TScaleProps::ftDateTime);
    }
    scale->setLogUnchecked(unchecked);
    QSignalSpy changes(scale.get(), &TScaleProps::OnChange);
    scale->setLogarithmic(true);
    QCOMPARE(scale->Logarithmic(), expected);
    scale->setLogarithmic(false);
    QVERIFY(!scale->Logarithmic());
    // Both setLogarithmic calls signal, even when the first was refused and the second changes
    // nothing.
    QCOMPARE(changes.size(), 2);
}

void TestScaleProps::scalePosStores()
{
    // ScalePos is kept per scale kind. Kinds 0 and 1 read the same stored value, and kinds 2 and
    // 255 read a second one that starts at 0.
    TScaleProps scale;
    QSignalSpy changes(&scale, &TScaleProps::OnChange);
    scale.setScaleKind(0);
    scale.setScalePos(5);
    scale.setScaleKind(1);
    QCOMPARE(scale.ScalePos(), 5);
    scale.setScaleKind(2);
    QCOMPARE(scale.ScalePos(), 0);
    scale.setScalePos(7);
    scale.setScaleKind(255);
    QCOMPARE(scale.ScalePos(), 7);
    scale.setScaleKind(0);
    QCOMPARE(scale.ScalePos(), 5);
    // Only the two setScalePos calls signal. Switching the kind emits nothing.
    QCOMPARE(changes.size(), 2);
}

void TestScaleProps::fontIsCopied()
{
    TScaleProps scale;
    QSignalSpy changes(&scale, &TScaleProps::OnChange);
    QFont font("Liberation Sans", 13);
    scale.setFont(font);
    // The caller's QFont changes after the call, and the stored font keeps 13 points.
    font.setPointSize(20);
    QCOMPARE(scale.Font().pointSize(), 13);
    QCOMPARE(changes.size(), 1);
}

void TestScaleProps::dateFormatOwnership()
{
    TScaleProps scale;
    // The set creates its own label as a QObject child. The QPointer turns null when that label is
    // deleted.
    QPointer<TDTLabel> initial = scale.DateFormat();
    QVERIFY(initial);
    QCOMPARE(initial->parent(), &scale);
    QSignalSpy changes(&scale, &TScaleProps::OnChange);

    auto *replacement = new TDTLabel;
    scale.setDateFormat(replacement);
    // Replacing the label deletes the previous one.
    QVERIFY(initial.isNull());
    QCOMPARE(scale.DateFormat(), replacement);
    QCOMPARE(replacement->parent(), &scale);

    // Assigning the current label again leaves it alive, yet still counts among the three signals
    // checked below.
    scale.setDateFormat(replacement);
    QCOMPARE(scale.DateFormat(), replacement);

    QPointer<TDTLabel> held = replacement;
    // Assigning null deletes the current label, and DateFormat then returns null.
    scale.setDateFormat(nullptr);
    QVERIFY(held.isNull());
    QCOMPARE(scale.DateFormat(), nullptr);
    QCOMPARE(changes.size(), 3);
}

void TestScaleProps::dateFormatSharedWithAnotherSet()
{
    auto first = std::make_unique<TScaleProps>();
    auto second = std::make_unique<TScaleProps>();
    QPointer<TDTLabel> taken = first->DateFormat();
    // The second set reparents the label to itself, while the first set still returns it.
    second->setDateFormat(taken);
    QCOMPARE(taken->parent(), second.get());
    QCOMPARE(first->DateFormat(), taken.data());

    // The new owner deletes it; the set it was taken from is left with nothing.
    second.reset();
    QVERIFY(taken.isNull());
    QCOMPARE(first->DateFormat(), nullptr);

    // Replacing a label that another set took over must not delete it there.
    auto third = std::make_unique<TScaleProps>();
    QPointer<TDTLabel> lent = new TDTLabel;
    first->setDateFormat(lent);
    third->setDateFormat(lent);
    // Replacing the first set's label does not delete "lent", because its parent is now the third
    // set; only that set's destruction removes it.
    first->setDateFormat(new TDTLabel);
    QVERIFY(!lent.isNull());
    QCOMPARE(third->DateFormat(), lent.data());
    first.reset();
    third.reset();
    QVERIFY(lent.isNull());
}

QTEST_MAIN(TestScaleProps)
#include "tst_scale_props.moc"
