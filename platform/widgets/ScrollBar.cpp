// SPDX-License-Identifier: MIT
#include "ScrollBar.h"

#include "ScrollBarFrames_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace platform {

ScrollBar::ScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent),
      m_frames(std::make_unique<ScrollBarFrames>(
          *this, [this](QPainter &painter, const QStyleOptionSlider &option) {
              style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
              paintFocusFrame(painter, option);
          }))
{
    setRange(0, 255);
    setSingleStep(1);
    setPageStep(1);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ScrollBar::~ScrollBar() = default;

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

void ScrollBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    QScrollBar::mousePressEvent(event);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QScrollBar::mouseReleaseEvent(event);
}

bool ScrollBar::isAtRest() const
{
    return !m_pressed && !isSliderDown() && !underMouse();
}

void ScrollBar::paintEvent(QPaintEvent *event)
{
    if (isAtRest() && paintComposed()) {
        return;
    }
    QScrollBar::paintEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter painter(this);
    paintFocusFrame(painter, option);
}

bool ScrollBar::paintComposed()
{
    // The style's gradients and outlines are drawn once per look; a moving thumb is copied.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QPainter painter(this);
    const bool composed = m_frames->paint(painter, option);
    // Composed pictures are opaque: what lies behind the bar need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, composed);
    return composed;
}

void ScrollBar::paintFocusFrame(QPainter &painter, const QStyleOptionSlider &option) const
{
    if (!(option.state & QStyle::State_HasFocus)) {
        return;
    }
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = option.rect;
    frame.backgroundColor = palette().color(QPalette::Window);
    // Styles draw the frame only after a focus change by key; the bar has the focus from the
    // start, set by the program, and must show it then too.
    frame.state |= QStyle::State_KeyboardFocusChange;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

} // namespace platform
