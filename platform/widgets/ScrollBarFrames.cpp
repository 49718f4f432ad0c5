// SPDX-License-Identifier: MIT
#include "ScrollBarFrames_p.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace platform {

namespace {

// True only when every pixel has alpha 255. Each scan line is read as QRgb, so the image must have
// 32 bits per pixel. The pictures from drawn() start out transparent, so this tells whether the
// style covered every pixel.
bool opaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

// Compares column `ax` of `a` with column `bx` of `b` over the height of `a`. Callers pass
// pictures of one size.
bool sameColumn(const QImage &a, int ax, const QImage &b, int bx)
{
    for (int y = 0; y < a.height(); ++y) {
        if (a.pixel(ax, y) != b.pixel(bx, y)) {
            return false;
        }
    }
    return true;
}

} // namespace

ScrollBarFrames::ScrollBarFrames(const QWidget &widget, Draw draw)
    : m_widget(widget), m_draw(std::move(draw))
{}

bool ScrollBarFrames::paint(QPainter &painter, const QStyleOptionSlider &option)
{
    const qreal devicePixelRatio = m_widget.devicePixelRatio();
    // The slider position is not part of a look, so moving the thumb reuses the pictures. A new
    // style object or any other changed option field redraws them.
    if (m_widget.style() != m_style || !sameLook(option, devicePixelRatio)) {
        drawLook(option, devicePixelRatio);
    }
    // A look that failed any check answers false on every paint until the look changes, with no
    // new test.
    if (!m_composable) {
        return false;
    }
    compose(painter, option.sliderPosition);
    return true;
}

bool ScrollBarFrames::sameLook(const QStyleOptionSlider &option, qreal devicePixelRatio) const
{
    return devicePixelRatio == m_devicePixelRatio && option.rect == m_look.rect &&
           option.state == m_look.state && option.direction == m_look.direction &&
           option.palette.cacheKey() == m_look.palette.cacheKey() &&
           option.orientation == m_look.orientation && option.minimum == m_look.minimum &&
           option.maximum == m_look.maximum && option.pageStep == m_look.pageStep &&
           option.upsideDown == m_look.upsideDown && option.subControls == m_look.subControls &&
           option.activeSubControls == m_look.activeSubControls;
}

void ScrollBarFrames::drawLook(const QStyleOptionSlider &option, qreal devicePixelRatio)
{
    m_style = m_widget.style();
    m_look = option;
    m_look.rect.moveTopLeft({0, 0});
    m_devicePixelRatio = devicePixelRatio;
    // End frames belong to the previous look.
    m_ends.clear();
    m_composable = false;
    // Only horizontal bars with some size and a range of at least two positions are composed; any
    // other bar stays not composable, and paint() returns false.
    if (option.orientation != Qt::Horizontal || option.rect.isEmpty() ||
        option.maximum <= option.minimum) {
        return;
    }
    // For example, the range 0..255 gives 127.
    m_middle = option.minimum + (option.maximum - option.minimum) / 2;
    m_withThumb = drawn(m_middle, QStyle::SC_All);
    m_withoutThumb =
        drawn(m_middle, QStyle::SubControls(QStyle::SC_All) & ~QStyle::SC_ScrollBarSlider);
    // Opaque pictures are copied, not blended: the same pixels as the style's on any
    // background.
    if (!opaque(m_withThumb) || !opaque(m_withoutThumb) || !measureColumns()) {
        return;
    }
    m_withThumb.convertTo(QImage::Format_RGB32);
    m_withoutThumb.convertTo(QImage::Format_RGB32);
    m_composable = true;
    // These loops find the innermost positions near each end whose thumb still lies in the even
    // groove. Those two and one step past the middle are checked against the style, and a
    // difference at any of them leaves the look to the style.
    int first = option.minimum;
    while (first < option.maximum && thumbColumns(first).isEmpty()) {
        ++first;
    }
    int last = option.maximum;
    while (last > first && thumbColumns(last).isEmpty()) {
        --last;
    }
    for (int position : {first, m_middle + 1, last}) {
        if (!composesAsDrawn(position)) {
            m_composable = false;
            return;
        }
    }
}

