// SPDX-License-Identifier: MIT
#include "widgets/ScrollBar.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace platform {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    setRange(0, 255);
    setSingleStep(1);
    setPageStep(1);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ScrollBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (hasFocus()) {
        paintFocusFrame(*this);
    }
}

void ScrollBar::paintFocusFrame(QWidget &bar)
{
    QStyleOptionFocusRect frame;
    frame.initFrom(&bar);
    frame.backgroundColor = bar.palette().color(QPalette::Window);
    // Styles draw the frame only after a focus change by key; the bar has the focus from the
    // start, set by the program, and must show it then too.
    frame.state |= QStyle::State_KeyboardFocusChange;
    QStylePainter painter(&bar);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    // Whole device pixels at every scale: the ring is filled, not stroked.
    const QRect ring = bar.rect();
    const QColor colour = bar.palette().color(QPalette::Highlight);
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 2), colour);
    painter.fillRect(QRect(ring.left(), ring.bottom() - 1, ring.width(), 2), colour);
    painter.fillRect(QRect(ring.left(), ring.top(), 2, ring.height()), colour);
    painter.fillRect(QRect(ring.right() - 1, ring.top(), 2, ring.height()), colour);
}

} // namespace platform
