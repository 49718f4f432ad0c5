// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollBar>

namespace platform {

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

    // The focus frame drawn over what the style draws: the style's own focus frame and, as
    // that is faint in most looks, a two-pixel ring in the palette's highlight colour.
    static void paintFocusFrame(QWidget &bar);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Adds the focus frame while the bar has the keyboard focus, as the check box and the
    // edit field show theirs.
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
