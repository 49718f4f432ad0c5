// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollBar>

#include <memory>

class QStyleOptionSlider;

namespace platform {

class ScrollBarFrames;

// A horizontal scroll bar that takes the keyboard focus and answers keys as the classic
// desktop's does: Right, Down and Page Down step forward, Left, Up and Page Up back, Home
// and End jump to the ends. Every thumb position raises the change at once.
class ScrollBar : public QScrollBar
{
    Q_OBJECT
    Q_PROPERTY(int Position READ value WRITE setValue)
    Q_PROPERTY(int Min READ minimum WRITE setMinimum)
    Q_PROPERTY(int Max READ maximum WRITE setMaximum)

public:
    explicit ScrollBar(QWidget *parent = nullptr);
    ~ScrollBar() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Adds the style's focus frame while the bar has the keyboard focus, as the check box
    // and the edit field show theirs.
    void paintEvent(QPaintEvent *event) override;

private:
    // Paints the bar from its kept pictures; false, with nothing painted, where the style's
    // picture cannot be composed.
    bool paintComposed();
    void paintFocusFrame(QPainter &painter, const QStyleOptionSlider &option) const;
    // Whether the bar looks as its option says: no part of it is pressed or under the
    // pointer, whose highlight only the toolkit's own painting knows.
    bool isAtRest() const;

    std::unique_ptr<ScrollBarFrames> m_frames;
    bool m_pressed = false;
};

} // namespace platform
