// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QStyleOptionSlider>

#include <functional>
#include <map>

class QPainter;
class QStyle;
class QWidget;

namespace platform {

// A horizontal scroll bar's picture in one look (size, state, palette, style, range): the bar
// without its thumb and the whole bar with the thumb in the middle, each drawn once by the
// style. The bar at a position is then the first picture with the thumb's columns copied from
// the second: two copies instead of the style's gradients and outlines. Which columns the
// thumb covers and where the groove is the same in every column is read off the two pictures,
// and the result is checked against the style's own picture when a look is drawn; a look for
// which they differ is left to the style, as are the positions near the arrow buttons, each
// drawn whole once.
class ScrollBarFrames
{
public:
    // Draws the bar as the style does, with whatever the widget adds.
    using Draw = std::function<void(QPainter &, const QStyleOptionSlider &)>;

    // The frames of `widget`'s bar, which must outlive them.
    ScrollBarFrames(const QWidget &widget, Draw draw);

    // Paints the bar as `draw` would at the option's position, from the pictures of its look,
    // drawing them first if the look changed. False, with nothing painted, when the style's
    // picture cannot be composed so.
    bool paint(QPainter &painter, const QStyleOptionSlider &option);

private:
    bool sameLook(const QStyleOptionSlider &option, qreal devicePixelRatio) const;
    void drawLook(const QStyleOptionSlider &option, qreal devicePixelRatio);
    bool measureColumns();
    bool composesAsDrawn(int position);
    QImage drawn(int position, QStyle::SubControls controls) const;
    // The left edge of the thumb's rectangle at `position`, in device pixels.
    int thumbLeft(int position) const;
    // The device-pixel columns the thumb covers at `position`, or an empty rectangle where
    // they reach beyond the even part of the groove.
    QRect thumbColumns(int position) const;
    void compose(QPainter &painter, int position);
    QImage composed(int position);

    const QWidget &m_widget;
    Draw m_draw;
    const QStyle *m_style = nullptr;
    QStyleOptionSlider m_look;
    qreal m_devicePixelRatio = 0; // of the pictures
    bool m_composable = false;
    int m_middle = 0;
    int m_middleLeft = 0; // thumbLeft(m_middle)
    QImage m_withoutThumb;
    QImage m_withThumb;
    int m_thumbFrom = 0; // the thumb's drawn columns, from its rectangle's left edge
    int m_thumbTo = 0;
    int m_evenFrom = 0; // the columns in which the groove alone is the same
    int m_evenTo = 0;
    std::map<int, QImage> m_ends;
};

} // namespace platform
