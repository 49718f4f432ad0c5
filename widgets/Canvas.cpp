// SPDX-License-Identifier: MIT
#include "widgets/Canvas.h"

#include <cstdlib>

namespace platform {

// Members are built in declaration order, so m_painter is already open on the device when
// m_metrics reads its font.
Canvas::Canvas(QPaintDevice &device, const QPalette &palette)
    : m_device(device), m_painter(&device), m_palette(palette), m_pen(Qt::black),
      m_brush(Qt::white), m_fontColor(Qt::black), m_metrics(m_painter.font())
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
}

void Canvas::setPenColor(TColor color)
{
    m_pen = toQColor(color, m_palette);
}

void Canvas::setBrushColor(TColor color)
{
    m_brush = toQColor(color, m_palette);
    m_brushSolid = true;
}

void Canvas::setBrushClear()
{
    m_brushSolid = false;
}

void Canvas::setFont(const QFont &font)
{
    m_painter.setFont(font);
    m_metrics = QFontMetrics(font, &m_device);
}

void Canvas::setFontColor(TColor color)
{
    m_fontColor = toQColor(color, m_palette);
}

// Fills the half-open box [x1,x2) by [y1,y2). QRect from two points includes both corners, hence
// the minus one. fill(2,3,5,4) paints x 2 to 4 on row 3, and an empty or inverted box paints
// nothing.
void Canvas::fill(int x1, int y1, int x2, int y2, const QColor &color)
{
    if (x2 > x1 && y2 > y1) {
        m_painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), color);
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    // The interior is inset by one on every side and the border strips follow it.
    // Rectangle(0,0,4,3) gives the brush only (1,1) and (2,1), while rows 0 and 2 and columns 0
    // and 3 take the pen.
    if (m_brushSolid) {
        fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, m_brush);
    }
    fill(x1, y1, x2, y1 + 1, m_pen);
    fill(x1, y2 - 1, x2, y2, m_pen);
    fill(x1, y1, x1 + 1, y2, m_pen);
    fill(x2 - 1, y1, x2, y2, m_pen);
}

void Canvas::MoveTo(int x, int y)
{
    m_position = QPoint(x, y);
}

void Canvas::LineTo(int x, int y)
{
    // Bresenham from the current position, stopping before the end pixel.
    int cx = m_position.x();
    int cy = m_position.y();
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    int error = dx + dy;
    // A straight span runs from the start up to, but not including, the end in either direction:
    // (5,0) to (2,0) is fill(3,0,6,1), pixels 5, 4 and 3. A zero-length line gets an empty span
    // and paints nothing.
    if (dy == 0 || dx == 0) {
        // Straight lines are the common case and fill as one span.
        if (dy == 0) {
            fill(sx > 0 ? cx : x + 1, cy, sx > 0 ? x : cx + 1, cy + 1, m_pen);
        } else {
            fill(cx, sy > 0 ? cy : y + 1, cx + 1, sy > 0 ? y : cy + 1, m_pen);
        }
    } else {
        // Each pixel is painted before the step, so the loop leaves on reaching the end pixel
        // without painting it.
        while (cx != x || cy != y) {
            fill(cx, cy, cx + 1, cy + 1, m_pen);
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                cx += sx;
            }
            if (twice <= dx) {
                error += dx;
                cy += sy;
            }
        }
    }
    m_position = QPoint(x, y);
}

const TextShapes::Shape *Canvas::keptShape(const QString &text) const
{
    if (m_shapes == nullptr || !TextShapes::keeps(text)) {
        return nullptr;
    }
    return &m_shapes->shape(m_painter.font(), m_device, text);
}

void Canvas::drawText(int x, int y, const QString &text)
{
    m_painter.setPen(m_fontColor);
    // y is the top of the text cell, and the ascent brings it down to the baseline. Kept runs are
    // drawn from the shape's own top, its ascent above that baseline.
    const QPoint baseline(x, y + m_metrics.ascent());
    if (const TextShapes::Shape *shape = keptShape(text)) {
        for (const QGlyphRun &run : shape->runs) {
            m_painter.drawGlyphRun(QPointF(baseline) - QPointF(0, shape->ascent), run);
        }
        return;
    }
    m_painter.drawText(baseline, text);
}

void Canvas::TextOut(int x, int y, const QString &text)
{
    // The background covers the text's width and one line's height. The position then moves to the
    // text's end on the same row.
    if (m_brushSolid) {
        fill(x, y, x + TextWidth(text), y + m_metrics.height(), m_brush);
    }
    drawText(x, y, text);
    m_position = QPoint(x + TextWidth(text), y);
}

void Canvas::TextRect(const QRect &clip, int x, int y, const QString &text)
{
    // The brush fills the whole clip, not just the text. Restore keeps the clip from reaching
    // later drawing.
    m_painter.save();
    m_painter.setClipRect(clip);
    if (m_brushSolid) {
        m_painter.fillRect(clip, m_brush);
    }
    drawText(x, y, text);
    m_painter.restore();
}

int Canvas::TextWidth(const QString &text) const
{
    // A kept shape gives the width it is drawn with, so measuring agrees with drawing.
    if (const TextShapes::Shape *shape = keptShape(text)) {
        return shape->width;
    }
    return m_metrics.horizontalAdvance(text);
}

int Canvas::TextHeight(const QString &text) const
{
    Q_UNUSED(text);
    return m_metrics.height();
}

void Canvas::Draw(int x, int y, const QImage &bitmap, CopyMode mode)
{
    m_painter.save();
    // And combines source and destination bits. Replace writes the bitmap's pixels as they are,
    // alpha too.
    m_painter.setCompositionMode(mode == CopyMode::And ? QPainter::RasterOp_SourceAndDestination
                                                       : QPainter::CompositionMode_Source);
    m_painter.drawImage(QPoint(x, y), bitmap);
    m_painter.restore();
}

} // namespace platform
