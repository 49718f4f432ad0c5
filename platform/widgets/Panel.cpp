// SPDX-License-Identifier: MIT
#include "Panel.h"

#include <QPainter>

namespace platform {
namespace {

// Draws a one-pixel frame along the edges of `area` and then shrinks `area` by one pixel on each
// side, so a second call nests inside the first and the caption is centred in what remains. A
// raised bevel is light on top and left and dark on bottom and right; any other bevel except none
// swaps the two colours.
void drawBevel(QPainter &painter, QRect &area, Panel::Bevel bevel, const QPalette &palette)
{
    // No bevel draws nothing and leaves `area` as it is, so it takes no room.
    if (bevel == Panel::bvNone) {
        return;
    }
    const QColor light = toQColor(clBtnHighlight, palette);
    const QColor dark = toQColor(clBtnShadow, palette);
    const QColor topLeft = bevel == Panel::bvRaised ? light : dark;
    const QColor bottomRight = bevel == Panel::bvRaised ? dark : light;
    painter.fillRect(area.left(), area.top(), area.width(), 1, topLeft);
    painter.fillRect(area.left(), area.top(), 1, area.height(), topLeft);
    painter.fillRect(area.left(), area.bottom(), area.width(), 1, bottomRight);
    painter.fillRect(area.right(), area.top(), 1, area.height(), bottomRight);
    // For example, a 100×20 area at (0,0) becomes 98×18 at (1,1).
    area.adjust(1, 1, -1, -1);
}

} // namespace

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    // paintEvent fills the whole rectangle with m_color first, so the toolkit need not erase the
    // background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel::setCaption(const QString &caption)
{
    // Setting an unchanged value returns without scheduling a repaint; the other setters do the
    // same.
    if (m_caption == caption) {
        return;
    }
    m_caption = caption;
    update();
}

void Panel::setColor(TColor color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    update();
}

void Panel::setBevelOuter(Bevel bevel)
{
    if (m_bevelOuter == bevel) {
        return;
    }
    m_bevelOuter = bevel;
    update();
}

void Panel::setBevelInner(Bevel bevel)
{
    if (m_bevelInner == bevel) {
        return;
    }
    m_bevelInner = bevel;
    update();
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    painter.fillRect(area, toQColor(m_color, palette()));
    // The outer bevel takes the outermost ring and the inner one the ring inside it.
    drawBevel(painter, area, m_bevelOuter, palette());
    drawBevel(painter, area, m_bevelInner, palette());
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter, m_caption);
    }
}

} // namespace platform
