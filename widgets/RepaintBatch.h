// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// While one lives, controls of its window that would redraw on screen at once (see holds())
// only mark themselves dirty, and the window's screen is brought up to date in one pass when
// the outermost batch of that window ends. A cascade of nested change handlers so paints and
// flushes each changed pixel once instead of once per control, and the screen is still
// current when the cascade returns. Batches nest; they belong to the user-interface thread.
class RepaintBatch
{
public:
    explicit RepaintBatch(QWidget *window);
    ~RepaintBatch();
    RepaintBatch(const RepaintBatch &) = delete;
    RepaintBatch &operator=(const RepaintBatch &) = delete;

    // Whether a batch of the widget's window is under way.
    static bool holds(const QWidget *widget);

private:
    QPointer<QWidget> m_window;
    RepaintBatch *m_outer;
};

} // namespace platform
