// SPDX-License-Identifier: MIT
#include "DTLabel.h"

TDTLabel::TDTLabel(QObject *parent) : QObject(parent) {}

// Assigning the value already held does nothing, unless the setter says Always.
template <typename Value>
void TDTLabel::change(Value &member, Value value, platform::StoreWhen when)
{
    platform::storeProperty(
        member, value, [this] { notify(); }, when);
}

void TDTLabel::notify()
{
    Q_EMIT OnChange(this);
}

// The time format and the date order notify on every assignment, also of the value held.
void TDTLabel::setTimeFormat(TTimeFormat format)
{
    change(m_timeFormat, format, platform::StoreWhen::Always);
}

void TDTLabel::setDateSeparator(char separator)
{
    change(m_dateSeparator, separator);
}

void TDTLabel::setTimeSeparator(char separator)
{
    change(m_timeSeparator, separator);
}

void TDTLabel::setYearLength(TYearLength length)
{
    change(m_yearLength, length);
}

void TDTLabel::setMonthName(bool on)
{
    change(m_monthName, on);
}

void TDTLabel::setDateOrder(TDateOrder order)
{
    change(m_dateOrder, order, platform::StoreWhen::Always);
}

void TDTLabel::setDateForTime(TDateForTime mode)
{
    change(m_dateForTime, mode);
}