bool ScrollBarFrames::measureColumns()
{
    const int width = m_withThumb.width();
    int from = 0;
    // `from` is the first column from the left in which the two pictures differ, and `to` is the
    // last such column from the right. If no column differs, `from` reaches `width` and the look
    // cannot be composed.
    while (from < width && sameColumn(m_withThumb, from, m_withoutThumb, from)) {
        ++from;
    }
    int to = width - 1;
    while (to > from && sameColumn(m_withThumb, to, m_withoutThumb, to)) {
        --to;
    }
    if (from >= width) {
        return false;
    }
    m_middleLeft = thumbLeft(m_middle);
    // The columns are kept relative to the thumb rectangle's left edge, so they move with
    // thumbLeft() at other positions. Example: left edge 120 and differing columns 118..180 give
    // -2 and 60.
    m_thumbFrom = from - m_middleLeft;
    m_thumbTo = to - m_middleLeft;
    // Outward from the middle of the thumb, as far as the groove alone stays the same.
    const int centre = (from + to) / 2;
    // The even part grows outward from the centre column for as long as the thumbless picture's
    // columns equal that column.
    m_evenFrom = centre;
    while (m_evenFrom > 0 && sameColumn(m_withoutThumb, m_evenFrom - 1, m_withoutThumb, centre)) {
        --m_evenFrom;
    }
    m_evenTo = centre;
    while (m_evenTo < width - 1 &&
           sameColumn(m_withoutThumb, m_evenTo + 1, m_withoutThumb, centre)) {
        ++m_evenTo;
    }
    // False when the thumb at the middle reaches past the even groove. No position could then be
    // composed by copying columns.
    return m_evenFrom <= from && to <= m_evenTo;
}

QImage ScrollBarFrames::drawn(int position, QStyle::SubControls controls) const
{
    // Sized in device pixels, for example 200×16 at ratio 1.5 gives 300×24. The transparent fill
    // lets opaque() see any pixel that the style left undrawn.
    QImage image((QSizeF(m_look.rect.size()) * m_devicePixelRatio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_devicePixelRatio);
    image.fill(Qt::transparent);
    QStyleOptionSlider at = m_look;
    at.sliderPosition = position;
    at.sliderValue = position;
    at.subControls = controls;
    QPainter painter(&image);
    m_draw(painter, at);
    return image;
}

int ScrollBarFrames::thumbLeft(int position) const
{
    QStyleOptionSlider at = m_look;
    at.sliderPosition = position;
    at.sliderValue = position;
    const QRect thumb =
        m_style->subControlRect(QStyle::CC_ScrollBar, &at, QStyle::SC_ScrollBarSlider, &m_widget);
    // Rounded to device pixels, because the pictures' columns are indexed in device pixels.
    return qRound(thumb.left() * m_devicePixelRatio);
}

QRect ScrollBarFrames::thumbColumns(int position) const
{
    const int left = thumbLeft(position);
    // Positions where the thumb would cover groove columns that differ from the even part, such as
    // those next to the arrow buttons, give an empty rectangle and are drawn whole.
    if (left + m_thumbFrom < m_evenFrom || left + m_thumbTo > m_evenTo) {
        return {};
    }
    return {left + m_thumbFrom, 0, m_thumbTo - m_thumbFrom + 1, m_withThumb.height()};
}

void ScrollBarFrames::compose(QPainter &painter, int position)
{
    const QRect columns = thumbColumns(position);
    // Each such position is drawn once and kept in m_ends until the look changes. Its picture is
    // converted to RGB32 only when it is opaque; otherwise it keeps its alpha and is blended.
    if (columns.isEmpty()) {
        auto end = m_ends.find(position);
        if (end == m_ends.end()) {
            QImage frame = drawn(position, QStyle::SC_All);
            if (opaque(frame)) {
                frame.convertTo(QImage::Format_RGB32);
            }
            end = m_ends.emplace(position, std::move(frame)).first;
        }
        painter.drawImage(QPointF(0, 0), end->second);
        return;
    }
    // The source covers the same columns shifted to where the thumb sits in the middle picture.
    // With m_middleLeft 120 and m_thumbFrom -2, it always starts at column 118.
    const QRect source = columns.translated(m_middleLeft + m_thumbFrom - columns.left(), 0);
    const qreal ratio = m_devicePixelRatio;
    painter.drawImage(QPointF(0, 0), m_withoutThumb);
    // The painter works in logical units while the pictures are in device pixels, so the target
    // rectangle is divided by the ratio.
    painter.drawImage(
        QRectF(columns.x() / ratio, 0, columns.width() / ratio, columns.height() / ratio),
        m_withThumb, QRectF(source));
}

QImage ScrollBarFrames::composed(int position)
{
    // Built like drawn(), with the same size, ratio and transparent fill, so both pictures can be
    // compared.
    QImage image(m_withThumb.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    compose(painter, position);
    return image;
}

bool ScrollBarFrames::composesAsDrawn(int position)
{
    // A pixel-for-pixel comparison of the copied picture with the style's own picture at the same
    // position.
    return composed(position) == drawn(position, QStyle::SC_All);
}

} // namespace platform
