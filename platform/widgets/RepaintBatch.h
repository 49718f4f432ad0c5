#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// While one lives, the at-once redraws that the controls of its window ask for through
// repaintNow() are held back, and the window's screen is brought up to date in one pass when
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

// Paints the widget on screen now; inside a batch of its window, when that batch ends.
void repaintNow(QWidget *widget);

} // namespace platform
