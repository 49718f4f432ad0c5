// SPDX-License-Identifier: MIT
#include "ScaleProps.h"

#include "core/PropertyStore.h"

#include <algorithm>
#include <cmath>

// The date format starts as a Qt child of the set, deleted with it or when setDateFormat replaces
// it.
TScaleProps::TScaleProps(QObject *parent) : QObject(parent), m_dateFormat(new TDTLabel(this)) {}

// Every setter routed here passes StoreWhen::Always, so OnChange fires even when the value already
// held is assigned again.
template <typename Value> void TScaleProps::store(Value &member, const Value &value)
{
    platform::storeProperty(
        member, value, [this] { notify(); }, platform::StoreWhen::Always);
}

void TScaleProps::notify()
{
    Q_EMIT OnChange(this);
}

void TScaleProps::setCaption(const QString &caption)
{
    store(m_caption, caption);
}

void TScaleProps::setCaptionPosX(int x)
{
    store(m_captionPosX, x);
}

void TScaleProps::setCaptionPosY(int y)
{
    store(m_captionPosY, y);
}

void TScaleProps::setCaptionAlignment(platform::TAlignment alignment)
{
    store(m_captionAlignment, alignment);
}

void TScaleProps::setCaptionAnchor(TScaleUnitAnchor anchor)
{
    store(m_captionAnchor, anchor);
}

void TScaleProps::setColorScale(platform::TColor color)
{
    store(m_colorScale, color);
}

void TScaleProps::setDateFormat(TDTLabel *label)
{
    TDTLabel *previous = m_dateFormat;
    if (label != previous) {
        if (label != nullptr) {
            label->setParent(this);
        }
        if (previous != nullptr && previous->parent() == this) {
            delete previous;
        }
    }
    m_dateFormat = label;
    notify();
}

void TScaleProps::setDecPlaces(int places)
{
    // Clamped, not rejected: 20 is stored as 12 and -5 as -3.
    store(m_decPlaces, std::clamp(places, -3, 12));
}

void TScaleProps::setFont(const QFont &font)
{
    store(m_font, font);
}

void TScaleProps::setLogarithmic(bool on)
{
    // Switching off always succeeds; switching on needs both range ends at or above LogThreshold
    // and a type other than ftDateTime, unless LogUnchecked is set. A refused request still
    // notifies.
    const bool rangeAllows =
        m_rangeLow >= LogThreshold && m_rangeHigh >= LogThreshold && m_labelType != ftDateTime;
    if (!on || m_logUnchecked || rangeAllows) {
        m_logarithmic = on;
    }
    notify();
}

void TScaleProps::setLabelType(TFigType type)
{
    m_labelType = type;
    // ftDateTime turns Logarithmic off and ftTime forces four decimal places; neither is restored
    // when the type changes back.
    if (type == ftDateTime) {
        m_logarithmic = false;
    }
    if (type == ftTime) {
        m_decPlaces = 4;
    }
    notify();
}

void TScaleProps::setMinTicks(int ticks)
{
    store(m_minTicks, ticks);
}

void TScaleProps::setMinRange(double range)
{
    // Zero, negative or NaN ranges are ignored without notifying.
    if (!(range > LogThreshold)) {
        return;
    }
    m_minRange = range;
    // A span already this wide only stores the new minimum, without notifying.
    if (std::fabs(m_rangeHigh - m_rangeLow) >= range) {
        return;
    }
    // Example: 0..100 with MinRange 150 becomes 50 ± 75, that is -25..125.
    const double centre = (m_rangeHigh + m_rangeLow) / 2;
    m_rangeLow = centre - range / 2;
    m_rangeHigh = centre + range / 2;
    notify();
}

void TScaleProps::setRangeLow(double low)
{
    // Too narrow a span pushes the high end out: low 99 against high 100 with MinRange 5 gives
    // 99..104, even on a logarithmic scale.
    if (std::fabs(m_rangeHigh - low) < m_minRange) {
        m_rangeLow = low;
        m_rangeHigh = low + m_minRange;
    } else if (!(m_logarithmic && low < LogThreshold)) {
        m_rangeLow = low;
    }
    notify();
}

void TScaleProps::setRangeHigh(double high)
{
    if (std::fabs(m_rangeLow - high) < m_minRange) {
        m_rangeHigh = high;
        m_rangeLow = high - m_minRange;
    } else if (!(m_logarithmic && high < LogThreshold)) {
        m_rangeHigh = high;
    }
    notify();
}

void TScaleProps::setShortTicks(bool on)
{
    store(m_shortTicks, on);
}

void TScaleProps::setScaleInscript(const QString &text)
{
    store(m_scaleInscript, text);
}

// Kinds 0 and 1 share the first slot, all other kinds the second.
int &TScaleProps::scalePosStore()
{
    return m_scalePos[m_scaleKind <= 1 ? 0 : 1];
}

int TScaleProps::ScalePos() const
{
    return m_scalePos[m_scaleKind <= 1 ? 0 : 1];
}

void TScaleProps::setScalePos(int position)
{
    store(scalePosStore(), position);
}

void TScaleProps::setUserTickText(const QString &text)
{
    store(m_userTickText, text);
}

void TScaleProps::setVisible(bool on)
{
    store(m_visible, on);
}
