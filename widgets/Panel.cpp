// SPDX-License-Identifier: MIT
#include "widgets/Panel.h"

#include "core/PropertyStore.h"

#include <QPainter>

namespace platform {
namespace {

// Draws a one-pixel frame on the rectangle's outermost pixels and shrinks `area` by one on each
// side, so the next bevel or the caption lands inside it. For example, a 100x40 area becomes 98x38
// starting at (1,1). For bvNone it draws nothing and leaves `area` as it is.
void drawBevel(QPainter &painter, QRect &area, Panel::Bevel bevel, const QPalette &palette)
{
    if (bevel == Panel::bvNone) {
        return;
    }
    const QColor light = toQColor(clBtnHighlight, palette);
    const QColor dark = toQColor(clBtnShadow, palette);
    const QColor topLeft = bevel == Panel::bvRaised ? light : dark;
    const QColor bottomRight = bevel == Panel::bvRaised ? dark : light;
    // The bottom and right lines are painted after the top and left ones, so they take the
    // top-right and bottom-left corner pixels.
    painter.fillRect(area.left(), area.top(), area.width(), 1, topLeft);
    painter.fillRect(area.left(), area.top(), 1, area.height(), topLeft);
    painter.fillRect(area.left(), area.bottom(), area.width(), 1, bottomRight);
    painter.fillRect(area.right(), area.top(), 1, area.height(), bottomRight);
    area.adjust(1, 1, -1, -1);
}

} // namespace

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel::setCaption(const QString &caption)
{
    storeProperty(m_caption, caption, [this] { update(); });
}

void Panel::setColor(TColor color)
{
    storeProperty(m_color, color, [this] { update(); });
}

void Panel::setBevelOuter(Bevel bevel)
{
    storeProperty(m_bevelOuter, bevel, [this] { update(); });
}

void Panel::setBevelInner(Bevel bevel)
{
    storeProperty(m_bevelInner, bevel, [this] { update(); });
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    // The fill comes first. System colours, such as the default clBtnFace, are looked up in this
    // widget's palette.
    painter.fillRect(area, toQColor(m_color, palette()));
    drawBevel(painter, area, m_bevelOuter, palette());
    // The inner bevel is drawn inside the area the outer one has already shrunk.
    drawBevel(painter, area, m_bevelInner, palette());
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption is centred in whatever the bevels left. It uses the palette's window text
        // colour whatever `m_color` is.
        painter.drawText(area, Qt::AlignCenter, m_caption);
    }
}

} // namespace platform
